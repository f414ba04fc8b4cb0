// Two runs of the tool at once on one folder, in every order of their calls
// with at most two preemptions (a switch away from a run that could go on),
// from each starting folder that matters to the hand-over, with the folder's
// lock kept and taken away: on the memory folder, each Folder call a turn,
// with letter cases counting and ignored; and on the real POSIX folder in a
// scratch folder, each system call that names an entry a turn, which
// reaches the steps inside one Folder call. Each schedule runs again from a
// fresh copy of the starting folder, and is held to the three rules that
// driver/handover.h names:
// - nothing is lost: at the end the input, or a result computed from the
//   whole input or from another run's delivered result, stands under some
//   name, and so does every file the hand-over does not own;
// - no status 0 without this run's result under the host's name: its whole
//   result, at the moment the run ended, under the name a run alone leaves
//   its result under, or another run's result of it, where that run read
//   the delivered result;
// - what a line says is true: a failing run's lines name where the input
//   is, unless it stands where the host put it, and what they say holds at
//   the moment the run ended.
// A run's own rules may also hold right after its last call but one that
// only lets go of something (Unlock, a close) instead: after that another
// run may take over a delivered result, or a file given back, before the
// first run's process has ended.
//
// The same search runs on the primitives the platforms really give, each a
// setting of its own (tests/support/platform_folder.h): the folder's lock
// in its steps, each a turn, let go as POSIX does (the name removed while
// the byte is held) and as Windows does (no removal takes a name before the
// close, so the file first moves to a name of the run's own); Wine's
// no-replace rename as a check and then a rename that replaces; the POSIX
// folder's renames by link and unlink where renameat2 cannot refuse to
// replace, and its delivery by the link of the open file itself, checked
// by identity or, on a folder whose names each show a number of their own
// (FUSE without use_ino), by the bytes; a folder with neither the flag nor
// hard links, which moves into a name checked free under the lock only;
// three runs at once, in mixes of native, Wine and lockless runs; the host
// writing its next exchange file at any turn, on the memory folder and on
// the real POSIX folder; and run 1 killed after each of its calls in turn,
// with the host's next file and run 2 after it (or run 2 first), one after
// another unless a deeper bound lets them meet. Among three runs a result
// of a result comes from several chains of runs, so a schedule's lineage
// (what each run read) tells them apart. There three more rules are
// checked, the search's own:
// - one run at a time holds the folder's lock, and no run removes the name
//   of the file another run holds it by;
// - runs one after another end as they do on the memory folder, with the
//   same statuses and the same files: a platform's primitives (or the real
//   POSIX folder) change nothing for runs that never meet;
// - a run that looked at the folder names each file that it did not claim
//   and that stands under a transit name when it ends, left there by an
//   earlier run (one that was killed, or that the starting folder stands
//   for).
// Where today's protocol breaks a rule, KnownLimits lists it: each a limit
// of a platform's primitive that driver/handover.h names with the platform
// that has it. The search must find that break within the stage's bound,
// and no other. In the sanitizers' build the settings of
// three runs search one preemption less, and need not reach every limit.
//
// Each setting's count of schedules and seconds is printed, and for each
// rule broken the smallest schedule that broke it, as a trace of its calls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/memory_folder.h"
#include "disk/posix_folder.h"
#include "driver/run.h"
#include "format/ascii.h"
#include "format/console.h"
#include "tests/support/fuse_calls.h"
#include "tests/support/gated_folder.h"
#include "tests/support/gated_posix_calls.h"
#include "tests/support/lockless_calls.h"
#include "tests/support/platform_folder.h"

namespace sb {
namespace {

// The bound of the search; SHADOWBOX_PREEMPTIONS sets another for a look
// deeper than the stage's, as after a change to a step of the hand-over.
constexpr int kStagesBound = 2;
int MostPreemptions() {
  const char* bound = getenv("SHADOWBOX_PREEMPTIONS");
  return bound && *bound ? atoi(bound) : kStagesBound;
}
// How much lower the bound is for three runs than for two: one lower in
// the sanitizers' build, where each schedule costs more.
#ifdef SHADOWBOX_SEARCH_FEWER_FOR_THREE
constexpr int kFewerForThree = 1;
#else
constexpr int kFewerForThree = 0;
#endif
// More turns than any run of the tool takes: a schedule that goes on longer
// is cut off and counts as a break.
constexpr size_t kMostTurns = 1000;

constexpr const char* kHost = "vxk_temp.txt";
// A small exchange file that picks a range, so that a result of it, which
// picks none, is never taken for it.
constexpr const char* kInput = "# drawn by the host\r\nlc5\r\nly3\r\nhn 10 20 70 60\r\n";
// The file an earlier, interrupted run left under a transit name, and a work
// file it left: the first is the host's and must stay, the second may go.
constexpr const char* kLeftover = "# left by an interrupted run\r\nlc2\r\nhn 0 0 30 30\r\n";
constexpr const char* kStaleWork = "# a work file left by an earlier run\r\n";
// The exchange file the host writes next, once the name is free again (after
// a run it took for ended, say).
constexpr const char* kNextInput = "# the host's next drawing\r\nlc3\r\nhn 5 5 40 25\r\n";

// The runs tell their results apart by their words; two runs take the
// first two.
const std::vector<std::vector<std::string>> kWords = {{"/f1"}, {"/f3", "/c5"}, {"/f5", "/c2"}};

// The three rules, by their names in driver/handover.h.
constexpr const char* kNothingIsLost = "nothing is lost";
constexpr const char* kNoStatus0WithoutTheResult =
    "no status 0 without this run's result under the host's name";
constexpr const char* kWhatALineSaysIsTrue = "what a line says is true";
// What a line says is true, of one kind of line: `which`.
std::string LineRule(const std::string& which) {
  return std::string(kWhatALineSaysIsTrue) + ": " + which;
}
constexpr const char* kInputNamed = "a failing run names where the input is";
// The rules the search adds on the platforms' primitives.
constexpr const char* kOneLockHolder = "one run at a time holds the folder's lock";
constexpr const char* kAsOnTheModel = "runs one after another end as on the memory folder";
constexpr const char* kLeftNamed =
    "a run names a file left under a transit name that it did not claim";

struct StartingFolder {
  const char* label;
  const char* input_name;  // where the host's input stands
  std::map<std::string, std::string> others;
};

const StartingFolder kStarts[] = {
    {"HostsFileAlone", kHost, {}},
    {"StaleWorkFile", kHost, {{"VXK_TEMP.$$$", kStaleWork}}},
    {"LeftUnderFirstTransitName", kHost, {{"VXK_x2x2.$$", kLeftover}}},
    {"LeftUnderSecondTransitName", kHost, {{"VXK_x2x2.$$$", kLeftover}}},
    {"InputUnderFirstTransitName", "VXK_x2x2.$$", {}},
    {"InputUnderSecondTransitName", "VXK_x2x2.$$$", {}},
    {"InputUnderTakenOverName", "VXK_TEMP.TXT", {}},
};

// The runs of a setting on platforms of their own, each with its
// primitives, on a folder that may show each name of a file with a number
// of its own.
struct Platforms {
  const char* label;  // for the setting's name
  std::vector<Primitives> runs;
  bool numbers_per_name = false;
};

// Each run's primitives: whether it sees the lock, renames in two steps,
// has no removal that takes a name before the close, renames by link, has
// no links at all.
constexpr Primitives kNative{};
constexpr Primitives kLockless{false, false, false, false, false};
// Wine with each run in a prefix of its own, so a server of its own.
constexpr Primitives kWine{true, true, true, false, false};
constexpr Primitives kRenamesInTwoSteps{true, true, false, false, false};
constexpr Primitives kLockNameGoesAtClose{true, false, true, false, false};
constexpr Primitives kRenamesByLink{true, false, false, true, false};
constexpr Primitives kNoLinksNorFlag{true, false, false, true, true};

const Platforms kTwoRenamingInTwoSteps{"RenamesInTwoSteps",
                                       {kRenamesInTwoSteps, kRenamesInTwoSteps}};
const Platforms kTwoLockNameGoingAtClose{"LockNameGoesAtClose",
                                         {kLockNameGoesAtClose, kLockNameGoesAtClose}};
const Platforms kThreeLockNameGoingAtClose{
    "LockNameGoesAtClose_ThreeRuns",
    {kLockNameGoesAtClose, kLockNameGoesAtClose, kLockNameGoesAtClose}};
const Platforms kTwoWithoutLinks{"NoLinksNorFlag", {kNoLinksNorFlag, kNoLinksNorFlag}};
const Platforms kFuseWithoutUseIno{"FuseWithoutUseIno", {kRenamesByLink, kRenamesByLink}, true};
const Platforms kRenamesByLinks{"RenamesByLink", {kRenamesByLink, kRenamesByLink}};
const Platforms kTwoNative{"Native", {kNative, kNative}};
const Platforms kTwoWine{"Wine", {kWine, kWine}};
const Platforms kThreeNative{"ThreeRuns", {kNative, kNative, kNative}};
const Platforms kTwoLockedOneLockless{"TwoLockedOneLockless", {kNative, kNative, kLockless}};
const Platforms kThreeWine{"Wine_ThreeRuns", {kWine, kWine, kWine}};
const Platforms kWineAndNatives{"WineNativeNative", {kWine, kNative, kNative}};
const Platforms kWinesAndNative{"WineWineNative", {kWine, kWine, kNative}};
const Platforms kWineNativeLockless{"WineNativeLockless", {kWine, kNative, kLockless}};

struct Setting {
  const StartingFolder* start;
  bool lock_kept;
  CaseRule rule;
  bool on_posix;  // the real POSIX folder in a scratch folder, each system call a turn
  // The runs on platforms of their own; null for two runs on the memory
  // folder's own calls.
  const Platforms* platforms = nullptr;
  // Run 1 is killed after its first call, then after its second, and so
  // on; run 2 may go first, or after it.
  bool killed_first = false;
  int fewer_preemptions = 0;  // the bound this much below the search's
  // The host writes its next exchange file once, at any turn, where no
  // entry answers to its name.
  bool host_writes_again = false;

  size_t runs() const { return platforms ? platforms->runs.size() : 2; }
  std::vector<std::vector<std::string>> words() const {
    return {kWords.begin(), kWords.begin() + static_cast<long>(runs())};
  }
  Primitives PrimitivesOf(int run) const {
    Primitives primitives = platforms->runs[static_cast<size_t>(run)];
    primitives.sees_lock = primitives.sees_lock && lock_kept;
    return primitives;
  }
  std::map<std::string, std::string> StartingFiles() const {
    std::map<std::string, std::string> files = start->others;
    files[start->input_name] = kInput;
    return files;
  }
  // The starting folder on the memory folder's own calls.
  MemoryFolder Fresh() const {
    MemoryFolder folder(StartingFiles(), rule);
    if (!lock_kept) folder.WithoutLocks();
    return folder;
  }
};

using Files = std::map<std::string, std::string>;

// The result of one run alone with `words` on `input` under the host's name.
std::string ResultOf(const std::vector<std::string>& words, const std::string& input) {
  MemoryFolder folder({{kHost, input}});
  StringConsole console;
  EXPECT_EQ(RunMain(words, folder, console), 0) << console.err;
  return folder.FileBytes(kHost);
}

// What each content that may stand in the folder is, for the checks and the
// trace: the input, and each run's result of it or of a result of other
// runs, by the chains of runs that made it. A result echoes nothing of a
// result it was made from, so among three runs one result of a result may
// come from several chains: each such content has one last run, and which
// chain made it in a schedule is that schedule's lineage.
struct Contents {
  // One content's making: from which of kSources, by which runs.
  struct Made {
    int source = 0;
    std::vector<int> chain;  // the first run first
  };

  explicit Contents(const Setting& setting)
      : rule(setting.rule), homes_by_delivery(setting.host_writes_again) {
    const std::vector<std::vector<std::string>> words = setting.words();
    std::vector<std::pair<Made, std::string>> made;
    for (int source = 0; source < 2; ++source) made.push_back({Made{source, {}}, kSources[source]});
    for (size_t at = 0; at < made.size(); ++at) {
      for (int run = 0; run < static_cast<int>(words.size()); ++run) {
        Made next = made[at].first;
        if (std::find(next.chain.begin(), next.chain.end(), run) != next.chain.end()) continue;
        const std::string bytes = ResultOf(words[static_cast<size_t>(run)], made[at].second);
        result_of[{run, made[at].second}] = bytes;
        next.chain.push_back(run);
        made.emplace_back(next, bytes);
        const auto known = chains.find(bytes);
        distinct = distinct && bytes != kLeftover && bytes != kStaleWork && SourceOf(bytes) < 0 &&
                   (known == chains.end() || (known->second.front().chain.back() == run &&
                                              known->second.front().source == next.source));
        chains[bytes].push_back(next);
      }
    }
    kept = setting.start->others;
    kept.erase("VXK_TEMP.$$$");
    // Where a run alone leaves its result: the host's name, unless it leaves
    // it elsewhere, as where letter cases count and the input stood under the
    // taken-over name.
    MemoryFolder alone = setting.Fresh();
    StringConsole console;
    if (RunMain(words[0], alone, console) == 0) {
      for (const auto& [name, bytes] : alone.Files()) {
        if (IsResultOf(0, bytes)) delivered_name = name;
      }
    }
  }

  // The host's input and its next one.
  static constexpr const char* kSources[] = {kInput, kNextInput};
  static constexpr const char* kSourceNames[] = {"the input", "the host's next input"};

  const std::vector<Made>* ChainsOf(const std::string& bytes) const {
    const auto found = chains.find(bytes);
    return found == chains.end() ? nullptr : &found->second;
  }
  // 0 for the input, 1 for the next one, -1 for anything else.
  static int SourceOf(const std::string& bytes) {
    for (int source = 0; source < 2; ++source) {
      if (bytes == kSources[source]) return source;
    }
    return -1;
  }
  bool IsResultOf(int run, const std::string& bytes) const {
    const std::vector<Made>* made = ChainsOf(bytes);
    return made && made->front().chain.back() == run;
  }
  // The host's input of `source`, or a result of it.
  bool IsOf(int source, const std::string& bytes) const {
    const std::vector<Made>* made = ChainsOf(bytes);
    return SourceOf(bytes) == source || (made && made->front().source == source);
  }
  // An input of the host, or a result of one, of any run.
  bool IsOfTheInput(const std::string& bytes) const { return IsOf(0, bytes) || IsOf(1, bytes); }
  std::string Describe(const std::string& bytes) const {
    if (const int source = SourceOf(bytes); source >= 0) return kSourceNames[source];
    if (const std::vector<Made>* made = ChainsOf(bytes)) {
      const Made& first = made->front();
      std::string text =
          made->size() > 1 ? Who(first.chain.back()) + "'s result of a result" : std::string();
      for (auto run = first.chain.rbegin(); made->size() == 1 && run != first.chain.rend(); ++run) {
        text += (text.empty() ? "" : " of ") + Who(*run) + "'s result";
      }
      return first.source == 0 ? text : text + " of the host's next input";
    }
    if (bytes == kLeftover) return "the file left under a transit name";
    if (bytes == kStaleWork) return "the stale work file";
    return std::to_string(bytes.size()) + " bytes of something else";
  }
  // The entry that answers to `name` in `files` under the folder's rule.
  const std::string* Under(const Files& files, const std::string& name) const {
    for (const auto& [stored, bytes] : files) {
      if (stored == name || (rule == CaseRule::kIgnores && SameNameIgnoringCase(stored, name))) {
        return &bytes;
      }
    }
    return nullptr;
  }
  std::string DescribeUnder(const Files& files, const std::string& name) const {
    const std::string* bytes = Under(files, name);
    return bytes ? Describe(*bytes) : "nothing";
  }
  static std::string Who(int run) { return "run " + std::to_string(run + 1); }

  CaseRule rule;
  // Each result by the ways it was made.
  std::map<std::string, std::vector<Made>> chains;
  // Each run's result of each content.
  std::map<std::pair<int, std::string>, std::string> result_of;
  bool distinct = true;  // no content is another's, and each result has one last run
  // Where the host writes again, two of its spellings may hold its files:
  // each run's home name is then the one it delivered to.
  Files kept;  // the files the hand-over does not own
  std::string delivered_name = kHost;
  bool homes_by_delivery = false;
};

// The name that `call`, as the trace gives it, opened for reading: the
// memory folder's OpenForReading, or the POSIX folder's open with no flags
// (which the trace shows after a blank); empty for any other call.
std::string OpenedForReading(const std::string& call) {
  for (const std::string opened : {"OpenForReading ", "open "}) {
    const std::string ok = ": ok";
    if (call.rfind(opened, 0) != 0 || call.size() < opened.size() + ok.size() ||
        call.compare(call.size() - ok.size(), ok.size(), ok) != 0) {
      continue;
    }
    const std::string name = call.substr(opened.size(), call.size() - opened.size() - ok.size());
    if (name.find(' ') == std::string::npos) return name;
  }
  return {};
}

// The name that `call` delivers the work file to, done or refused: the
// Folder's Deliver, or on the POSIX folder the link of the open file and
// the moves of the work file by name; empty for any other call.
std::string DeliveredTo(const std::string& call) {
  const auto between = [&](const std::string& from, size_t at) -> std::string {
    const size_t to = call.find(from, at);
    if (to == std::string::npos) return {};
    const size_t begin = to + from.size();
    const size_t end = std::min(call.find(" (", begin), call.find(": ", begin));
    return end == std::string::npos ? std::string() : call.substr(begin, end - begin);
  };
  if (call.rfind("Deliver ", 0) == 0) return between(" to ", 0);
  if (call.rfind("linkat ", 0) == 0) return between(" -> ", 0);
  for (const std::string moved : {"renameat2 ", "link ", "rename "}) {
    if (call.rfind(moved + kWorkName + " -> ", 0) == 0) return between(" -> ", 0);
  }
  return {};
}

// Which results stem from each run's in one schedule: its result of what it
// read, and every result of a run that read one of those.
struct Lineage {
  Lineage(const GatedSchedule& s, const Contents& contents) : contents(contents) {
    std::vector<std::string> read(s.runs.size());
    std::vector<bool> has_read(s.runs.size(), false);
    for (size_t run = 0; run < s.runs.size(); ++run) {
      const GatedRun& r = s.runs[run];
      for (size_t at = 0; at < r.pictured_calls.size() && !has_read[run]; ++at) {
        const std::string name = OpenedForReading(r.pictured_calls[at]);
        if (name.empty()) continue;
        if (const std::string* bytes = contents.Under(r.pictures[at], name)) {
          read[run] = *bytes;
          has_read[run] = true;
        }
      }
    }
    homes.resize(s.runs.size(), {contents.delivered_name});
    for (size_t run = 0; contents.homes_by_delivery && run < s.runs.size(); ++run) {
      homes[run] = {contents.delivered_name, kHost};
      for (const std::string& call : s.runs[run].pictured_calls) {
        const std::string target = DeliveredTo(call);
        if (target.empty()) continue;
        homes[run] = {target};
        break;
      }
    }
    const auto result = [&](size_t run) -> const std::string* {
      if (!has_read[run]) return nullptr;
      const auto found = contents.result_of.find({static_cast<int>(run), read[run]});
      return found == contents.result_of.end() ? nullptr : &found->second;
    };
    stem.resize(s.runs.size());
    for (size_t run = 0; run < s.runs.size(); ++run) {
      if (const std::string* own = result(run)) stem[run].insert(*own);
      for (size_t round = 0; round < s.runs.size(); ++round) {
        for (size_t other = 0; other < s.runs.size(); ++other) {
          const std::string* made = result(other);
          if (made && other != run && stem[run].count(read[other]) > 0) stem[run].insert(*made);
        }
      }
    }
  }

  // What a run that delivered may find under the name it delivered to when
  // it ends: its result, or another run's result of it, which that run
  // made after it read the delivered result.
  bool ShowsDelivered(int run, const std::string& bytes) const {
    const std::vector<Contents::Made>* made = contents.ChainsOf(bytes);
    if (!made) return false;
    if (made->size() == 1) {
      const std::vector<int>& chain = made->front().chain;
      return std::find(chain.begin(), chain.end(), run) != chain.end();
    }
    return stem[static_cast<size_t>(run)].count(bytes) > 0;
  }

  // The name the run's result goes to, first, and any other name where the
  // host put a file the run may have worked on.
  const std::vector<std::string>& HomesOf(int run) const { return homes[static_cast<size_t>(run)]; }

  const Contents& contents;
  std::vector<std::set<std::string>> stem;
  std::vector<std::vector<std::string>> homes;
};

// The names of the exchange's files that `text` gives, in any letter case.
std::vector<std::string> NamesIn(const std::string& text) {
  std::vector<std::string> names;
  for (size_t at = 0; at + 4 <= text.size(); ++at) {
    if (!SameNameIgnoringCase(text.substr(at, 4), "vxk_")) continue;
    size_t end = at;
    while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) ||
                                 text[end] == '_' || text[end] == '.' || text[end] == '$')) {
      ++end;
    }
    std::string name = text.substr(at, end - at);
    while (!name.empty() && name.back() == '.') name.pop_back();
    names.push_back(name);
    at = end;
  }
  return names;
}

// The name given right after `phrase` in `text`, or right before it; empty
// when the phrase or the name is not there.
std::string NameAfter(const std::string& text, const std::string& phrase) {
  const size_t at = text.find(phrase);
  if (at == std::string::npos) return {};
  const std::vector<std::string> names = NamesIn(text.substr(at + phrase.size()));
  return names.empty() ? std::string() : names.front();
}
std::string NameBefore(const std::string& text, const std::string& phrase) {
  const size_t at = text.find(phrase);
  if (at == std::string::npos) return {};
  const std::vector<std::string> names = NamesIn(text.substr(0, at));
  return names.empty() ? std::string() : names.back();
}

// What one run's lines say about the folder at the moment it ended, each
// with what must then be true. A line the table does not know says nothing
// that is checked here but for the names it gives.
struct Said {
  int run;
  const GatedRun& r;
  // True when another run changed the folder (a killed one before its kill),
  // and when one that had changed it by then had not ended; and when another
  // run had been at work before this one looked: a step of it had changed
  // the folder, even in a call that failed and took it back.
  bool others_changed;
  bool other_at_work;
  bool others_touched;
  // True when the host wrote its next file once this run had begun its look.
  bool host_wrote_since_look;
  // The moment the lines are held to: the folder, and whether every other
  // run had ended.
  const Files& picture;
  bool others_ended;
  const Contents& contents;
  const Lineage& lineage;
};

// How the missing-file hint goes on where the folder has no lock, and where
// it has one that may not reach every run.
constexpr const char* kInterruptedOrAtWork =
    " there held a file: one that an interrupted run left, or, as this folder offers no lock, "
    "one that another run was at work on";
constexpr const char* kInterruptedOrBeyondTheLock =
    " there held a file: one that an interrupted run left, or one that another run was at work "
    "on, which the folder's lock may not keep out";

struct Claim {
  const char* phrase;
  const char* meaning;
  std::function<bool(const Said&)> holds;
};

bool HoldsTheInput(const Said& s, const std::string& name) {
  const std::string* bytes = s.contents.Under(s.picture, name);
  return bytes && s.contents.IsOfTheInput(*bytes);
}

const std::vector<Claim>& Claims() {
  static const std::vector<Claim> claims = {
      {"No exchange file vxk_temp.txt in", "nothing stands under the host's name",
       [](const Said& s) {
         // Without a lock the line says that another run may be at work on
         // the file it names, and so may deliver it meanwhile. The line
         // speaks of the look, which on the real disk is many calls: the
         // host may write its next file once it has begun.
         const bool said_at_work = s.r.err.find(kInterruptedOrAtWork) != std::string::npos ||
                                   s.r.err.find(kInterruptedOrBeyondTheLock) != std::string::npos;
         return s.contents.Under(s.picture, kHost) == nullptr ||
                (said_at_work && s.others_changed) || s.host_wrote_since_look;
       }},
      {kInterruptedOrBeyondTheLock,
       "the file named holds the input, or the other run was at work on it",
       [](const Said& s) {
         const std::string name = NameBefore(s.r.err, " there held a file: ");
         return HoldsTheInput(s, name) || s.others_changed;
       }},
      {kInterruptedOrAtWork, "the file named holds the input, or another run was at work on it",
       [](const Said& s) {
         const std::string name = NameBefore(s.r.err, " there held a file: ");
         return HoldsTheInput(s, name) || s.others_changed;
       }},
      {"Left over: ",
       "the file named holds the input or a file the hand-over does not own, or another run "
       "was at work before the look",
       [](const Said& s) {
         const std::string name = NameAfter(s.r.err, "Left over: ");
         const std::string* bytes = s.contents.Under(s.picture, name);
         const bool kept = bytes && std::any_of(s.contents.kept.begin(), s.contents.kept.end(),
                                                [&](const auto& k) { return k.second == *bytes; });
         return HoldsTheInput(s, name) || kept || s.others_touched;
       }},
      {"Input kept: the exchange file as the host wrote it is in ",
       "the file named holds the input",
       [](const Said& s) {
         return HoldsTheInput(
             s, NameAfter(s.r.err, "Input kept: the exchange file as the host wrote it is in "));
       }},
      {"which holds the exchange file as the host wrote it", "the file named holds the input",
       [](const Said& s) {
         return HoldsTheInput(
             s, NameBefore(s.r.err, ", which holds the exchange file as the host wrote it"));
       }},
      {"Taken away: another program moved", "another run moved the host's file",
       [](const Said& s) { return s.others_changed; }},
      {"Cannot rename file: ", "the file named holds the input",
       [](const Said& s) { return HoldsTheInput(s, NameAfter(s.r.err, "Cannot rename file: ")); }},
      {"keeps its input", "the exchange file's name holds the input",
       [](const Said& s) {
         const std::vector<std::string>& homes = s.lineage.HomesOf(s.run);
         return std::any_of(homes.begin(), homes.end(),
                            [&](const std::string& home) { return HoldsTheInput(s, home); });
       }},
      {"Another run of shadowbox is using", "another run is still at work",
       [](const Said& s) { return !s.others_ended; }},
      {"and left its result there", "the name it worked on held its result once delivered",
       [](const Said& s) {
         // As for the status 0 it goes with: true from the delivery on, until
         // another run takes the result over as a later run would.
         const std::string name = NameAfter(s.r.err, "the run worked on ");
         return std::any_of(s.r.pictures.begin(), s.r.pictures.end(), [&](const Files& picture) {
           const std::string* bytes = s.contents.Under(picture, name);
           return bytes && s.lineage.ShowsDelivered(s.run, *bytes);
         });
       }},
  };
  return claims;
}

// A rule that a schedule broke: which one, in words that do not depend on
// the schedule, and what happened.
struct Break {
  std::string rule;
  std::string what;
};

// One schedule as it ran, with what the shared lock files saw.
struct Ran {
  GatedSchedule schedule;
  std::string lock_broken;  // the first moment the shared lock broke, in words
};

std::string Who(int run) { return Contents::Who(run); }

// The rules of one run that `picture`, the folder at one moment, breaks.
std::vector<Break> RunBreaks(int run, const GatedSchedule& s, const Files& picture,
                             bool others_ended, size_t moment, const Contents& contents,
                             const Lineage& lineage) {
  std::vector<Break> breaks;
  const GatedRun& r = s.runs[static_cast<size_t>(run)];
  // The host writing its next file is no run at work.
  bool others_changed = false;
  bool other_at_work = false;
  bool others_touched = false;
  bool host_wrote_since_look = false;
  bool killed_since_look = false;  // a run at work killed after this one looked
  for (size_t other = 0; other < s.runs.size(); ++other) {
    const GatedRun& o = s.runs[other];
    if (o.actor && o.changed_the_folder && o.changed_at > r.looked_at) host_wrote_since_look = true;
    if (static_cast<int>(other) == run || o.actor) continue;
    others_touched = others_touched || (o.touched_the_folder && o.touched_at <= r.looked_at);
    if (!o.changed_the_folder) continue;
    others_changed = true;
    if (o.changed_at <= moment && o.ended_at > moment) other_at_work = true;
    if (o.killed && o.ended_at > r.looked_at) killed_since_look = true;
  }
  const std::string who = Who(run);
  if (r.status == 0) {
    const std::string& home = lineage.HomesOf(run).front();
    const std::string* bytes = contents.Under(picture, home);
    if (!bytes || !lineage.ShowsDelivered(run, *bytes)) {
      breaks.push_back({kNoStatus0WithoutTheResult, who + " ended with status 0, but " + home +
                                                        " held " +
                                                        contents.DescribeUnder(picture, home)});
    }
  } else if (r.changed_the_folder || (others_ended && !killed_since_look)) {
    // A run that changed nothing while another was at work left the
    // input in that run's hands (a run killed since is the next run's to
    // name); any other failing run says where it is, unless it stands where
    // the host put it.
    const std::vector<std::string> named = NamesIn(r.err);
    const auto holds_it = [&](const std::string& name) {
      const std::string* bytes = contents.Under(picture, name);
      return bytes && contents.IsOfTheInput(*bytes);
    };
    const std::vector<std::string>& homes = lineage.HomesOf(run);
    if (std::none_of(homes.begin(), homes.end(), holds_it) &&
        std::none_of(named.begin(), named.end(), holds_it)) {
      breaks.push_back({LineRule(kInputNamed), who + " failed (status " + std::to_string(r.status) +
                                                   ") naming no file that held the input"});
    }
  }
  const Said said{run,
                  r,
                  others_changed,
                  other_at_work,
                  others_touched,
                  host_wrote_since_look,
                  picture,
                  others_ended,
                  contents,
                  lineage};
  for (const Claim& claim : Claims()) {
    if (r.err.find(claim.phrase) != std::string::npos && !claim.holds(said)) {
      breaks.push_back(
          {LineRule(std::string("\"") + claim.phrase + "\""),
           who + " said \"" + claim.phrase + "\", but it is not so that " + claim.meaning});
    }
  }
  return breaks;
}

bool IsTransitName(const std::string& name) {
  return name == kTransitName1 || name == kTransitName2;
}

// Each file under a transit name that no live run put there and that still
// stands when a run that looked at the folder ends must be named in its
// lines: those of the starting folder, and those a killed run left.
std::vector<Break> LeftUnnamed(const GatedSchedule& s, const Files& start) {
  std::vector<Break> breaks;
  for (size_t run = 0; run < s.runs.size(); ++run) {
    const GatedRun& r = s.runs[run];
    if (r.killed || !r.looked) continue;
    std::set<std::pair<std::string, std::string>> left;
    const auto add_left = [&](const Files& files) {
      for (const auto& [name, bytes] : files) {
        if (IsTransitName(name)) left.insert({name, bytes});
      }
    };
    add_left(start);
    for (const GatedRun& killed : s.runs) {
      if (killed.killed && killed.ended_at < r.ended_at) add_left(killed.files_at_end);
    }
    const std::vector<std::string> named = NamesIn(r.err);
    for (const auto& [name, bytes] : left) {
      const auto stands = r.files_at_end.find(name);
      if (stands == r.files_at_end.end() || stands->second != bytes) continue;
      if (std::find(named.begin(), named.end(), name) != named.end()) continue;
      breaks.push_back({kLeftNamed, Who(static_cast<int>(run)) + " ended with status " +
                                        std::to_string(r.status) + " without a word about " + name +
                                        ", which holds a file it did not claim"});
    }
  }
  return breaks;
}

// Every rule that the schedule breaks. A run's own rules hold when they hold
// right after its last call but one that only lets go of something (the
// folder as the run last saw or left it) or at the moment it ended: what the
// other runs do in between is theirs to answer for.
std::vector<Break> Breaks(const Ran& ran, const Contents& contents, const Files& start) {
  const GatedSchedule& s = ran.schedule;
  const Lineage lineage(s, contents);
  std::vector<Break> breaks;
  // Not one of the rules but the search's own bound: a schedule longer than
  // it is no run of the tool.
  if (s.cut_off) {
    breaks.push_back({"the runs end",
                      "they did not end within " + std::to_string(kMostTurns) + " folder calls"});
  }
  for (int run = 0; run < static_cast<int>(s.runs.size()); ++run) {
    const GatedRun& r = s.runs[static_cast<size_t>(run)];
    if (r.killed || r.actor) continue;  // it said nothing, and ended with no status
    // A run that ended with status 0 had its result under the host's name
    // when its delivery returned, the moment its success took effect; another
    // run may have taken that result over since, as a run started after it
    // would.
    const bool delivered_once =
        std::any_of(r.pictures.begin(), r.pictures.end(), [&](const Files& picture) {
          const std::string* bytes = contents.Under(picture, lineage.HomesOf(run).front());
          return bytes && lineage.ShowsDelivered(run, *bytes);
        });
    const std::vector<Break> left =
        RunBreaks(run, s, r.files_after_last_call, r.other_ended_after_last_call, r.last_call_at,
                  contents, lineage);
    for (const Break& broken : RunBreaks(run, s, r.files_at_end, r.ended_after_the_other,
                                         r.ended_at, contents, lineage)) {
      const bool also_left = std::any_of(left.begin(), left.end(),
                                         [&](const Break& b) { return b.rule == broken.rule; });
      const bool success_shown =
          r.status == 0 && delivered_once && broken.rule == kNoStatus0WithoutTheResult;
      if (also_left && !success_shown) breaks.push_back(broken);
    }
  }
  // The folder once every run has ended: as the last of them left it, or as
  // the last kill did.
  const GatedRun& last = *std::max_element(
      s.runs.begin(), s.runs.end(),
      [](const GatedRun& a, const GatedRun& b) { return a.ended_at < b.ended_at; });
  const bool host_wrote_again = std::any_of(s.runs.begin(), s.runs.end(), [](const GatedRun& r) {
    return r.actor && r.changed_the_folder;
  });
  for (int source = 0; source < (host_wrote_again ? 2 : 1); ++source) {
    const bool stands =
        std::any_of(last.files_at_end.begin(), last.files_at_end.end(),
                    [&](const auto& entry) { return contents.IsOf(source, entry.second); });
    if (!stands) {
      breaks.push_back({kNothingIsLost, std::string("neither ") + Contents::kSourceNames[source] +
                                            " nor a result of it stands at the end"});
    }
  }
  for (const auto& [name, bytes] : contents.kept) {
    const bool stands = std::any_of(last.files_at_end.begin(), last.files_at_end.end(),
                                    [&](const auto& entry) { return entry.second == bytes; });
    if (!stands)
      breaks.push_back({kNothingIsLost, "the file that stood under " + name + " is gone"});
  }
  if (!ran.lock_broken.empty()) breaks.push_back({kOneLockHolder, ran.lock_broken});
  for (const Break& broken : LeftUnnamed(s, start)) breaks.push_back(broken);
  return breaks;
}

std::string FolderText(const Files& files, const Contents& contents) {
  if (files.empty()) return "(empty)";
  std::string text;
  for (const auto& [name, bytes] : files) {
    text += (text.empty() ? "" : ", ") + name + ": " + contents.Describe(bytes);
  }
  return text;
}

// The trace of one schedule for a reader: the calls, each run's status and
// lines and the folder when it ended, then the rules it broke.
std::string Readable(const GatedSchedule& s, const Contents& contents,
                     const std::vector<Break>& breaks) {
  std::string text;
  for (const std::string& line : s.trace) text += "  " + line + "\n";
  for (size_t run = 0; run < s.runs.size(); ++run) {
    const GatedRun& r = s.runs[run];
    if (r.killed || r.actor) {
      text += "  " + (r.actor ? std::string("the host") : Who(static_cast<int>(run))) +
              (r.actor ? " ended" : " was killed") +
              "; the folder then: " + FolderText(r.files_at_end, contents) + "\n";
      continue;
    }
    text += "  " + Who(static_cast<int>(run)) + " ended with status " + std::to_string(r.status) +
            "; the folder then: " + FolderText(r.files_at_end, contents) + "\n";
    if (r.files_after_last_call != r.files_at_end) {
      text += "    and after its last call that did more than let go: " +
              FolderText(r.files_after_last_call, contents) + "\n";
    }
    for (size_t at = 0; at < r.err.size();) {
      const size_t end = std::min(r.err.find('\n', at), r.err.size());
      text += "    " + r.err.substr(at, end - at) + "\n";
      at = end + 1;
    }
  }
  for (const Break& broken : breaks) text += "  BREAK: " + broken.what + "\n";
  return text;
}

bool Has(const std::vector<int>& runs, int run) {
  return std::find(runs.begin(), runs.end(), run) != runs.end();
}

// True when taking `run` at `at` switches away from a run that could go on.
bool Preempts(const std::vector<Choice>& choices, size_t at, int run) {
  if (at == 0) return false;
  const int last = choices[at - 1].taken;
  return run != last && Has(choices[at].waiting, last);
}

// The schedule given by `prefix`, and after it the run that took the last
// turn again while it can. A prefix whose run is not waiting where the
// first time it was (the schedule ran otherwise the second time) counts in
// `otherwise`, and the schedule goes on with a waiting run.
Chooser Following(const std::vector<int>& prefix, long& otherwise) {
  return [prefix, &otherwise](const std::vector<Choice>& made, const std::vector<int>& waiting) {
    if (made.size() < prefix.size()) {
      const int run = prefix[made.size()];
      if (Has(waiting, run)) return run;
      ++otherwise;
      return waiting.front();
    }
    if (!made.empty() && Has(waiting, made.back().taken)) return made.back().taken;
    return waiting.front();
  };
}

// The schedules that broke one rule: how many, and the smallest of them (the
// fewest preemptions, then the fewest calls) as a trace.
struct Broken {
  long schedules = 0;
  int preemptions = 0;
  size_t calls = 0;
  std::string smallest;
};

struct SearchOutcome {
  long schedules = 0;
  long broken = 0;
  long ran_otherwise = 0;  // schedules that did not follow their prefix
  std::map<std::string, Broken> by_rule;
};

// A fresh scratch folder holding `files`, entered while it lasts.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::map<std::string, std::string>& files) {
    char path[] = "/tmp/shadowbox-search-XXXXXX";
    EXPECT_NE(mkdtemp(path), nullptr);
    path_ = path;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    for (const auto& [name, bytes] : files) std::ofstream(name, std::ios::binary) << bytes;
  }
  ~ScratchFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The host writing its next exchange file where no entry answers to its
// name: one step of its own.
bool HostWritesAgain(MemoryFolder& folder) {
  if (!folder.Probe({kHost}).entries.empty()) return false;
  folder.PutFile(kHost, kNextInput);
  return true;
}
// The same in the current folder, on the real disk.
bool HostWritesAgainHere() {
  struct stat st;
  if (lstat(kHost, &st) == 0) return false;
  std::ofstream(kHost, std::ios::binary) << kNextInput;
  return true;
}

// The host as an actor of the schedule, where the setting has it.
std::vector<Actor> HostOf(const Setting& setting, const std::function<bool()>& writes) {
  if (!setting.host_writes_again) return {};
  return {{"the host", [writes](RunGate& gate) {
             if (!gate.Begin()) return;
             const bool wrote = writes();
             gate.Made(std::string("writes its next exchange file ") + kHost +
                           (wrote ? ": ok" : ": taken, so it writes none"),
                       wrote);
           }}};
}

// One schedule from a fresh copy of the starting folder; run r is killed
// after `calls[r]` calls, where `calls` has an entry for it.
Ran RunSchedule(const Setting& setting, const Chooser& choose, const std::vector<size_t>& calls) {
  Ran ran;
  if (setting.on_posix) {
    const ScratchFolder scratch(setting.StartingFiles());
    const bool lock_kept = setting.lock_kept;
    const bool fuse = setting.platforms && setting.platforms->numbers_per_name;
    const std::shared_ptr<PathNumbers> numbers = NewPathNumbers();
    ran.schedule = RunGated(
        [lock_kept, fuse, numbers](RunGate& gate) {
          PosixCalls calls = lock_kept ? RealPosixCalls() : WithoutLocks(RealPosixCalls());
          if (fuse) calls = AsFuseWithoutUseIno(calls, numbers);
          return NewPosixFolder(GatedCalls(calls, gate));
        },
        CurrentFolderFiles, setting.words(), choose, kMostTurns, calls,
        HostOf(setting, HostWritesAgainHere));
    return ran;
  }
  MemoryFolder folder = setting.Fresh();
  if (!setting.platforms) {
    ran.schedule =
        RunGated([&folder](RunGate& gate) { return std::make_unique<GatedFolder>(folder, gate); },
                 [&folder] { return folder.Files(); }, setting.words(), choose, kMostTurns, calls,
                 HostOf(setting, [&folder] { return HostWritesAgain(folder); }));
    return ran;
  }
  if (setting.platforms->numbers_per_name) folder.WithNumbersPerName();
  LockFiles lock;
  ran.schedule = RunGated(
      [&](RunGate& gate) {
        return std::make_unique<GatedFolder>(
            std::make_unique<PlatformFolder>(folder, lock, gate, setting.PrimitivesOf(gate.run())),
            gate);
      },
      [&folder] { return folder.Files(); }, setting.words(), choose, kMostTurns, calls,
      HostOf(setting, [&folder] { return HostWritesAgain(folder); }));
  ran.lock_broken = lock.broken_once();
  return ran;
}

// The runs one after another in `order` on the memory folder's own calls:
// their statuses, by run, and the folder they leave.
struct OneAfterAnother {
  std::vector<int> statuses;
  Files files;
};

OneAfterAnother OnTheModel(const Setting& setting, const std::vector<int>& order) {
  OneAfterAnother model;
  model.statuses.resize(setting.runs());
  MemoryFolder folder = setting.Fresh();
  for (int run : order) {
    if (run >= static_cast<int>(setting.runs())) {  // the host, after the runs of the tool
      (void)HostWritesAgain(folder);
      continue;
    }
    StringConsole console;
    model.statuses[static_cast<size_t>(run)] =
        RunMain(setting.words()[static_cast<size_t>(run)], folder, console);
  }
  model.files = folder.Files();
  return model;
}

// Where the platform is not the memory folder's own calls, runs that never
// meet (a schedule without a preemption or a kill) end as they do on it.
std::vector<Break> UnlikeTheModel(const Setting& setting, const GatedSchedule& s, int preemptions) {
  if (!setting.platforms && !setting.on_posix) return {};
  if (preemptions > 0 || s.cut_off) return {};
  std::vector<int> order;
  for (const Choice& choice : s.choices) {
    if (!Has(order, choice.taken)) order.push_back(choice.taken);
  }
  for (const GatedRun& r : s.runs) {
    if (r.killed) return {};
  }
  const OneAfterAnother model = OnTheModel(setting, order);
  const GatedRun& last = *std::max_element(
      s.runs.begin(), s.runs.end(),
      [](const GatedRun& a, const GatedRun& b) { return a.ended_at < b.ended_at; });
  std::string ran_here;
  std::string ran_there;
  for (int run : order) {
    if (s.runs[static_cast<size_t>(run)].actor) continue;
    ran_here += " " + std::to_string(s.runs[static_cast<size_t>(run)].status);
    ran_there += " " + std::to_string(model.statuses[static_cast<size_t>(run)]);
  }
  if (ran_here == ran_there && last.files_at_end == model.files) return {};
  std::string names;
  for (const auto& [name, bytes] : last.files_at_end) names += " " + name;
  std::string model_names;
  for (const auto& [name, bytes] : model.files) model_names += " " + name;
  return {{kAsOnTheModel, "one after another the runs ended with statuses" + ran_here +
                              ", leaving" + names + "; on the memory folder with" + ran_there +
                              ", leaving" + model_names}};
}

// Every schedule with at most `most` preemptions, each exactly once, with
// run r killed after `calls[r]` calls: a schedule run from a prefix
// branches at every turn after it to each other waiting run, where the
// preemptions stay within the bound. True when some schedule killed a run.
bool SearchKilled(const Setting& setting, const Contents& contents, int most,
                  const std::vector<size_t>& calls, SearchOutcome& outcome) {
  const Files start = setting.StartingFiles();
  bool killed = false;
  std::vector<std::vector<int>> todo = {{}};
  while (!todo.empty()) {
    const std::vector<int> prefix = todo.back();
    todo.pop_back();
    long otherwise = 0;
    const Ran ran = RunSchedule(setting, Following(prefix, otherwise), calls);
    const GatedSchedule& s = ran.schedule;
    if (otherwise > 0) ++outcome.ran_otherwise;
    ++outcome.schedules;
    int preemptions = 0;
    std::vector<int> taken;
    for (size_t at = 0; at < s.choices.size(); ++at) {
      if (at >= prefix.size()) {
        for (int other : s.choices[at].waiting) {
          if (other == s.choices[at].taken) continue;
          if (preemptions + (Preempts(s.choices, at, other) ? 1 : 0) > most) continue;
          std::vector<int> next = taken;
          next.push_back(other);
          todo.push_back(next);
        }
      }
      if (Preempts(s.choices, at, s.choices[at].taken)) ++preemptions;
      taken.push_back(s.choices[at].taken);
    }
    killed = killed ||
             std::any_of(s.runs.begin(), s.runs.end(), [](const GatedRun& r) { return r.killed; });
    std::vector<Break> breaks = Breaks(ran, contents, start);
    for (const Break& broken : UnlikeTheModel(setting, s, preemptions)) breaks.push_back(broken);
    if (!breaks.empty()) ++outcome.broken;
    std::set<std::string> counted;
    for (const Break& broken : breaks) {
      if (!counted.insert(broken.rule).second) continue;  // one schedule counts once for a rule
      Broken& rule = outcome.by_rule[broken.rule];
      const bool smaller = rule.schedules == 0 || preemptions < rule.preemptions ||
                           (preemptions == rule.preemptions && s.trace.size() < rule.calls);
      if (smaller) {
        rule.smallest = Readable(s, contents, breaks);
        rule.preemptions = preemptions;
        rule.calls = s.trace.size();
      }
      ++rule.schedules;
    }
  }
  return killed;
}

// The search of a setting: every schedule within its bound, and where run 1
// is killed, for each call it can be killed after.
SearchOutcome Search(const Setting& setting, const Contents& contents) {
  SearchOutcome outcome;
  const int most = std::max(0, MostPreemptions() - setting.fewer_preemptions);
  if (!setting.killed_first) {
    SearchKilled(setting, contents, most, {}, outcome);
    return outcome;
  }
  for (size_t calls = 1; SearchKilled(setting, contents, most, {calls}, outcome); ++calls) {
  }
  return outcome;
}

// The setting in words, for the test's name and its messages.
std::string Words(const Setting& setting) {
  std::string words = std::string(setting.on_posix ? "Posix_" : "Memory_") + setting.start->label;
  if (setting.platforms) words += std::string("_") + setting.platforms->label;
  if (setting.killed_first) words += "_FirstKilled";
  if (setting.host_writes_again && !setting.killed_first) words += "_HostWritesAgain";
  return words + (setting.lock_kept ? "_LockKept" : "_NoLock") +
         (setting.rule == CaseRule::kIgnores ? "_CaseIgnored" : "_CaseCounts");
}

void PrintTo(const Setting& setting, std::ostream* out) { *out << Words(setting); }

// The limits of today's protocol on a setting's primitives: the rules that
// some schedule of it breaks, each a limit of a platform's primitive that
// driver/handover.h lists ("The limits, where they apply"). The memory
// folder's own calls, the native runs and the real POSIX folder have none.
std::vector<std::string> KnownLimits(const Setting& setting) {
  std::vector<std::string> limits;
  if (!setting.platforms) return limits;
  const StartingFolder& start = *setting.start;
  const bool delivers = !IsTransitName(start.input_name);  // a run alone delivers here
  const bool hosts_name = std::string(start.input_name) == kHost;
  const std::vector<Primitives>& runs = setting.platforms->runs;
  const auto any = [&](bool Primitives::*what) {
    return std::any_of(runs.begin(), runs.end(), [&](const Primitives& p) { return p.*what; });
  };
  const bool runs_meet = kStagesBound > setting.fewer_preemptions;  // within the stage's bound
  // Wine's rename that never replaces, in the delivery, against the host
  // writing its next file from another prefix or natively: written between
  // the check of the home name and the rename, it is replaced by the
  // result. So too on a folder with neither the rename's flag nor hard
  // links, where the lock keeps runs out but not the host.
  if ((any(&Primitives::rename_checks_first) || any(&Primitives::makes_no_links)) &&
      setting.host_writes_again && runs_meet && hosts_name) {
    limits.push_back(kNothingIsLost);
  }
  // A folder with neither the rename's flag nor hard links refuses every
  // claim without the lock, where the memory folder delivers.
  if (any(&Primitives::makes_no_links) && !setting.lock_kept && delivers) {
    limits.push_back(kAsOnTheModel);
  }
  return limits;
}

// Searches the setting, prints its count of schedules and seconds, and
// fails on every rule broken that is not among its known limits, and on
// every known limit that no schedule shows.
void SearchAndCheck(const Setting& setting) {
  const Contents contents(setting);
  ASSERT_TRUE(contents.distinct) << "two runs' results are the same bytes";
  const auto started = std::chrono::steady_clock::now();
  const SearchOutcome outcome = Search(setting, contents);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << Words(setting) << ": " << outcome.schedules << " schedules in " << seconds << " s, "
            << outcome.broken << " broken\n";
  // The memory folder runs a schedule the same way every time. The real
  // disk does so but for what the system decides: whether a number of a
  // removed file comes back for a new one, which other processes sway.
  if (setting.on_posix) {
    if (outcome.ran_otherwise > 0) {
      std::cout << "  " << outcome.ran_otherwise
                << " schedules ran otherwise than the first time\n";
    }
  } else {
    EXPECT_EQ(outcome.ran_otherwise, 0)
        << "schedules on the memory folder ran otherwise the second time";
  }
  const std::vector<std::string> limits = KnownLimits(setting);
  const auto known = [&](const std::string& rule) {
    return std::find(limits.begin(), limits.end(), rule) != limits.end();
  };
  long unknown = 0;
  for (const auto& [rule, broken] : outcome.by_rule) {
    std::ostringstream said;
    said << broken.schedules << " schedules break the rule: " << rule
         << "; the smallest of them, with " << broken.preemptions << " preemptions:\n"
         << broken.smallest;
    if (known(rule)) {
      std::cout << "  a known limit: " << said.str();
      continue;
    }
    ADD_FAILURE() << said.str();
    unknown += broken.schedules;
  }
  // The limits show within the stage's bound; a smaller one may not reach them.
  const bool shallower = setting.runs() == 3 && kFewerForThree > 0;
  for (const std::string& rule : limits) {
    if (MostPreemptions() < kStagesBound || shallower) break;
    EXPECT_EQ(outcome.by_rule.count(rule), 1u)
        << "no schedule breaks the rule: " << rule << "; strike it from the known limits";
  }
  EXPECT_EQ(unknown, 0);
}

class HandOverSearch : public ::testing::TestWithParam<Setting> {};

TEST_P(HandOverSearch, EveryScheduleOfTwoRunsKeepsTheRules) { SearchAndCheck(GetParam()); }

std::vector<Setting> AllSettings() {
  std::vector<Setting> settings;
  for (const StartingFolder& start : kStarts) {
    for (bool lock_kept : {true, false}) {
      for (CaseRule rule : {CaseRule::kTellsApart, CaseRule::kIgnores}) {
        settings.push_back(Setting{&start, lock_kept, rule, false});
      }
      // The scratch folder's file system tells letter cases apart.
      settings.push_back(Setting{&start, lock_kept, CaseRule::kTellsApart, true});
    }
  }
  return settings;
}

std::string SettingName(const ::testing::TestParamInfo<Setting>& info) { return Words(info.param); }

INSTANTIATE_TEST_SUITE_P(StartingFolders, HandOverSearch, ::testing::ValuesIn(AllSettings()),
                         SettingName);

// The same search on the primitives of the platforms.
class PlatformSearch : public ::testing::TestWithParam<Setting> {};

TEST_P(PlatformSearch, EveryScheduleKeepsTheRules) { SearchAndCheck(GetParam()); }

std::vector<Setting> PlatformSettings() {
  std::vector<Setting> settings;
  const auto add = [&](const StartingFolder& start, const Platforms& platforms, bool lock_kept,
                       CaseRule rule, bool killed_first = false, int fewer = 0,
                       bool host_writes_again = false) {
    settings.push_back(Setting{&start, lock_kept, rule, false, &platforms, killed_first, fewer,
                               host_writes_again || killed_first});
  };
  for (const StartingFolder& start : kStarts) {
    for (bool lock_kept : {true, false}) {
      for (CaseRule rule : {CaseRule::kTellsApart, CaseRule::kIgnores}) {
        add(start, kTwoRenamingInTwoSteps, lock_kept, rule);
        // Run 1 killed after each call; run 2 before it or after it, and the
        // host's next exchange file at any point between.
        add(start, kTwoNative, lock_kept, rule, true, 2);
        // The host writes its next exchange file at any turn.
        add(start, kTwoNative, lock_kept, rule, false, 0, true);
      }
      // A FUSE folder, and a folder whose renames go by link, tell letter
      // cases apart.
      add(start, kFuseWithoutUseIno, lock_kept, CaseRule::kTellsApart);
      add(start, kRenamesByLinks, lock_kept, CaseRule::kTellsApart);
      // A folder with neither the rename's flag nor hard links, which moves
      // only under the lock.
      add(start, kTwoWithoutLinks, lock_kept, CaseRule::kTellsApart);
    }
    add(start, kTwoWithoutLinks, true, CaseRule::kTellsApart, false, 0, true);
    add(start, kTwoLockNameGoingAtClose, true, CaseRule::kTellsApart);
    // Three runs, in mixes of native, Wine and lockless runs.
    for (const Platforms* three :
         {&kThreeNative, &kTwoLockedOneLockless, &kThreeLockNameGoingAtClose, &kThreeWine,
          &kWineAndNatives, &kWinesAndNative, &kWineNativeLockless}) {
      add(start, *three, true, CaseRule::kTellsApart, false, kFewerForThree);
    }
    add(start, kThreeNative, false, CaseRule::kTellsApart, false, kFewerForThree);
    add(start, kTwoWine, true, CaseRule::kTellsApart, true, 2);
    add(start, kTwoWine, true, CaseRule::kTellsApart, false, 0, true);
    // The real POSIX folder's own link and unlink, where each name of a file
    // shows a number of its own.
    settings.push_back(Setting{&start, true, CaseRule::kTellsApart, true, &kFuseWithoutUseIno});
    add(start, kFuseWithoutUseIno, true, CaseRule::kTellsApart, true, 2);
    // The host writing its next exchange file at any turn, on the real POSIX
    // folder and on the same as FUSE without use_ino gives it: one
    // preemption, as the host writes once, and the real disk's schedules
    // cost the most.
    settings.push_back(Setting{&start, true, CaseRule::kTellsApart, true, nullptr, false, 1, true});
    settings.push_back(
        Setting{&start, true, CaseRule::kTellsApart, true, &kFuseWithoutUseIno, false, 1, true});
  }
  return settings;
}

INSTANTIATE_TEST_SUITE_P(Primitives, PlatformSearch, ::testing::ValuesIn(PlatformSettings()),
                         SettingName);

}  // namespace
}  // namespace sb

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
//   whole input or from the other run's delivered result, stands under some
//   name, and so does every file the hand-over does not own;
// - no status 0 without this run's result under the host's name: its whole
//   result, at the moment the run ended, under the name a run alone leaves
//   its result under, or the other run's result of it, where that run read
//   the delivered result;
// - what a line says is true: a failing run's lines name where the input
//   is, unless it stands where the host put it, and what they say holds at
//   the moment the run ended.
// A run's own rules may also hold right after its last call but one that
// only lets go of something (Unlock, a close) instead: after that the other
// run may take over a delivered result, or a file given back, before the
// first run's process has ended. Each setting's count of schedules and
// seconds is printed, and for each rule broken the smallest schedule that
// broke it, as a trace of its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/memory_folder.h"
#include "disk/posix_folder.h"
#include "driver/run.h"
#include "format/ascii.h"
#include "format/console.h"
#include "tests/support/gated_folder.h"
#include "tests/support/gated_posix_calls.h"
#include "tests/support/lockless_calls.h"

namespace sb {
namespace {

// The three rules, by their names in driver/handover.h.
constexpr const char* kNothingIsLost = "nothing is lost";
constexpr const char* kNoStatus0WithoutTheResult =
    "no status 0 without this run's result under the host's name";
constexpr const char* kWhatALineSaysIsTrue = "what a line says is true";

// The bound of the search; SHADOWBOX_PREEMPTIONS sets another for a look
// deeper than the stage's, as after a change to a step of the hand-over.
int MostPreemptions() {
  const char* bound = getenv("SHADOWBOX_PREEMPTIONS");
  return bound && *bound ? atoi(bound) : 2;
}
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

// The two runs tell their results apart by their words.
const std::vector<std::vector<std::string>> kWords = {{"/f1"}, {"/f3", "/c5"}};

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

struct Setting {
  const StartingFolder* start;
  bool lock_kept;
  CaseRule rule;
  bool on_posix;  // the real POSIX folder in a scratch folder, each system call a turn

  MemoryFolder Fresh() const {
    std::map<std::string, std::string> files = start->others;
    files[start->input_name] = kInput;
    MemoryFolder folder(files, rule);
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
// trace: the input, each run's result of it and of the other's result.
struct Contents {
  explicit Contents(const Setting& setting) : rule(setting.rule) {
    for (int run = 0; run < 2; ++run) once[run] = ResultOf(kWords[run], kInput);
    for (int run = 0; run < 2; ++run) twice[run] = ResultOf(kWords[run], once[1 - run]);
    kept = setting.start->others;
    kept.erase("VXK_TEMP.$$$");
    // Where a run alone leaves its result: the host's name, unless it leaves
    // it elsewhere, as where letter cases count and the input stood under the
    // taken-over name.
    MemoryFolder alone = setting.Fresh();
    StringConsole console;
    if (RunMain(kWords[0], alone, console) == 0) {
      for (const auto& [name, bytes] : alone.Files()) {
        if (bytes == once[0]) delivered_name = name;
      }
    }
  }

  bool IsResultOf(int run, const std::string& bytes) const {
    return bytes == once[run] || bytes == twice[run];
  }
  // What a run that delivered may find under the name it delivered to when
  // it ends: its result, or the other run's result of it, which that run
  // made after it read the delivered result.
  bool ShowsDelivered(int run, const std::string& bytes) const {
    return IsResultOf(run, bytes) || bytes == twice[1 - run];
  }
  // The input, or a result of it, of either run.
  bool IsOfTheInput(const std::string& bytes) const {
    return bytes == kInput || IsResultOf(0, bytes) || IsResultOf(1, bytes);
  }
  std::string Describe(const std::string& bytes) const {
    if (bytes == kInput) return "the input";
    for (int run = 0; run < 2; ++run) {
      const std::string who = "run " + std::to_string(run + 1) + "'s result";
      if (bytes == once[run]) return who;
      if (bytes == twice[run]) return who + " of run " + std::to_string(2 - run) + "'s result";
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

  CaseRule rule;
  std::string once[2];
  std::string twice[2];
  Files kept;  // the files the hand-over does not own
  std::string delivered_name = kHost;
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
  const GatedRun& other;
  // The moment the lines are held to: the folder, and whether the other
  // run had ended.
  const Files& picture;
  bool other_ended;
  const Contents& contents;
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
         // the file it names, and so may deliver it meanwhile.
         const bool said_at_work = s.r.err.find(kInterruptedOrAtWork) != std::string::npos ||
                                   s.r.err.find(kInterruptedOrBeyondTheLock) != std::string::npos;
         return s.contents.Under(s.picture, kHost) == nullptr ||
                (said_at_work && s.other.changed_the_folder);
       }},
      {kInterruptedOrBeyondTheLock,
       "the file named holds the input, or the other run was at work on it",
       [](const Said& s) {
         const std::string name = NameBefore(s.r.err, " there held a file: ");
         return HoldsTheInput(s, name) || s.other.changed_the_folder;
       }},
      {kInterruptedOrAtWork, "the file named holds the input, or the other run was at work on it",
       [](const Said& s) {
         const std::string name = NameBefore(s.r.err, " there held a file: ");
         return HoldsTheInput(s, name) || s.other.changed_the_folder;
       }},
      {"Left over: ",
       "the file named holds the input or a file the hand-over does not own, or the other run "
       "was at work on it",
       [](const Said& s) {
         const std::string name = NameAfter(s.r.err, "Left over: ");
         const std::string* bytes = s.contents.Under(s.picture, name);
         const bool kept = bytes && std::any_of(s.contents.kept.begin(), s.contents.kept.end(),
                                                [&](const auto& k) { return k.second == *bytes; });
         return HoldsTheInput(s, name) || kept || s.other.changed_the_folder;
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
      {"Taken away: another program moved", "the other run moved the host's file",
       [](const Said& s) { return s.other.changed_the_folder; }},
      {"Cannot rename file: ", "the file named holds the input",
       [](const Said& s) { return HoldsTheInput(s, NameAfter(s.r.err, "Cannot rename file: ")); }},
      {"keeps its input", "the exchange file's name holds the input",
       [](const Said& s) { return HoldsTheInput(s, s.contents.delivered_name); }},
      {"Another run of shadowbox is using", "the other run is still at work",
       [](const Said& s) { return !s.other_ended; }},
      {"and left its result there", "the name it worked on held its result once delivered",
       [](const Said& s) {
         // As for the status 0 it goes with: true from the delivery on, until
         // the other run takes the result over as a later run would.
         const std::string name = NameAfter(s.r.err, "the run worked on ");
         return std::any_of(s.r.pictures.begin(), s.r.pictures.end(), [&](const Files& picture) {
           const std::string* bytes = s.contents.Under(picture, name);
           return bytes && s.contents.ShowsDelivered(s.run, *bytes);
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

// The rules of one run that `picture`, the folder at one moment, breaks.
std::vector<Break> RunBreaks(int run, const GatedSchedule& s, const Files& picture,
                             bool other_ended, const Contents& contents) {
  std::vector<Break> breaks;
  const GatedRun& r = s.runs[static_cast<size_t>(run)];
  const GatedRun& other = s.runs[static_cast<size_t>(1 - run)];
  const std::string who = "run " + std::to_string(run + 1);
  if (r.status == 0) {
    const std::string* bytes = contents.Under(picture, contents.delivered_name);
    if (!bytes || !contents.ShowsDelivered(run, *bytes)) {
      breaks.push_back({kNoStatus0WithoutTheResult,
                        who + " ended with status 0, but " + contents.delivered_name + " held " +
                            contents.DescribeUnder(picture, contents.delivered_name)});
    }
  } else if (r.changed_the_folder || other_ended) {
    // A run that changed nothing while the other was at work left the
    // input in that run's hands; any other failing run says where it is,
    // unless it stands where the host put it.
    const std::vector<std::string> named = NamesIn(r.err);
    const auto holds_it = [&](const std::string& name) {
      const std::string* bytes = contents.Under(picture, name);
      return bytes && contents.IsOfTheInput(*bytes);
    };
    if (!holds_it(contents.delivered_name) && std::none_of(named.begin(), named.end(), holds_it)) {
      breaks.push_back(
          {std::string(kWhatALineSaysIsTrue) + ": a failing run names where the input is",
           who + " failed (status " + std::to_string(r.status) +
               ") naming no file that held the input"});
    }
  }
  const Said said{run, r, other, picture, other_ended, contents};
  for (const Claim& claim : Claims()) {
    if (r.err.find(claim.phrase) != std::string::npos && !claim.holds(said)) {
      breaks.push_back(
          {std::string(kWhatALineSaysIsTrue) + ": \"" + claim.phrase + "\"",
           who + " said \"" + claim.phrase + "\", but it is not so that " + claim.meaning});
    }
  }
  return breaks;
}

// Every rule that the schedule breaks. A run's own rules hold when they hold
// right after its last call but one that only lets go of something (the
// folder as the run last saw or left it) or at the moment it ended: what the
// other run does in between is that run's to answer for.
std::vector<Break> Breaks(const GatedSchedule& s, const Contents& contents) {
  std::vector<Break> breaks;
  // Not one of the rules but the search's own bound: a schedule longer than
  // it is no run of the tool.
  if (s.cut_off) {
    breaks.push_back({"the runs end",
                      "they did not end within " + std::to_string(kMostTurns) + " folder calls"});
  }
  for (int run = 0; run < 2; ++run) {
    const GatedRun& r = s.runs[static_cast<size_t>(run)];
    // A run that ended with status 0 had its result under the host's name
    // when its delivery returned, the moment its success took effect; the
    // other run may have taken that result over since, as a run started
    // after it would.
    const bool delivered_once =
        std::any_of(r.pictures.begin(), r.pictures.end(), [&](const Files& picture) {
          const std::string* bytes = contents.Under(picture, contents.delivered_name);
          return bytes && contents.ShowsDelivered(run, *bytes);
        });
    const std::vector<Break> left =
        RunBreaks(run, s, r.files_after_last_call, r.other_ended_after_last_call, contents);
    for (const Break& broken :
         RunBreaks(run, s, r.files_at_end, r.ended_after_the_other, contents)) {
      const bool also_left = std::any_of(left.begin(), left.end(),
                                         [&](const Break& b) { return b.rule == broken.rule; });
      const bool success_shown =
          r.status == 0 && delivered_once && broken.rule == kNoStatus0WithoutTheResult;
      if (also_left && !success_shown) breaks.push_back(broken);
    }
  }
  const GatedRun& last = s.runs[0].ended_after_the_other ? s.runs[0] : s.runs[1];
  const bool input_stands =
      std::any_of(last.files_at_end.begin(), last.files_at_end.end(),
                  [&](const auto& entry) { return contents.IsOfTheInput(entry.second); });
  if (!input_stands) {
    breaks.push_back({kNothingIsLost, "neither the input nor a result of it stands at the end"});
  }
  for (const auto& [name, bytes] : contents.kept) {
    const bool stands = std::any_of(last.files_at_end.begin(), last.files_at_end.end(),
                                    [&](const auto& entry) { return entry.second == bytes; });
    if (!stands)
      breaks.push_back({kNothingIsLost, "the file that stood under " + name + " is gone"});
  }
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
    text += "  run " + std::to_string(run + 1) + " ended with status " + std::to_string(r.status) +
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

// One schedule from a fresh copy of the starting folder.
GatedSchedule RunSchedule(const Setting& setting, const Chooser& choose) {
  if (!setting.on_posix) {
    MemoryFolder folder = setting.Fresh();
    return RunGated(
        [&folder](RunGate& gate) { return std::make_unique<GatedFolder>(folder, gate); },
        [&folder] { return folder.Files(); }, kWords, choose, kMostTurns);
  }
  std::map<std::string, std::string> files = setting.start->others;
  files[setting.start->input_name] = kInput;
  const ScratchFolder scratch(files);
  const bool lock_kept = setting.lock_kept;
  return RunGated(
      [lock_kept](RunGate& gate) {
        const PosixCalls calls = lock_kept ? RealPosixCalls() : WithoutLocks(RealPosixCalls());
        return NewPosixFolder(GatedCalls(calls, gate));
      },
      CurrentFolderFiles, kWords, choose, kMostTurns);
}

// Every schedule with at most MostPreemptions() preemptions, each exactly
// once: a schedule run from a prefix branches at every turn after it to the
// other waiting run, where the preemptions stay within the bound.
SearchOutcome Search(const Setting& setting, const Contents& contents) {
  SearchOutcome outcome;
  const int most = MostPreemptions();
  std::vector<std::vector<int>> todo = {{}};
  while (!todo.empty()) {
    const std::vector<int> prefix = todo.back();
    todo.pop_back();
    long otherwise = 0;
    const GatedSchedule s = RunSchedule(setting, Following(prefix, otherwise));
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
    const std::vector<Break> breaks = Breaks(s, contents);
    if (!breaks.empty()) ++outcome.broken;
    for (const Break& broken : breaks) {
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
  return outcome;
}

// The setting in words, for the test's name and its messages.
std::string Words(const Setting& setting) {
  return std::string(setting.on_posix ? "Posix_" : "Memory_") + setting.start->label +
         (setting.lock_kept ? "_LockKept" : "_NoLock") +
         (setting.rule == CaseRule::kIgnores ? "_CaseIgnored" : "_CaseCounts");
}

void PrintTo(const Setting& setting, std::ostream* out) { *out << Words(setting); }

class HandOverSearch : public ::testing::TestWithParam<Setting> {};

TEST_P(HandOverSearch, EveryScheduleOfTwoRunsKeepsTheRules) {
  const Setting& setting = GetParam();
  const Contents contents(setting);
  ASSERT_NE(contents.once[0], contents.once[1]);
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
  for (const auto& [rule, broken] : outcome.by_rule) {
    ADD_FAILURE() << broken.schedules << " schedules break the rule: " << rule
                  << "; the smallest of them, with " << broken.preemptions << " preemptions:\n"
                  << broken.smallest;
  }
  EXPECT_EQ(outcome.broken, 0);
}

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

}  // namespace
}  // namespace sb

// The POSIX folder with system calls that fail or race, through its table of
// calls: what the real file system does only under rare conditions (an I/O
// error at any call, a quota reported at close on a network file system,
// another process swapping a link in under the work file's name just before
// the delivery).
#include "disk/posix_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disk/file_names.h"
#include "tests/disk/disk_contract.h"
#include "tests/support/other_run_lock.h"
#include "tests/support/quirky_mount.h"
#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

using Files = std::map<std::string, std::string>;

constexpr char kHost[] = "VXK_TEMP.TXT";
constexpr char kWork[] = "VXK_TEMP.$$$";
constexpr char kTransit[] = "VXK_x2x2.$$";

// Which call of the table fails: the `at`-th call of `entry` since the sweep
// was armed. Counts every call once armed.
struct Sweep {
  std::string entry;
  int at = 0;
  bool armed = false;
  std::map<std::string, int> counts;
  std::vector<std::string> order;  // every call once armed

  bool Fails(const char* name) {
    if (!armed) return false;
    order.push_back(name);
    return ++counts[name] == at && entry == name;
  }
};

// The calls that let their descriptor or listing go even when they fail,
// as on Linux: the sweep makes them fail after the real call.
bool ReleasesWhenItFails(const std::string& entry) {
  return entry == "close" || entry == "closedir";
}

// `real`, failing with EIO where the sweep says so: before the call, or
// after it for a call that releases what it is given either way.
template <typename R, typename... A>
std::function<R(A...)> Failing(const std::shared_ptr<Sweep>& sweep, const char* name,
                               std::function<R(A...)> real,
                               typename std::function<R(A...)>::result_type failed) {
  const bool after = ReleasesWhenItFails(name);
  return [sweep, name, real, failed, after](A... args) -> R {
    if (after) {
      const R result = real(args...);
      if (!sweep->Fails(name)) return result;
      errno = EIO;
      return failed;
    }
    if (!sweep->Fails(name)) return real(args...);
    errno = EIO;
    return failed;
  };
}

// Every call of `calls` through the sweep, from the table's one list.
PosixCalls SweptCalls(PosixCalls calls, const std::shared_ptr<Sweep>& sweep) {
#define SB_SWEPT(name, result, parameters, failed, reach) \
  calls.name = Failing(sweep, #name, calls.name, failed);
  SB_POSIX_CALLS(SB_SWEPT)
#undef SB_SWEPT
  return calls;
}

// The entries of the table, by their names in the sweep.
const std::set<std::string>& TableEntries() {
#define SB_ENTRY_NAME(name, result, parameters, failed, reach) #name,
  static const std::set<std::string> entries = {SB_POSIX_CALLS(SB_ENTRY_NAME)};
#undef SB_ENTRY_NAME
  return entries;
}

// One Folder operation of the sweep, on a folder that holds `before`. `run`
// arms the sweep once its set-up is done and returns the operation's status;
// `problem` says what went wrong beyond the status. `ok_after` is the folder
// after a success, `kept_after` every folder a failure may leave, and
// `ok_also` any other folder a success may leave.
struct SweptOp {
  const char* what;
  Files before;
  std::function<DiskStatus(Folder&, Sweep&, std::string& problem)> run;
  std::set<DiskOp> ops;
  std::set<std::string> names;
  Files ok_after;
  std::vector<Files> kept_after;
  std::vector<Files> ok_also = {};
};

std::string Listed(const Files& files) {
  std::string text;
  for (const auto& [name, what] : files) text += " " + name + "=" + what.substr(0, 20);
  return "{" + text + " }";
}

DiskStatus ReadWhole(Folder& folder, Sweep& sweep, std::string& problem) {
  sweep.armed = true;
  Opened opened = folder.OpenForReading(kHost);
  if (!opened.status.ok()) return opened.status;
  char block[64];
  std::string bytes;
  for (long got; (got = opened.file.Read(block, sizeof block)) != 0;) {
    if (got < 0) return DiskStatus::Failure(DiskOp::kRead, DiskCause::kFailed, kHost);
    bytes.append(block, static_cast<size_t>(got));
  }
  if (bytes != "input") problem = "read \"" + bytes + "\"";
  const Observed observed = opened.file.State();
  if (!observed.status.ok()) return observed.status;
  if (observed.state.size != 5)
    problem += " and a state of size " + std::to_string(observed.state.size);
  if (DiskStatus rewound = opened.file.Rewind(); !rewound.ok()) return rewound;
  const long again = opened.file.Read(block, sizeof block);
  if (again < 0) return DiskStatus::Failure(DiskOp::kRead, DiskCause::kFailed, kHost);
  if (std::string(block, static_cast<size_t>(again)) != "input") problem += " and not again";
  return opened.file.Close();
}

DiskStatus WriteWork(Folder& folder, Sweep& sweep, std::string&) {
  sweep.armed = true;
  Opened created = folder.CreateNew(kWork);
  if (!created.status.ok()) return created.status;
  if (!created.file.Write("result", 6)) {
    return DiskStatus::Failure(DiskOp::kWrite, DiskCause::kFailed, kWork);
  }
  if (DiskStatus flushed = created.file.Flush(); !flushed.ok()) return flushed;
  return created.file.Close();
}

DiskStatus DeliverWork(Folder& folder, Sweep& sweep, std::string& problem) {
  Opened created = folder.CreateNew(kWork);
  if (!created.status.ok() || !created.file.Write("result", 6)) {
    problem = "the work file could not be made";
    return created.status;
  }
  sweep.armed = true;
  const DiskStatus delivered = folder.Deliver(created.file, kHost);
  if (created.file.is_open()) problem = "the work file is still open";
  // The flush rule: the file is closed, where a late error shows, before
  // any name changes.
  const auto first = [&](const char* call) {
    return std::find(sweep.order.begin(), sweep.order.end(), call) - sweep.order.begin();
  };
  if (delivered.ok() && !(first("close") < first("renameat2") && first("close") < first("link") &&
                          first("close") < first("linkat") && first("close") < first("rename"))) {
    problem += " no close before the name changed";
  }
  return delivered;
}

// The same while the folder's lock is held, where a file system without
// RENAME_NOREPLACE and hard links lets the folder move into a name checked
// free.
DiskStatus DeliverWorkHoldingTheLock(Folder& folder, Sweep& sweep, std::string& problem) {
  if (!folder.Lock().ok()) {
    problem = "the lock could not be taken";
    return DiskStatus::Ok();
  }
  const DiskStatus delivered = DeliverWork(folder, sweep, problem);
  sweep.armed = false;
  folder.Unlock();
  return delivered;
}

DiskStatus RenameHoldingTheLock(Folder& folder, Sweep& sweep, std::string& problem) {
  if (!folder.Lock().ok()) {
    problem = "the lock could not be taken";
    return DiskStatus::Ok();
  }
  sweep.armed = true;
  const DiskStatus renamed = folder.Rename(kHost, kTransit);
  sweep.armed = false;
  folder.Unlock();
  return renamed;
}

DiskStatus LookAtTheFolder(Folder& folder, Sweep& sweep, std::string& problem) {
  sweep.armed = true;
  const FolderLook look = folder.LookUp({"vxk_temp.txt", kWork});
  std::string found;
  for (const FolderEntry& entry : look.entries) {
    found += entry.name + (entry.kind == EntryKind::kRegularFile ? " " : "? ");
  }
  const std::string want = look.status.ok() ? "VXK_TEMP.TXT " : "";
  if (found != want) problem = "the look found \"" + found + "\", want \"" + want + "\"";
  if (!look.tells_case_apart) problem += " and took the folder for one that ignores case";
  return look.status;
}

DiskStatus ProbeTheFolder(Folder& folder, Sweep& sweep, std::string& problem) {
  sweep.armed = true;
  const FolderLook look = folder.Probe({kHost, kWork, "vxk_temp.txt"});
  std::string found;
  for (const FolderEntry& entry : look.entries) {
    found += entry.name + (entry.kind == EntryKind::kRegularFile ? " " : "? ");
  }
  const std::string want = look.status.ok() ? std::string(kHost) + " " : "";
  if (found != want) problem = "the quick look found \"" + found + "\", want \"" + want + "\"";
  if (!look.tells_case_apart) problem += " and took the folder for one that ignores case";
  return look.status;
}

std::vector<SweptOp> SweptOps() {
  const Files input = {{kHost, "input"}};
  const Files moved = {{kTransit, "input"}};
  const Files with_work = {{kHost, "input"}, {kWork, "result"}};
  const Files with_empty_work = {{kHost, "input"}, {kWork, ""}};
  const Files delivered = {{kHost, "result"}};
  const Files only_work = {{kWork, "result"}};
  return {
      {"Lock",
       input,
       [](Folder& folder, Sweep& sweep, std::string& problem) {
         sweep.armed = true;
         const DiskStatus locked = folder.Lock();
         folder.Unlock();
         sweep.armed = false;
         // Only a failing call of the lock file's removal may leave it.
         struct stat st;
         if (lstat(kLockName, &st) == 0) {
           const bool removal =
               sweep.counts.count(sweep.entry) && sweep.counts[sweep.entry] >= sweep.at &&
               (sweep.entry == "unlink" || sweep.entry == "lstat" || sweep.entry == "fstat");
           if (!removal) problem = "the lock file stayed behind";
           unlink(kLockName);
         }
         return locked;
       },
       {DiskOp::kLock},
       {"."},  // the path, where getcwd failed; else the scratch directory's
       input,
       {input}},
      {"LookUp", input, LookAtTheFolder, {DiskOp::kLookUp}, {kHost, "."}, input, {input}},
      {"Probe",
       input,
       ProbeTheFolder,
       {DiskOp::kLookUp},
       {kHost, kWork, "vxk_temp.txt"},
       input,
       {input}},
      {"OpenForReading and Read",
       input,
       ReadWhole,
       {DiskOp::kOpen, DiskOp::kRead, DiskOp::kState, DiskOp::kClose},
       {kHost},
       input,
       {input}},
      {"CreateNew, Write, Flush, Close",
       input,
       WriteWork,
       {DiskOp::kCreate, DiskOp::kWrite, DiskOp::kFlush, DiskOp::kClose},
       {kWork},
       with_work,
       {input, with_empty_work, with_work}},
      {"Rename",
       input,
       [](Folder& folder, Sweep& sweep, std::string&) {
         sweep.armed = true;
         return folder.Rename(kHost, kTransit);
       },
       {DiskOp::kRename},
       {kHost, kTransit},
       moved,
       {input}},
      {"Rename, holding the lock",
       input,
       RenameHoldingTheLock,
       {DiskOp::kRename},
       {kHost, kTransit},
       moved,
       {input}},
      {"RemoveIfIs",
       with_work,
       [](Folder& folder, Sweep& sweep, std::string&) {
         struct stat st;
         ::lstat(kWork, &st);
         const FileIdentity identity{static_cast<uint64_t>(st.st_dev),
                                     static_cast<uint64_t>(st.st_ino)};
         sweep.armed = true;
         return folder.RemoveIfIs(kWork, identity);
       },
       {DiskOp::kRemove},
       {kWork},
       input,
       {with_work}},
      // Once the file stands under the target, another run may have claimed
      // it there: a check after the move that cannot tell leaves it, and
      // says the delivery failed; a work name that cannot be removed after a
      // link stays as a second name of the result.
      {"Deliver",
       {},
       DeliverWork,
       {DiskOp::kDeliver, DiskOp::kFlush, DiskOp::kClose},
       {kHost, kWork},
       delivered,
       {only_work, delivered, {{kHost, "result"}, {kWork, "result"}}},
       {{{kHost, "result"}, {kWork, "result"}}}},
      {"Deliver, holding the lock",
       {},
       DeliverWorkHoldingTheLock,
       {DiskOp::kDeliver, DiskOp::kFlush, DiskOp::kClose},
       {kHost, kWork},
       delivered,
       {only_work, delivered, {{kHost, "result"}, {kWork, "result"}}},
       {{{kHost, "result"}, {kWork, "result"}}}},
  };
}

bool Contains(const std::vector<Files>& all, const Files& files) {
  for (const Files& f : all) {
    if (f == files) return true;
  }
  return false;
}

// Runs `op` once on `calls` in a fresh folder, failing the `at`-th call of
// `entry` (none where `at` is 0); returns what the sweep counted.
std::map<std::string, int> RunOnce(const SweptOp& op, const PosixCalls& calls,
                                   const std::string& entry, int at) {
  ScratchDir dir;
  WorkingDirectory enter(dir.path());
  for (const auto& [name, bytes] : op.before) dir.Write(name, bytes);
  auto sweep = std::make_shared<Sweep>();
  sweep->entry = entry;
  sweep->at = at;
  std::string problem;
  DiskStatus status;
  {
    const auto folder = NewPosixFolder(SweptCalls(calls, sweep));
    status = op.run(*folder, *sweep, problem);
    sweep->armed = false;
  }
  const Files after = dir.Files();
  const std::string where = std::string(op.what) + ", " + (at ? entry : "nothing") + " call " +
                            std::to_string(at) + " failing: " + Described(status);
  EXPECT_EQ(problem, "") << where;
  if (status.ok()) {
    if (!Contains(op.ok_also, after)) {
      EXPECT_EQ(Listed(after), Listed(op.ok_after)) << where;
    }
  } else {
    EXPECT_TRUE(op.ops.count(status.op)) << where << ": not an operation of " << op.what;
    const bool named = op.names.count(status.name) || status.name == dir.path() ||
                       status.name.find("shadowbox-e2e-") != std::string::npos;
    EXPECT_TRUE(named) << where << ": names no entry of the operation";
    EXPECT_TRUE(Contains(op.kept_after, after)) << where << ": the folder " << Listed(after);
  }
  if (at == 0) {
    EXPECT_TRUE(status.ok()) << where;
  }
  return sweep->counts;
}

// Fails every call that each operation makes, one at a time, on `calls`;
// returns the table entries failed. With `locked_moves`, the calls of a file
// system that moves entries only while the run holds the lock: the moves
// are swept only there.
std::set<std::string> SweepEveryCall(const PosixCalls& calls, bool locked_moves = false) {
  std::set<std::string> failed;
  for (const SweptOp& op : SweptOps()) {
    const std::string what = op.what;
    if (locked_moves && (what == "Rename" || what == "Deliver")) continue;
    const std::map<std::string, int> counts = RunOnce(op, calls, "", 0);
    for (const auto& [entry, count] : counts) {
      for (int at = 1; at <= count; ++at) RunOnce(op, calls, entry, at);
      failed.insert(entry);
    }
  }
  return failed;
}

// renameat2 refusing RENAME_NOREPLACE with EINVAL, as some file systems do.
PosixCalls RefusingNoReplace() {
  PosixCalls calls = RealPosixCalls();
  calls.renameat2 = [real = calls.renameat2](const char* from, const char* to, unsigned flags) {
    if ((flags & kRenameNoReplace) == 0) return real(from, to, flags);
    errno = EINVAL;
    return -1;
  };
  return calls;
}

// Neither RENAME_NOREPLACE nor hard links, by the descriptor or by name, as
// on fusefat and exfat-fuse.
PosixCalls WithoutNoReplaceOrLinks() {
  PosixCalls calls = RefusingNoReplace();
  calls.link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  calls.linkat = [](int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
  };
  return calls;
}

TEST(PosixFolderSweep, EveryFailingCallNamesItsOperationAndLosesNothing) {
  std::set<std::string> failed = SweepEveryCall(RealPosixCalls());
  for (const std::string& entry : SweepEveryCall(RefusingNoReplace())) failed.insert(entry);
  for (const std::string& entry : SweepEveryCall(WithoutNoReplaceOrLinks(), true))
    failed.insert(entry);
  failed.insert("getcwd");  // only on the way to a message; swept below
  EXPECT_EQ(failed, TableEntries()) << "the sweep fails every call of the table";
}

// Where the file system offers no move that refuses to replace (fusefat,
// exfat-fuse), the folder moves into a name checked free only while it holds
// the folder's lock; without it every rename and delivery is refused as
// the link was, and nothing moves. Either way a taken name stays as it is.
TEST(PosixFolderWithoutNoReplaceOrLinks, MovesIntoANameCheckedFreeOnlyUnderTheLock) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "holding the lock" : "without the lock");
    ScratchDir dir;
    WorkingDirectory enter(dir.path());
    dir.Write(kHost, "input");
    dir.Write("taken", "another file");
    const auto folder = NewPosixFolder(WithoutNoReplaceOrLinks());
    if (locked) {
      ASSERT_TRUE(folder->Lock().ok());
    }
    EXPECT_EQ(Described(folder->Rename(kHost, "taken")),
              locked ? "rename taken on taken" : "rename denied on VXK_TEMP.TXT");
    EXPECT_EQ(Described(folder->Rename(kHost, kTransit)),
              locked ? "ok" : "rename denied on VXK_TEMP.TXT");
    Opened work = folder->CreateNew(kWork);
    ASSERT_TRUE(work.status.ok()) << Described(work.status);
    ASSERT_TRUE(work.file.Write("result", 6));
    Opened second = folder->CreateNew("VXK_TEMP.$$2");
    ASSERT_TRUE(second.status.ok()) << Described(second.status);
    EXPECT_EQ(Described(folder->Deliver(second.file, "taken")),
              locked ? "deliver taken on taken" : "deliver denied on taken");
    EXPECT_EQ(Described(folder->Deliver(work.file, "vxk_temp.txt")),
              locked ? "ok" : "deliver denied on vxk_temp.txt");
    folder->Unlock();
    EXPECT_EQ(dir.Files(), locked ? (Files{{kTransit, "input"},
                                           {"VXK_TEMP.$$2", ""},
                                           {"taken", "another file"},
                                           {"vxk_temp.txt", "result"}})
                                  : (Files{{kHost, "input"},
                                           {kWork, "result"},
                                           {"VXK_TEMP.$$2", ""},
                                           {"taken", "another file"}}));
  }
}

// A run looks at its folder once: the look lists it in one pass, and no
// other operation lists it at all, the quick look neither (a folder of
// 10 000 unrelated files made every listing cost a run as much again).
TEST(PosixFolderSweep, OnlyTheLookListsTheFolderAndOnlyOnce) {
  for (const SweptOp& op : SweptOps()) {
    const std::map<std::string, int> counts = RunOnce(op, RealPosixCalls(), "", 0);
    const int listings = counts.count("opendir") ? counts.at("opendir") : 0;
    EXPECT_EQ(listings, std::string(op.what) == "LookUp" ? 1 : 0) << op.what;
  }
}

// The path for messages stays a path when getcwd fails.
TEST(PosixFolderSweep, APathThatCannotBeReadIsTheCurrentFolder) {
  auto sweep = std::make_shared<Sweep>();
  sweep->entry = "getcwd";
  sweep->at = 1;
  sweep->armed = true;
  EXPECT_EQ(NewPosixFolder(SweptCalls(RealPosixCalls(), sweep))->Path(), ".");
}

class PosixFolderRaces : public testing::Test {
 protected:
  // Writes the work file through a folder on `calls` and delivers it to
  // the free name of the host's file.
  DiskStatus WriteAndDeliver(const PosixCalls& calls) {
    const auto folder = NewPosixFolder(calls);
    Opened work = folder->CreateNew(kWork);
    EXPECT_TRUE(work.status.ok()) << Described(work.status);
    EXPECT_TRUE(work.file.Write("result", 6));
    return folder->Deliver(work.file, kHost);
  }

  ScratchDir dir_;
  WorkingDirectory enter_{dir_.path()};
};

// Another process moves the run's work file away and puts a link in its
// place (to the very file moved) at a moment of the delivery: the delivery
// ends in kChanged, with the link under the work name and nothing under the
// target.
void SwapALinkInAtTheWorkName() {
  ASSERT_EQ(::rename(kWork, "moved-away"), 0);
  ASSERT_EQ(symlink("moved-away", kWork), 0);
}

const Files kSwappedAndKept = {{kWork, "<link to moved-away>"}, {"moved-away", "result"}};

// Calls that link no open file by its descriptor (no /proc, an older
// kernel): the delivery goes by the work file's name.
PosixCalls ByName(PosixCalls calls) {
  calls.linkat = [](int, const char*, int, const char*, int) {
    errno = ENOENT;
    return -1;
  };
  calls.lstat = [real = calls.lstat](const char* path, struct stat* st) {
    if (std::string(path).rfind("/proc/", 0) == 0) {
      errno = ENOENT;
      return -1;
    }
    return real(path, st);
  };
  return calls;
}

// The run's file removed from the work name, a link to another file in its
// place: no name reaches the run's file.
void SwapALinkInForTheWorkFile() {
  ASSERT_EQ(::unlink(kWork), 0);
  ASSERT_EQ(symlink("foreign", kWork), 0);
}

// Where the system links the open file itself, a link swapped in under the
// work name at the last moment never reaches the target: with the work file
// moved away, the run's own file is delivered from where it stands; with it
// removed, the delivery fails with kChanged. Where the delivery goes by
// name, the moments are before the check of the work name, and between the
// check and the move (which only the check of the target after the move can
// see), on a file system with RENAME_NOREPLACE and on one that links and
// unlinks. Swapped in before the check, the link is never moved; swapped in
// after it, it is moved, and the check after the move says so: the run
// keeps its input, and what stands under the target is left there, since
// another run may already have claimed it as the host's file.
TEST_F(PosixFolderRaces, ALinkSwappedInUnderTheWorkNameNeverCountsAsDelivered) {
  const Files moved = {{kHost, "<link to moved-away>"}, {"moved-away", "result"}};
  const Files linked = {
      {kHost, "<link to moved-away>"}, {kWork, "<link to moved-away>"}, {"moved-away", "result"}};
  const Files own_delivered = {
      {kHost, "result"}, {kWork, "<link to moved-away>"}, {"moved-away", "result"}};
  const Files removed = {{kWork, "<link to foreign>"}};
  const char* const changed = "deliver changed on VXK_TEMP.$$$";
  struct Moment {
    const char* what;
    bool by_name;
    bool no_replace_refused;
    const char* entry;  // the call just before which the link is swapped in
    void (*swap)();
    const char* status;
    const Files& after;
  };
  for (const Moment& m : {Moment{"moved away, before the link", false, false, "linkat",
                                 SwapALinkInAtTheWorkName, "ok", own_delivered},
                          Moment{"removed, before the link", false, false, "linkat",
                                 SwapALinkInForTheWorkFile, changed, removed},
                          Moment{"before the check", true, false, "lstat", SwapALinkInAtTheWorkName,
                                 changed, kSwappedAndKept},
                          Moment{"between the check and the move", true, false, "renameat2",
                                 SwapALinkInAtTheWorkName, changed, moved},
                          Moment{"before the check, linking", true, true, "lstat",
                                 SwapALinkInAtTheWorkName, changed, kSwappedAndKept},
                          Moment{"between the check and the link", true, true, "link",
                                 SwapALinkInAtTheWorkName, changed, linked}}) {
    SCOPED_TRACE(m.what);
    ScratchDir dir;
    WorkingDirectory enter(dir.path());
    PosixCalls calls = m.no_replace_refused ? RefusingNoReplace() : RealPosixCalls();
    if (m.by_name) calls = ByName(calls);
    auto swapped = std::make_shared<bool>(false);
    const auto swap_first = [swapped, swap = m.swap](const char* path) {
      if (*swapped || (std::string(path) != kWork && std::string(path).rfind("/proc/", 0) != 0)) {
        return;
      }
      *swapped = true;
      swap();
    };
    if (std::string(m.entry) == "lstat") {
      calls.lstat = [real = calls.lstat, swap_first](const char* path, struct stat* st) {
        swap_first(path);
        return real(path, st);
      };
    } else if (std::string(m.entry) == "renameat2") {
      calls.renameat2 = [real = calls.renameat2, swap_first](const char* from, const char* to,
                                                             unsigned flags) {
        swap_first(from);
        return real(from, to, flags);
      };
    } else if (std::string(m.entry) == "linkat") {
      calls.linkat = [real = calls.linkat, swap_first](int from_dir, const char* from, int to_dir,
                                                       const char* to, int flags) {
        swap_first(from);
        return real(from_dir, from, to_dir, to, flags);
      };
    } else {
      calls.link = [real = calls.link, swap_first](const char* from, const char* to) {
        swap_first(from);
        return real(from, to);
      };
    }
    const auto folder = NewPosixFolder(calls);
    Opened work = folder->CreateNew(kWork);
    ASSERT_TRUE(work.status.ok()) << Described(work.status);
    ASSERT_TRUE(work.file.Write("result", 6));
    EXPECT_EQ(Described(folder->Deliver(work.file, kHost)), m.status);
    EXPECT_TRUE(*swapped);
    EXPECT_EQ(dir.Files(), m.after);
  }
}

// A network or FUSE file system that takes the writes and reports the quota
// only at close: the delivery fails there, and the host's file stays.
TEST_F(PosixFolderRaces, AQuotaReportedAtCloseLeavesTheTargetAsItWas) {
  PosixCalls calls = RealPosixCalls();
  calls.close = [real = calls.close](int fd) {
    struct stat st;
    const bool work = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 6;
    const int closed = real(fd);
    if (!work) return closed;
    errno = EDQUOT;
    return -1;
  };
  EXPECT_EQ(Described(WriteAndDeliver(calls)), "close failed on VXK_TEMP.$$$");
  EXPECT_EQ(dir_.Files(), (Files{{kWork, "result"}})) << "no name changed";
}

// The check after the move, on what the folder lets it see of the target.
// A look that fails, or bytes that cannot be read where the folder numbers
// names and not files, leave the result moved but unchecked; the same bytes
// there are this file, other bytes another entry. The result stands under
// the target in every case, and the work name goes unless the check saw
// another entry there.
TEST_F(PosixFolderRaces, TheCheckAfterTheMoveSaysWhatItCouldSee) {
  struct Case {
    const char* what;
    bool look_fails;     // lstat of the target fails with EIO
    bool numbers_names;  // the target shows another inode number than the file
    bool reads_fail;     // every read fails with EIO
    bool other_bytes;    // the target's bytes are not the file's
    const char* status;
  };
  const Case cases[] = {
      {"a look that fails", true, false, false, false, "deliver unchecked on VXK_TEMP.TXT"},
      {"names numbered, the same bytes", false, true, false, false, "ok"},
      {"names numbered, the bytes unread", false, true, true, false,
       "deliver unchecked on VXK_TEMP.TXT"},
      {"names numbered, other bytes", false, true, false, true, "deliver changed on VXK_TEMP.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : dir_.Files()) ASSERT_EQ(::unlink(name.c_str()), 0);
    auto moved = std::make_shared<bool>(false);
    PosixCalls calls = RealPosixCalls();
    calls.linkat = [real = calls.linkat, moved, c](int from_dir, const char* from, int to_dir,
                                                   const char* to, int flags) {
      const int linked = real(from_dir, from, to_dir, to, flags);
      *moved = linked == 0;
      if (*moved && c.other_bytes) {
        ::unlink(to);
        const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
        EXPECT_EQ(::write(fd, "RESULT", 6), 6);
        ::close(fd);
      }
      return linked;
    };
    calls.lstat = [real = calls.lstat, moved, c](const char* path, struct stat* st) {
      if (!*moved || std::string(path) != kHost) return real(path, st);
      if (c.look_fails) {
        errno = EIO;
        return -1;
      }
      const int looked = real(path, st);
      if (looked == 0 && c.numbers_names) st->st_ino += 1000;
      return looked;
    };
    calls.read = [real = calls.read, moved, c](int fd, void* buf, size_t n) -> ssize_t {
      if (!*moved || !c.reads_fail) return real(fd, buf, n);
      errno = EIO;
      return -1;
    };
    EXPECT_EQ(Described(WriteAndDeliver(calls)), c.status);
    const Files files = dir_.Files();
    EXPECT_EQ(files.at(kHost), c.other_bytes ? "RESULT" : "result");
    EXPECT_EQ(files.count(kWork), c.other_bytes ? 1u : 0u) << "the work name";
  }
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// The folder's lock as the system answers: the lock file's create and
// open, and the lock of its byte. Which status the run gets, and whether the
// lock file stays (only where another run may hold it, or it is not the
// run's to remove).
TEST(PosixFolderLock, TellsAnotherRunFromNoLocksAndFromALockFileItMayNotUse) {
  struct Case {
    const char* what;
    const char* before;  // "": no lock file; "file", "link", "hard link" or "directory"
    int create_error;    // of the create of the lock file, 0: the system's answer
    int open_error;      // of the open of one that stands, 0: the system's answer
    int lock_error;      // of fcntl(F_SETLK), 0: the system's answer
    const char* want;
    bool file_stays;
  };
  const Case cases[] = {
      {"a free folder", "", 0, 0, 0, "ok", true},
      {"a lock file a killed run left", "file", 0, 0, 0, "ok", true},
      {"another run's lock (EAGAIN)", "", 0, 0, EAGAIN, "lock locked-by-run on F", true},
      {"another run's lock (EACCES)", "file", 0, 0, EACCES, "lock locked-by-run on F", true},
      {"no locks on the file system (ENOLCK)", "", 0, 0, ENOLCK, "lock unsupported on F", false},
      {"no locks (EOPNOTSUPP)", "", 0, 0, EOPNOTSUPP, "lock unsupported on F", false},
      {"no locks (ENOSYS)", "", 0, 0, ENOSYS, "lock unsupported on F", false},
      {"no locks, a lock file left", "file", 0, 0, ENOLCK, "lock unsupported on F", true},
      {"a lock that fails (EIO)", "", 0, 0, EIO, "lock no-lock on F", false},
      {"a folder where no file may be made", "", EACCES, 0, 0, "lock unsupported on F", false},
      {"a read-only file system", "", EROFS, 0, 0, "lock unsupported on F", false},
      {"a lock file left on a read-only file system", "file", 0, EROFS, 0, "lock unsupported on F",
       true},
      {"another user's lock file", "file", 0, EACCES, 0, "lock no-lock on F", true},
      {"a link under the lock file's name", "link", 0, 0, 0, "lock no-lock on F", true},
      {"a second name of the exchange file under the lock file's name", "hard link", 0, 0, 0,
       "lock no-lock on F", true},
      {"a directory under the lock file's name", "directory", 0, 0, 0, "lock no-lock on F", true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WorkingDirectory enter(dir.path());
    const std::string before = c.before;
    if (before == "file") dir.Write(kLockName, "");
    if (before == "link") {
      ASSERT_EQ(symlink("elsewhere", kLockName), 0);
    }
    if (before == "hard link") {
      dir.Write("vxk_temp.txt", "input");
      ASSERT_EQ(link("vxk_temp.txt", kLockName), 0);
    }
    if (before == "directory") dir.MakeDirectory(kLockName);
    PosixCalls calls = RealPosixCalls();
    calls.open = [real = calls.open, c](const char* path, int flags, mode_t mode) {
      const int error = (flags & O_CREAT) ? c.create_error : c.open_error;
      if (error == 0 || std::string(path) != kLockName) return real(path, flags, mode);
      errno = error;
      return -1;
    };
    calls.fcntl = [real = calls.fcntl, error = c.lock_error](int fd, int command,
                                                             struct flock* lock) {
      if (error == 0) return real(fd, command, lock);
      errno = error;
      return -1;
    };
    calls.getcwd = [](char* buf, size_t size) { return size > 1 ? strcpy(buf, "F") : nullptr; };
    const auto folder = NewPosixFolder(calls);
    EXPECT_EQ(Described(folder->Lock()), c.want) << c.what;
    struct stat st;
    EXPECT_EQ(lstat(kLockName, &st) == 0, c.file_stays) << c.what << ", while locked";
    if (std::string(c.want) == "ok") {
      EXPECT_TRUE(LockFileHeld(dir.path())) << c.what << ": the file under the name is locked";
    }
    folder->Unlock();
    const bool stays = c.file_stays && std::string(c.want) != "ok";
    EXPECT_EQ(lstat(kLockName, &st) == 0, stays) << c.what << ", after Unlock";
    if (before == "hard link") {
      EXPECT_EQ(dir.Files(), (Files{{kLockName, "input"}, {"vxk_temp.txt", "input"}})) << c.what;
    }
  }
}

// A holder removes the lock file just after this run opened it and before
// this run locks its byte: the run locks a file that no longer has a name,
// sees that, and starts again on the file under the name now.
TEST(PosixFolderLock, ALockOnAFileItsHolderRemovedIsTakenAgainOnTheFileUnderTheName) {
  ScratchDir dir;
  WorkingDirectory enter(dir.path());
  int opens = 0;
  int locks = 0;
  PosixCalls calls = RealPosixCalls();
  calls.open = [real = calls.open, &opens](const char* path, int flags, mode_t mode) {
    if (std::string(path) == kLockName) ++opens;
    return real(path, flags, mode);
  };
  calls.fcntl = [real = calls.fcntl, &locks](int fd, int command, struct flock* lock) {
    if (command == kRecordLockCommand && ++locks == 1) unlink(kLockName);  // the holder lets go
    return real(fd, command, lock);
  };
  const auto folder = NewPosixFolder(calls);
  EXPECT_TRUE(folder->Lock().ok());
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(locks, 2);
  EXPECT_TRUE(LockFileHeld(dir.path())) << "the lock is on the file under the name";
  folder->Unlock();
  EXPECT_EQ(dir.Files(), Files{});
}

// A file that something other than a run put under the lock file's name
// while the run held the lock is not the run's to remove.
TEST(PosixFolderLock, UnlockRemovesOnlyItsOwnLockFile) {
  ScratchDir dir;
  WorkingDirectory enter(dir.path());
  const auto folder = NewPosixFolder(RealPosixCalls());
  ASSERT_TRUE(folder->Lock().ok());
  ASSERT_EQ(rename(kLockName, "moved"), 0);
  dir.Write(kLockName, "another file");
  folder->Unlock();
  EXPECT_EQ(dir.Files(), (Files{{kLockName, "another file"}, {"moved", ""}}));
}

// Runs as other processes: one that holds the lock keeps this one out of its
// folder and no other, and one killed while it holds it leaves a lock file
// that does not stop the next run.
TEST(PosixFolderLock, AnotherProcessKeepsOnlyItsOwnFolderAndAKilledOneNoneAtAll) {
  ScratchDir first;
  ScratchDir second;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    if (chdir(first.path().c_str()) != 0) _exit(1);
    const auto folder = NewPosixFolder(RealPosixCalls());
    const char said = folder->Lock().ok() ? 'y' : 'n';
    if (write(ready[1], &said, 1) != 1) _exit(1);
    pause();  // until killed, still holding the lock
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  close(ready[1]);
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  close(ready[0]);
  EXPECT_EQ(said, 'y');
  {
    WorkingDirectory enter(first.path());
    const auto folder = NewPosixFolder(RealPosixCalls());
    EXPECT_EQ(folder->Lock().cause, DiskCause::kLockedByRun) << "the holder's folder";
  }
  {
    WorkingDirectory enter(second.path());
    const auto folder = NewPosixFolder(RealPosixCalls());
    EXPECT_TRUE(folder->Lock().ok()) << "another folder locks by itself";
    folder->Unlock();
    EXPECT_EQ(second.Files(), Files{});
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(first.Files(), (Files{{kLockName, ""}})) << "the killed run's lock file";
  WorkingDirectory enter(first.path());
  const auto folder = NewPosixFolder(RealPosixCalls());
  EXPECT_TRUE(folder->Lock().ok()) << "after the holder was killed";
  folder->Unlock();
  EXPECT_EQ(first.Files(), Files{});
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

TEST(PosixFolderOnFuse, AnErrorReportedAtCloseFailsTheDeliveryAndKeepsTheTarget) {
  QuirkyMount mount("--error-at-close=" + std::to_string(EDQUOT));
  SB_NEED_MOUNT(mount);
  WorkingDirectory enter(mount.path());
  const auto folder = NewPosixFolder(RealPosixCalls());
  Opened work = folder->CreateNew(kWork);
  ASSERT_TRUE(work.status.ok()) << Described(work.status);
  ASSERT_TRUE(work.file.Write("result", 6));
  EXPECT_EQ(Described(folder->Deliver(work.file, kHost)), "close failed on VXK_TEMP.$$$");
  EXPECT_EQ(mount.Backed(), (Files{{kWork, "result"}})) << "no name changed";
}

TEST(PosixFolderOnFuse, AFolderThatIgnoresCaseIsToldAndTakesTheCaseOnlyRenames) {
  QuirkyMount mount("--ignore-case");
  SB_NEED_MOUNT(mount);
  mount.Put("vxk_temp.txt", "input");
  WorkingDirectory enter(mount.path());
  const auto folder = NewPosixFolder(RealPosixCalls());
  const FolderLook look = folder->LookUp({kHost, kWork});
  EXPECT_TRUE(look.status.ok()) << Described(look.status);
  EXPECT_FALSE(look.tells_case_apart);
  ASSERT_EQ(look.entries.size(), 1u);
  EXPECT_EQ(look.entries[0].name, "vxk_temp.txt");

  EXPECT_EQ(Described(folder->Rename("vxk_temp.txt", kHost)), "ok");
  EXPECT_EQ(mount.Backed(), (Files{{kHost, "input"}}));
  Opened work = folder->CreateNew(kWork);
  ASSERT_TRUE(work.status.ok()) << Described(work.status);
  ASSERT_TRUE(work.file.Write("result", 6));
  EXPECT_EQ(Described(folder->Deliver(work.file, "vxk_temp.txt")), "deliver taken on vxk_temp.txt")
      << "another spelling of the host's file is taken";
  EXPECT_EQ(Described(folder->Rename(kHost, "vxk_temp.txt")), "ok");
  EXPECT_EQ(mount.Backed(), (Files{{"vxk_temp.txt", "input"}, {kWork, "result"}}));
}

}  // namespace
}  // namespace sb

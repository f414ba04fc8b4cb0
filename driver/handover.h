// The hand-over of the exchange file between the host and one run, as one
// object that owns its files, in the manner of a lock file: it claims the
// host's file, counts and reads it, creates the work file and owns it (the
// stages only write to its sink), and ends by delivering the result or
// keeping it, giving the host's file back in every other case. Nobody else
// opens, closes or renames a file of the hand-over. How it ended is one
// HandoverOutcome and one HostFile (driver/report.h turns them into the exit
// status and the lines on standard error).
//
//   "vxk_temp.txt" ──Claim──▶ "VXK_x2x2.$$" ──▶ "VXK_x2x2.$$$"   (the claim name)
//    (any spelling            renames that never replace; the input stays
//     the look found)         under the claim name while the run works
//        │ refused: the folder in use, no lock, no file, not a regular
//        │ file, read-only, taken away, both transit names taken
//        ▼
//   untouched                 Count, CreateWork, Rescan: the input read twice
//                             through one open file; the stages write the
//                             work file through sink()
//                    ┌─────────────── Finish ───────────────┐
//                    │ kDeliver                             │ kKeep or a failure
//                    ▼                                      ▼
//   "VXK_TEMP.$$$" moves to the home name,     the claim name goes back to
//   which is free; then the input under the    the home name: given back,
//   claim name goes (kDelivered)               or stranded under the claim
//                                              name when that rename fails
//
// The home name is the host's spelling where letter cases count, and
// "VXK_TEMP.TXT" where they do not (the host finds it as its own there).
// Where the folder keeps spellings apart yet finds a name in any spelling
// once its own is gone (Windows programs on a Linux folder under Wine), the
// tool's own old "VXK_TEMP.TXT" beside the host's file would take the host's
// spelling from the result and from the give-back alike: before the claim
// it moves to "VXK_TEMP.OLD" (or the next free name of that form), never
// replacing, and the run says so.
//
// The calling sequence:
//
//   Handover handover(folder);
//   handover.Claim()              the host's file under the claim name, open
//   handover.Count(most)          its lines counted, at most `most`: lines()
//   handover.CreateWork()         the work file created: the stages write sink()
//   handover.Rescan()             the input read again from its start: input()
//   handover.Finish(ending, n)    the result delivered or kept, or the file
//                                 given back
//
// A step that returns false has ended the hand-over: end() says how, the
// host's file is given back, and the run goes on to its report only. A file
// over the line limit ends between CreateWork and Rescan, with
// Finish(Ending::kOverLimit, 0). Whatever is left to do when the object
// goes, at any point of the sequence, the destructor does: it gives the
// host's file back and releases the folder. A call out of this order is a
// fault of the caller, and aborts the program with a line that names it.
//
// A run asked to stop (driver/stop_request.h) calls Stop() at the next step
// boundary, at any point of the sequence: the hand-over ends there, the
// host's file untouched before the claim or given back after it; a stop
// that came during Finish is only recorded, the delivery it had begun
// finished. The run then ends as a stopped one (status 1, or -1 when it
// touched nothing). A kill that no process can catch (SIGKILL, the end of a
// task, a machine going down) stops the run where it stands: the next run
// names what it left under a transit name.
//
// Why a second run can never lose the input or make a false success, even
// where the folder has no lock that both runs see (a file system without
// locks, another machine): every step is one of the folder's atomic
// operations, and none of them replaces or removes a file of another run.
// - Claim. The rename of the host's file to a transit name never replaces,
//   so of two runs that look at one host's file only one moves it; the other
//   finds it gone (kTakenAway) and touches nothing. While the input stands
//   under a transit name no run sees a host's file, so at most one run holds
//   a claim on it, and a run never takes a transit name's file for its own:
//   it names it to the user at whatever end it comes to (a run stopped in
//   the middle leaves it so), and never as an interrupted run's for certain
//   even while it holds the lock: a run that the lock does not reach (on
//   another machine of a share whose locks each machine keeps for itself)
//   may be at work on it.
// - The work file. A run creates, writes and delivers "VXK_TEMP.$$$" only
//   while it holds its claim, and the host's name comes back (by the
//   delivery or the give-back) only after the run's last use of it. So a
//   work file that a run finds once it holds its own claim belongs to no
//   live run: it is an earlier run's, and is removed if it is still the
//   entry the look saw, and never when it is the input itself (a host's
//   file that is a link or a second name of it is refused, from the
//   identities of the look before the claim, and again once it is open).
// - Delivery. The work file reaches the home name only when that name is
//   free and only as the run's own file: on Linux the open file itself is
//   linked there, whatever stands under the work name; elsewhere it moves
//   by name and is checked. A name taken meanwhile, or no name of the run's
//   file left, fails the delivery and the input goes back. The input under
//   the claim name is removed only after that, only while it is the file
//   the run read, and only when the folder could check what the move left
//   under the home name (kUnchecked: the input stays, and the line says so);
//   a claim name that another program emptied meanwhile is named by no line.
// - Give-back. The claim name goes back to the home name by a rename that
//   never replaces; when it fails the input stays under the claim name and
//   the run says so.
// - The input read twice. The count and the scan read one open file, and
//   the scan ends with a check that the file did not change since the
//   count: a host that is still writing it gets status 1, not a result of
//   part of its file. The check is that of every ending that follows a scan
//   (a test level's too): the same identity, size and time of change, and
//   no more lines read than counted, which a rewrite of the same size
//   within one tick of a coarse clock (FAT, SMB) shows. The input is looked
//   at once more just before its removal; changed since the count, it stays
//   whole under the claim name beside the result (kChangedAfterRead). What
//   no look can catch: on POSIX a writer that holds the file open may write
//   after the removal, into a file no name reaches any more; on Windows the
//   host's handle, open without FILE_SHARE_DELETE, refuses the claim's
//   rename itself, and the run waits it out or says the file is in use.
// The folder's lock, where the system has one, only tells the second run
// why it is kept out; the steps above do not depend on it, except where the
// file system offers no move that never replaces (below).
//
// The primitives those steps rest on, and what each platform gives (m:
// measured on this project's machines, d: as the systems document it):
//   rename that never replaces (the claim, its second step, the give-back,
//   the delivery by name): Linux renameat2(RENAME_NOREPLACE), one atomic
//     step (m); NFS and FUSE on the high-level libfuse API refuse the flag:
//     link(2) under the new name, then unlink(2) of the old, each atomic
//     and neither replacing (m); fusefat and exfat-fuse have neither flag
//     nor hard links: a check that the name is free, then rename(2), which
//     replaces, so only while the folder's lock is held (m); NTFS and SMB:
//     a rename through a handle with ReplaceIfExists FALSE, atomic in the
//     file system or the server (d); Wine: a check and then rename(2) in
//     its server (m), see the limit below.
//   exclusive create (the work file, the lock file): O_CREAT|O_EXCL (Linux
//     m, NFSv3 and later d); CREATE_NEW (NTFS, SMB d; Wine, onto the Unix
//     file's O_EXCL, m).
//   link of the open file itself (the delivery on Linux): linkat of
//     /proc/self/fd/N (m), or AT_EMPTY_PATH from Linux 6.10 (m); a FUSE
//     server on the high-level API links by the path it knows (m); Windows
//     has none, and renames through the work file's own handle, which it
//     shares with no program that could move the file (NTFS, SMB d; Wine
//     keeps share modes among Windows programs only, m).
//   identity (the checks of the look, the delivery, the removal): device
//     and inode (Linux m; per name, not per file, on FUSE without use_ino:
//     the delivery then compares the bytes, read through a read-only open
//     of the file itself, as a pass-through may open a file it creates for
//     writing only, m); volume and file ID (NTFS,
//     SMB d; Wine, the Unix device and inode, m).
//   the check and the removal of one entry (RemoveIfIs): POSIX lstat(2) and
//     then unlink(2), two steps that a swap between them could fall into
//     (d); Windows opens the entry, compares it on the handle and removes
//     through it (d; m under Wine).
//   the folder's lock: a record lock of the open lock file (Linux
//     F_OFD_SETLK m, NFS through its lock manager d, a local FUSE mount in
//     the kernel m); LockFileEx (NTFS, and SMB for every session and
//     machine, d; Wine, onto the Unix record lock of the same byte, m). Its
//     file's name goes before the byte (disk.h, step 4): unlink(2) at once
//     on POSIX (m); no Windows removal takes a name before a close (NTFS
//     with POSIX semantics takes it when the deleting handle closes, d;
//     Wine refuses POSIX semantics with error 87 and takes it with the last
//     handle, m), so the file moves to a name of the run's own first (a
//     native racer against a Wine run's release held the lock with it in
//     0 of 200 tries, and without it in 197, m).
// The limits, where they apply:
// - Wine's rename that never replaces is a stat(2) and then a rename(2)
//   in its server: between two Wine servers (two prefixes, two sessions on
//   a share), or Wine and a native run, a rename onto the same name in that
//   gap is replaced, and both report success (m, with a delay injected
//   into the server). Runs of the tool rename onto one name in turn only,
//   since one host's file is claimed by one run at a time, and the
//   folder's lock keeps every run that sees it out of the folder besides;
//   so the gap is open only to runs that see no lock (a share mounted
//   without locks, reached from Wine and natively) and to programs that
//   are no run of the tool. The search shows both: a Wine run's claim,
//   beside a run that sees no lock, replaces that run's input under the
//   second transit name once it has delivered (the Wine run then works on
//   the delivered result, so nothing is lost, and the other run finds its
//   claim name empty and names nothing there); and the host's next file,
//   written from another prefix or natively between the delivery's check
//   and its rename, is replaced by the result and lost. A host in the
//   run's own prefix asks the same server, which serves one request at a
//   time.
// - Windows' lock file: the move to a name of the run's own tries four such
//   names; where all four are taken (files that runs with the same process
//   id left when killed between the move and the removal, as runs in two
//   Wine prefixes may have), the name goes at the close, after the unlock,
//   and a native run may lock the file in between, as before the move. The
//   close removes the file by the path its handle knows, the run's own
//   name, which holds no other run's lock file: a run moves its file there
//   only after the check that the name is free, and only while it holds the
//   lock, which one run at a time does (the search, with every Wine run of
//   one process id, shows no run removing a file that another holds).
// - fusefat and exfat-fuse: the moves into a name checked free rest on the
//   folder's lock, which is the machine's own there; a run without it is
//   refused at its claim, as before. The lock does not keep the host out:
//   its next file, written under the home name between a delivery's check
//   and its rename(2), is replaced by the result and lost (the search shows
//   it; posix_entry.h takes the host to wait for the run it started).
// - FUSE without use_ino: a file swapped in behind the server (on the
//   remote machine of sshfs) is what the server links; the byte check
//   fails the delivery then, and the input is kept.
//
// The interleaving search (tests/handover/search_test.cc) runs two runs in
// every order of their calls (and three, a run killed after any call, the
// host writing its next file, on the primitives above as
// tests/support/platform_folder.h models them) and holds each order to
// three rules, by these names:
// - nothing is lost: when both runs have ended, the input or a result of
//   the whole input stands under some name, and so does every file that is
//   not the hand-over's own;
// - no status 0 without this run's result under the host's name;
// - what a line says is true: a failing run names where the input is,
//   unless it stands where the host put it, and what each of its lines says
//   holds when the run ends.
// The limits above are the breaks it shows, each listed in its KnownLimits,
// and no other. After a change to a step, search deeper than the stage does:
// SHADOWBOX_PREEMPTIONS=3 build/default/handover_search.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "disk/file_names.h"
#include "disk/text_file.h"

namespace sb {

// How the hand-over ended; each value is one situation the user is told
// about, and driver/report.h gives each its exit status and its lines.
enum class HandoverOutcome {
  kUnderWay,                     // claimed; the run has not ended yet
  kDelivered,                    // the home name holds the result
  kDeliveredUnderTakenOverName,  // so, where only "VXK_TEMP.TXT" held the file
  kDeliveredInputLeft,           // the result delivered, the input left under the claim name
  kDeliveredUnchecked,           // the result moved, but not checked there: the input kept
  kKeptForInspection,            // a test level: the input kept, the result in the work file
  kInterruptedAtStart,           // asked to stop before the claim: nothing touched
  kFolderInUse,                  // refused: another run holds the folder's lock
  kNoFolderLock,                 // refused: the folder's lock cannot be taken
  kFolderUnreadable,             // refused: the folder cannot be looked at
  kNoExchangeFile,               // refused: no host's file in the folder
  kLeftByInterruptedRun,         // refused: no host's file, but a transit name holds one
  kNotARegularFile,              // refused: a directory, a FIFO or a device
  kReadOnly,                     // refused: the host's file is marked read-only
  kTakenAway,                    // refused: another program moved the host's file first
  kTransitNamesTaken,            // refused: both transit names hold files
  kNotTakenOver,                 // the host's file cannot be renamed
  kLeadsToOwnFile,               // the host's file is a link to a file of the tool's own
  kCannotOpenInput,              // the claimed file cannot be opened
  kStaleWorkReadOnly,            // an earlier run's work file is read-only
  kStaleWorkNotRemoved,          // an earlier run's work file cannot be removed
  kCannotCreateWork,             // the work file cannot be created
  kOverLimit,                    // more lines than the limit
  kReadFailed,                   // the exchange file could not be read to its end
  kChangedWhileRead,             // the exchange file changed between the count and the scan
  kChangedAfterRead,             // the result delivered; the input changed since, and kept
  kWriteFailed,                  // not every record reached the work file
  kWorkFileReplaced,             // another entry stood under the work file's name
  kHomeNameTaken,                // another entry took the home name while the run worked
  kNotDelivered,                 // the work file could not be moved to the home name
  kInterrupted,                  // asked to stop once claimed: the host's file given back
  kCount                         // not an outcome: how many there are
};

// Where the host's file is now.
struct HostFile {
  enum class Place {
    kUntouched,  // never moved: the run stopped before its claim
    kTakenOver,  // under the claim name, while the run works
    kGivenBack,  // back under the home name, with its input
    kReplaced,   // the result stands under the home name
    kStranded,   // the give-back failed: the input stands under `name`
  };
  Place place = Place::kUntouched;
  std::string name = kHostExchangeName;  // the name it stands under
};

// All that the report reads of a hand-over that has ended.
struct HandoverEnd {
  HandoverOutcome outcome = HandoverOutcome::kUnderWay;
  HostFile host;
  // The failure of the disk behind the outcome; ok when there was none.
  DiskStatus failure;
  // The transit name that holds the file of an interrupted run, if any.
  std::string interrupted;
  // Every transit name under which the look found a file, which this run
  // did not claim: what a run stopped in the middle left, or another run's.
  std::vector<std::string> left_in_transit;
  // The claim name the input stood under, if the run claimed it.
  std::string claim;
  // The name the host's file ends under: the host's spelling where letter
  // cases count, "VXK_TEMP.TXT" where they do not.
  std::string home = kHostExchangeName;
  // The folder's path, for messages.
  std::string folder;
  // The name that the tool's own old "VXK_TEMP.TXT" was moved to before the
  // claim (see Handover::SetOldExchangeAside); empty when none was.
  std::string set_aside;
  // True when the run held the folder's lock, which keeps every other run
  // out; false on a file system without locks.
  bool locked = false;
  // True when the run was asked to stop and ended its hand-over first.
  bool stopped = false;
};

// How the run asks the hand-over to end.
enum class Ending {
  kDeliver,     // a completed run at test level 0
  kKeep,        // a completed run at a test level
  kOverLimit,   // the file was refused for its length
  kReadFailed,  // the scan could not read the file to its end
};

class Handover {
 public:
  explicit Handover(Folder& folder);
  // Closes what is still open (a work file stays as written), gives the
  // host's file back if that is still to do, and releases the folder.
  ~Handover();
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;

  // Takes the folder's lock where it has one, looks at the folder once,
  // claims the host's file and opens it. False when refused.
  bool Claim();
  // Counts the exchange file's lines, at most `most`. False when it cannot
  // be read.
  bool Count(unsigned most);
  // Creates the work file, removing one left by an earlier run first; the
  // stages then write to sink(). False when it cannot be created.
  bool CreateWork();
  // Reads the exchange file again from its start, through input(). False
  // when it cannot.
  bool Rescan();
  // Ends the hand-over as asked, after a scan that read `pieces` pieces;
  // end() then tells how.
  void Finish(Ending ending, size_t pieces);
  // The run was asked to stop: ends the hand-over at once, at any point of
  // the sequence, the work file closed (it stays as written) and the host's
  // file given back, or never touched before the claim. After Finish it
  // only records the stop, which came as the hand-over ended.
  void Stop();

  unsigned lines() const { return lines_; }
  // The work file's writer, from CreateWork until Finish.
  TextWriter& sink();
  // The exchange file's reader for the scan, from Rescan until Finish.
  LineReader& input();
  const HandoverEnd& end() const { return end_; }

 private:
  // Where the calling sequence stands: the last step that succeeded, or
  // the end.
  enum class Stage { kNew, kClaimed, kCounted, kWorking, kScanning, kEnded };
  // Aborts the program, naming `call`, unless the sequence stands at
  // `stage` (or at `or_stage`).
  void Expect(const char* call, Stage stage) const { Expect(call, stage, stage); }
  void Expect(const char* call, Stage stage, Stage or_stage) const;

  // Ends the hand-over with `outcome` after `failure`, gives the host's
  // file back, and returns false.
  bool Fail(HandoverOutcome outcome, const DiskStatus& failure);
  // Renames the host's file `found` to the first free transit name.
  bool TakeToTransitName(const std::string& found, bool second_free);
  // Moves the tool's own "VXK_TEMP.TXT" of `spellings` to a free name of its
  // own where the look shows that it would keep the host's spelling from
  // being made again; see the definition.
  void SetOldExchangeAside(const FolderLook& look, const std::vector<FolderEntry>& spellings);
  bool OpenInput();
  // The tool's own name under which the input stands too (the host's file
  // a link to it, or a second name of it); empty when there is none.
  std::string OwnFileOfTheInput();
  // True when the scan read no more pieces than were counted and the input
  // is `now` what it was at the count.
  bool UnchangedSinceCount(size_t pieces, const FileState& now) const;
  // Hands the work file's last bytes to it and closes it; not ok when not
  // every record got through.
  DiskStatus CloseWork();
  HandoverOutcome Deliver();
  // Closes the input and gives the claim name back to the home name, where
  // that is still to do.
  void LetGo();
  // Gives the claim name back to the home name; the input is stranded
  // under the claim name when that fails.
  void GiveBack();

  Folder& folder_;
  Stage stage_ = Stage::kNew;
  HandoverEnd end_;
  bool tells_case_apart_ = true;
  // What the look saw under the tool's own names: the files the input must
  // not be, and an earlier run's work file.
  std::vector<FolderEntry> own_entries_;
  // The other spellings of the host's name, where letter cases count: the
  // tool's own upper-case name among them is never the input either.
  std::vector<FolderEntry> other_spellings_;
  FolderEntry stale_work_;
  unsigned lines_ = 0;
  FileState counted_;
  File input_;
  // The one reader of the exchange file, for the count and then the scan.
  std::unique_ptr<LineReader> reader_;
  File work_;
  std::unique_ptr<TextWriter> sink_;
};

}  // namespace sb

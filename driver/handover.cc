#include "driver/handover.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "disk/folder_look.h"

namespace sb {
namespace {

// The names a run looks for, in any letter case, in its one look at the
// folder ("VXK_TEMP.TXT" answers to the host's name).
std::vector<std::string> NamesOfTheExchange() {
  return {kHostExchangeName, kTransitName1, kTransitName2, kWorkName};
}

bool IsRegularFile(const FolderEntry& entry) { return entry.kind == EntryKind::kRegularFile; }

// The name among `entries` under which the file `identity` stands too;
// empty when there is none, or the file was one the look could not identify.
std::string SecondNameAmong(const std::vector<FolderEntry>& entries, const FileIdentity& identity) {
  if (identity == FileIdentity{}) return "";
  for (const FolderEntry& entry : entries) {
    if (IsRegularFile(entry) && entry.identity == identity) return entry.name;
  }
  return "";
}

}  // namespace

Handover::Handover(Folder& folder) : folder_(folder) {}

Handover::~Handover() {
  if (work_.is_open()) (void)work_.Close();  // after a failure: what it holds stays for a look
  LetGo();
  if (end_.locked) folder_.Unlock();
}

void Handover::Expect(const char* call, Stage stage, Stage or_stage) const {
  if (stage_ == stage || stage_ == or_stage) return;
  constexpr const char* kWhere[] = {"has claimed nothing yet",      "has claimed the host's file",
                                    "has counted its lines",        "has created the work file",
                                    "reads the input for the scan", "has ended"};
  std::fprintf(stderr,
               "Handover::%s called out of the calling sequence (driver/handover.h): the "
               "hand-over %s\n",
               call, kWhere[static_cast<size_t>(stage_)]);
  std::abort();
}

TextWriter& Handover::sink() {
  Expect("sink()", Stage::kWorking, Stage::kScanning);
  return *sink_;
}

LineReader& Handover::input() {
  Expect("input()", Stage::kScanning);
  return *reader_;
}

bool Handover::Fail(HandoverOutcome outcome, const DiskStatus& failure) {
  stage_ = Stage::kEnded;
  end_.outcome = outcome;
  if (end_.failure.ok()) end_.failure = failure;
  LetGo();
  return false;
}

void Handover::LetGo() {
  if (input_.is_open()) (void)input_.Close();  // read only: its close changes nothing
  if (end_.host.place == HostFile::Place::kTakenOver) GiveBack();
}

bool Handover::Claim() {
  Expect("Claim()", Stage::kNew);
  end_.folder = folder_.Path();
  const DiskStatus locked = folder_.Lock();
  if (locked.cause == DiskCause::kLockedByRun) return Fail(HandoverOutcome::kFolderInUse, locked);
  // A file system without locks cannot keep a second run out; the claim
  // below does not need it to.
  if (!locked.ok() && locked.cause != DiskCause::kUnsupported) {
    return Fail(HandoverOutcome::kNoFolderLock, locked);
  }
  end_.locked = locked.ok();

  const FolderLook look = LookOnce(folder_, NamesOfTheExchange(), kHostExchangeName);
  if (!look.status.ok()) return Fail(HandoverOutcome::kFolderUnreadable, look.status);
  tells_case_apart_ = look.tells_case_apart;
  bool second_free = true;
  for (const char* transit : {kTransitName1, kTransitName2}) {
    for (const FolderEntry& entry : look.Matching(transit)) {
      // Without a lock, an entry that went while the look read the folder
      // is another run's at work, and named all the same.
      const bool named = IsRegularFile(entry) || (!end_.locked && entry.kind == EntryKind::kAbsent);
      if (end_.interrupted.empty() && named) end_.interrupted = entry.name;
      // Only the tool's own spelling: it makes its transit names so, and
      // each face of the tool, whatever its case rule, then names the same.
      if (IsRegularFile(entry) && entry.name == transit) end_.left_in_transit.push_back(entry.name);
      own_entries_.push_back(entry);
      if (transit == kTransitName2) second_free = false;
    }
  }
  for (const FolderEntry& entry : look.Matching(kWorkName)) {
    // Where letter cases count, "vxk_temp.$$$" is another program's file.
    if (tells_case_apart_ && entry.name != kWorkName) continue;
    stale_work_ = entry;
    own_entries_.push_back(entry);
  }
  const std::vector<FolderEntry> spellings = look.Matching(kHostExchangeName);
  if (spellings.empty()) {
    return Fail(end_.interrupted.empty() ? HandoverOutcome::kNoExchangeFile
                                         : HandoverOutcome::kLeftByInterruptedRun,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kMissing, kExchangeName));
  }
  const FolderEntry& found = spellings.front();
  // Where letter cases count, other spellings of the host's name are other
  // files: the tool's own upper-case name among them is never the input.
  for (size_t i = 1; i < spellings.size(); ++i) other_spellings_.push_back(spellings[i]);
  end_.host.name = found.name;
  end_.home = tells_case_apart_ ? found.name : kExchangeName;
  if (found.kind != EntryKind::kRegularFile) {
    // A FIFO or a device would block the tool or feed it endlessly, and a
    // folder holds no records: either is left as it stands, under its name.
    return Fail(HandoverOutcome::kNotARegularFile,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kNotAFile, found.name));
  }
  if (found.read_only) {  // a read-only file asks to be left as it is
    return Fail(HandoverOutcome::kReadOnly,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kDenied, found.name));
  }
  // The identities the look saw tell a host's file that is a second name of
  // a file of the tool's own before anything moves. Where the folder finds
  // a name under any spelling (Wine on a Unix folder), another spelling that
  // is the same file is one too: once the claim moved the host's spelling,
  // that one would answer to it, and the host's name could not come back.
  std::string own = SecondNameAmong(own_entries_, found.identity);
  if (own.empty() && look.finds_any_spelling)
    own = SecondNameAmong(other_spellings_, found.identity);
  if (!own.empty()) {
    return Fail(HandoverOutcome::kLeadsToOwnFile,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kDenied, own));
  }
  SetOldExchangeAside(look, spellings);
  if (!TakeToTransitName(found.name, second_free) || !OpenInput()) return false;
  stage_ = Stage::kClaimed;
  return true;
}

// The claim: the first rename never replaces, so only one run moves the
// host's file, and a transit name already taken is passed over. The second
// rename, to "VXK_x2x2.$$$" where that is free, is the take-over's second
// step; the claim holds under either name.
bool Handover::TakeToTransitName(const std::string& found, bool second_free) {
  DiskStatus renamed = folder_.Rename(found, kTransitName1);
  std::string claim = kTransitName1;
  if (renamed.cause == DiskCause::kTaken) {
    renamed = folder_.Rename(found, kTransitName2);
    claim = kTransitName2;
  }
  if (!renamed.ok()) {
    switch (renamed.cause) {
      case DiskCause::kMissing:
        return Fail(HandoverOutcome::kTakenAway, renamed);
      case DiskCause::kTaken:
        return Fail(HandoverOutcome::kTransitNamesTaken, renamed);
      default:
        return Fail(HandoverOutcome::kNotTakenOver, renamed);
    }
  }
  end_.host = HostFile{HostFile::Place::kTakenOver, claim};
  end_.claim = claim;
  if (claim == kTransitName1 && second_free && folder_.Rename(kTransitName1, kTransitName2).ok()) {
    end_.host.name = kTransitName2;
    end_.claim = kTransitName2;
  }
  return true;
}

// Where the folder finds a name in any spelling once its own is gone (a
// Linux folder under Wine), no program can make the host's spelling again
// while the tool's own "VXK_TEMP.TXT" stands beside it: the delivery and the
// give-back would both be refused, and the host, asking for its file, would
// open the old one. So that file moves first to a free name of the tool's
// own, which never replaces and which no program takes for the host's file;
// the report names both. Where it cannot move, the run goes on as before.
void Handover::SetOldExchangeAside(const FolderLook& look,
                                   const std::vector<FolderEntry>& spellings) {
  if (!look.finds_any_spelling || spellings.front().name == kExchangeName) return;
  const bool old_stands = std::any_of(
      spellings.begin(), spellings.end(),
      [](const FolderEntry& entry) { return entry.name == kExchangeName && IsRegularFile(entry); });
  if (!old_stands) return;
  for (int taken = 0; taken <= 9; ++taken) {
    std::string aside = kSetAsideName;
    if (taken > 0) aside.back() = static_cast<char>('0' + taken);
    const DiskStatus moved = folder_.Rename(kExchangeName, aside);
    if (moved.ok()) {
      end_.set_aside = aside;
      return;
    }
    if (moved.cause != DiskCause::kTaken) return;
  }
}

bool Handover::OpenInput() {
  Opened opened = folder_.OpenForReading(end_.claim);
  if (!opened.status.ok()) return Fail(HandoverOutcome::kCannotOpenInput, opened.status);
  input_ = std::move(opened.file);
  reader_ = std::make_unique<LineReader>(input_);
  if (const std::string own = OwnFileOfTheInput(); !own.empty()) {
    return Fail(HandoverOutcome::kLeadsToOwnFile,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kDenied, own));
  }
  return true;
}

std::string Handover::OwnFileOfTheInput() {
  const FileIdentity input = input_.Identity();
  if (std::string own = SecondNameAmong(own_entries_, input); !own.empty()) return own;
  // Another spelling of the host's name that reached the input: the input
  // is the file under the tool's own name, unless that name was only a link
  // to the host's file, which dangles now that the claim moved it.
  for (const FolderEntry& entry : other_spellings_) {
    if (!IsRegularFile(entry) || entry.identity != input) continue;
    const FolderLook now = folder_.Probe({entry.name});
    const bool still = now.status.ok() && !now.entries.empty() &&
                       now.entries.front().kind == EntryKind::kRegularFile &&
                       now.entries.front().identity == input;
    if (still || !now.status.ok()) return entry.name;
  }
  return "";
}

bool Handover::Count(unsigned most) {
  Expect("Count()", Stage::kClaimed);
  lines_ = static_cast<unsigned>(reader_->CountPieces(most));
  if (reader_->failed()) {
    return Fail(HandoverOutcome::kReadFailed,
                DiskStatus::Failure(DiskOp::kRead, DiskCause::kFailed, kExchangeName));
  }
  const Observed counted = input_.State();
  if (!counted.status.ok()) return Fail(HandoverOutcome::kReadFailed, counted.status);
  counted_ = counted.state;
  stage_ = Stage::kCounted;
  return true;
}

// The claim is held, so a work file in the folder now belongs to no live
// run (see the header): it is removed while it is the entry the look saw.
// One that another entry replaced since (a run that claimed the host's file
// and gave it back in between) is looked at again, once.
bool Handover::CreateWork() {
  Expect("CreateWork()", Stage::kCounted);
  if (stale_work_.kind != EntryKind::kAbsent) {
    DiskStatus removed = folder_.RemoveIfIs(stale_work_.name, stale_work_.identity);
    if (removed.cause == DiskCause::kChanged) {
      const FolderLook now = folder_.Probe({stale_work_.name});
      if (!now.entries.empty()) {
        stale_work_ = now.entries.front();
        removed = folder_.RemoveIfIs(stale_work_.name, stale_work_.identity);
      }
    }
    if (!removed.ok() && removed.cause != DiskCause::kMissing) {
      return Fail(stale_work_.read_only && removed.cause == DiskCause::kDenied
                      ? HandoverOutcome::kStaleWorkReadOnly
                      : HandoverOutcome::kStaleWorkNotRemoved,
                  removed);
    }
  }
  Opened created = folder_.CreateNew(kWorkName);
  if (!created.status.ok()) return Fail(HandoverOutcome::kCannotCreateWork, created.status);
  work_ = std::move(created.file);
  sink_ = std::make_unique<TextWriter>(work_);
  stage_ = Stage::kWorking;
  return true;
}

bool Handover::Rescan() {
  Expect("Rescan()", Stage::kWorking);
  if (const DiskStatus rewound = input_.Rewind(); !rewound.ok()) {
    (void)CloseWork();  // it stays, empty; the read failure is what is said
    return Fail(HandoverOutcome::kReadFailed, rewound);
  }
  reader_->Restart();
  stage_ = Stage::kScanning;
  return true;
}

// The scan read no more than was counted, and the file is still the one
// counted, of the same size and time of change.
bool Handover::UnchangedSinceCount(size_t pieces, const FileState& now) const {
  return pieces <= lines_ && now == counted_;
}

DiskStatus Handover::CloseWork() {
  const bool written = sink_->Finish();
  DiskStatus closed = work_.Close();
  if (!written) return DiskStatus::Failure(DiskOp::kWrite, DiskCause::kFailed, kWorkName);
  return closed;
}

HandoverOutcome Handover::Deliver() {
  if (!sink_->Finish()) {
    end_.failure = DiskStatus::Failure(DiskOp::kWrite, DiskCause::kFailed, kWorkName);
    return HandoverOutcome::kWriteFailed;
  }
  const DiskStatus delivered = folder_.Deliver(work_, end_.home);
  const bool unchecked = delivered.cause == DiskCause::kUnchecked;
  if (!delivered.ok() && !unchecked) {
    end_.failure = delivered;
    if (delivered.cause == DiskCause::kTaken) return HandoverOutcome::kHomeNameTaken;
    if (delivered.cause == DiskCause::kChanged) return HandoverOutcome::kWorkFileReplaced;
    // A flush or close that failed lost records the work file was given.
    if (delivered.op == DiskOp::kClose || delivered.op == DiskOp::kFlush) {
      return HandoverOutcome::kWriteFailed;
    }
    return HandoverOutcome::kNotDelivered;
  }
  end_.host = HostFile{HostFile::Place::kReplaced, end_.home};
  if (unchecked) {
    // The system moved the file but could not show what stands under the
    // home name now: the input stays, so that nothing hangs on that name.
    end_.failure = delivered;
    return HandoverOutcome::kDeliveredUnchecked;
  }
  // The last look at the input before it goes: a host that is still
  // writing has changed it since the count (see the header for what no
  // look can catch).
  const Observed now = input_.State();
  if (now.status.ok() && now.state != counted_) {
    end_.failure = DiskStatus::Failure(DiskOp::kRead, DiskCause::kChanged, end_.claim);
    return HandoverOutcome::kChangedAfterRead;
  }
  const FileIdentity input = input_.Identity();
  (void)input_.Close();  // read only: its close changes nothing
  // A claim name that holds nothing any more was emptied by another
  // program (or taken by a rename that replaces, as Wine's can, and emptied
  // since): no input of this run is left there to name.
  if (const DiskStatus removed = folder_.RemoveIfIs(end_.claim, input);
      !removed.ok() && removed.cause != DiskCause::kMissing) {
    end_.failure = removed;
    return HandoverOutcome::kDeliveredInputLeft;
  }
  // Where letter cases count, a host that looks for its own spelling does
  // not find a result under the tool's upper-case name.
  return tells_case_apart_ && end_.home == kExchangeName
             ? HandoverOutcome::kDeliveredUnderTakenOverName
             : HandoverOutcome::kDelivered;
}

void Handover::Finish(Ending ending, size_t pieces) {
  // A file over the limit is refused before it is read again; every other
  // ending follows the scan.
  Expect("Finish()", ending == Ending::kOverLimit ? Stage::kWorking : Stage::kScanning);
  if (ending == Ending::kDeliver || ending == Ending::kKeep) {
    const Observed now = input_.State();
    const bool changed = now.status.ok() && !UnchangedSinceCount(pieces, now.state);
    if (!now.status.ok() || changed) {
      (void)CloseWork();  // what it holds may come from a file that changed; it stays for a look
      Fail(changed ? HandoverOutcome::kChangedWhileRead : HandoverOutcome::kReadFailed,
           changed ? DiskStatus::Failure(DiskOp::kRead, DiskCause::kChanged, kExchangeName)
                   : now.status);
      return;
    }
  }
  switch (ending) {
    case Ending::kDeliver:
      end_.outcome = Deliver();
      break;
    case Ending::kKeep:
      end_.failure = CloseWork();
      end_.outcome =
          end_.failure.ok() ? HandoverOutcome::kKeptForInspection : HandoverOutcome::kWriteFailed;
      break;
    case Ending::kOverLimit:
      // The over-limit line is all it holds; the refusal is said anyway.
      (void)CloseWork();
      end_.outcome = HandoverOutcome::kOverLimit;
      break;
    case Ending::kReadFailed:
      (void)CloseWork();
      end_.outcome = HandoverOutcome::kReadFailed;
      end_.failure = DiskStatus::Failure(DiskOp::kRead, DiskCause::kFailed, kExchangeName);
      break;
  }
  stage_ = Stage::kEnded;
  LetGo();
}

void Handover::Stop() {
  end_.stopped = true;
  if (stage_ == Stage::kEnded) return;  // the hand-over ended first
  if (stage_ == Stage::kNew) {
    end_.folder = folder_.Path();
    end_.outcome = HandoverOutcome::kInterruptedAtStart;
    stage_ = Stage::kEnded;
    return;
  }
  if (work_.is_open()) (void)CloseWork();  // what it holds stays for a look
  Fail(HandoverOutcome::kInterrupted, DiskStatus::Ok());
}

// A rename that failed for a moment (a full queue of a network disk, say)
// is tried once more, so that one failure alone never strands the input;
// a home name that another entry took stays taken.
void Handover::GiveBack() {
  DiskStatus renamed = folder_.Rename(end_.claim, end_.home);
  if (!renamed.ok() && renamed.cause != DiskCause::kTaken) {
    renamed = folder_.Rename(end_.claim, end_.home);
  }
  if (!renamed.ok()) {
    end_.host.place = HostFile::Place::kStranded;
    if (end_.failure.ok()) end_.failure = renamed;
    return;
  }
  end_.host = HostFile{HostFile::Place::kGivenBack, end_.home};
}

}  // namespace sb

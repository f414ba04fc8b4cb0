#include "driver/exchange.h"

#include <algorithm>

#include "format/ascii.h"

namespace sb {
namespace {

// The names a run looks for, in any letter case, in its one look at the
// folder ("VXK_TEMP.TXT" answers to the host's name).
std::vector<std::string> NamesOfTheExchange() {
  return {kHostExchangeName, kTransitName1, kTransitName2, kWorkName};
}

bool Holds(const FolderLook& look, const char* name) { return !look.Matching(name).empty(); }

std::string InCase(const char* name, char (*in_case)(char)) {
  std::string spelled = name;
  for (char& c : spelled) c = in_case(c);
  return spelled;
}

// Those names as the host and the tool spell them: as they stand, in upper
// case and in lower case.
std::vector<std::string> SpellingsOfTheExchange() {
  std::vector<std::string> spellings;
  for (const std::string& name : NamesOfTheExchange()) {
    for (const std::string& spelled :
         {name, InCase(name.c_str(), AsciiUpper), InCase(name.c_str(), AsciiLower)}) {
      if (std::find(spellings.begin(), spellings.end(), spelled) == spellings.end()) {
        spellings.push_back(spelled);
      }
    }
  }
  return spellings;
}

}  // namespace

ExchangeTransaction::ExchangeTransaction(Folder& folder) : folder_(folder) {}

ExchangeTransaction::~ExchangeTransaction() {
  input_.Close();
  work_.Close();  // only after a failure: what it holds stays for a look
  if (taken_over_ && !stranded_) GiveBack();
  if (locked_) folder_.Unlock();
}

bool ExchangeTransaction::Fail(ExchangeOutcome outcome, const DiskStatus& failure) {
  outcome_ = outcome;
  failure_ = failure;
  return false;
}

bool ExchangeTransaction::TakeOver() {
  const DiskStatus locked = folder_.Lock();
  // Where the folder offers no lock the run goes on without one.
  if (!locked.ok() && locked.cause != DiskCause::kUnsupported) {
    return Fail(locked.cause == DiskCause::kLockedByRun ? ExchangeOutcome::kFolderInUse
                                                        : ExchangeOutcome::kNoFolderLock,
                locked);
  }
  locked_ = locked.ok();
  const FolderLook look = LookAtTheFolder();
  if (!look.status.ok()) return Fail(ExchangeOutcome::kCannotOpenInput, look.status);
  tells_case_apart_ = look.tells_case_apart;
  for (const char* transit : {kTransitName1, kTransitName2}) {
    for (const FolderEntry& entry : look.Matching(transit)) {
      if (interrupted_.empty() && entry.kind == EntryKind::kRegularFile) interrupted_ = entry.name;
    }
  }
  const std::vector<FolderEntry> spellings = look.Matching(kHostExchangeName);
  for (const FolderEntry& entry : look.Matching(kWorkName)) {
    if (tells_case_apart_ && entry.name != kWorkName) continue;
    stale_work_ = entry.name;
    stale_work_read_only_ = entry.read_only;
  }
  host_absent_ = spellings.empty();
  if (host_absent_) return true;  // nothing to take over: the count reports it
  const FolderEntry& found = spellings.front();
  stored_ = found.name;
  host_ = found.name;
  // Where letter cases count, a run stopped in the middle leaves the file
  // under the tool's own upper-case name, where a host that looks for its
  // own spelling does not find it.
  under_taken_over_name_ = tells_case_apart_ && found.name == kExchangeName;
  if (found.kind == EntryKind::kSpecial || found.kind == EntryKind::kDirectory) {
    // A FIFO or a device would block the tool or feed it endlessly, and a
    // folder holds no records: either is left as it stands, under its name.
    return Fail(ExchangeOutcome::kNotARegularFile,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kNotAFile, host_));
  }
  if (found.read_only) {  // a read-only file asks to be left as it is
    return Fail(ExchangeOutcome::kReadOnly,
                DiskStatus::Failure(DiskOp::kOpen, DiskCause::kDenied, stored_));
  }
  taken_over_ = true;
  stored_ = MoveToExchangeName(look);
  return true;
}

// Where letter cases count and the host's file stands under its own
// spelling, the spellings a quick look probes are all that a run needs:
// that file is the one to take over, and a rename fails only on an entry of
// exactly its target's spelling, which the look saw too. Otherwise (no file
// under the host's own spelling, a folder that ignores letter case) the
// whole listing tells which spelling the file has. Either way the folder is
// looked at once; the quick look keeps the cost of a run the same however
// many other files the folder holds.
FolderLook ExchangeTransaction::LookAtTheFolder() {
  FolderLook look = folder_.Probe(SpellingsOfTheExchange());
  const bool host_spelled_so =
      std::any_of(look.entries.begin(), look.entries.end(),
                  [](const FolderEntry& entry) { return entry.name == kHostExchangeName; });
  if (look.complete || (look.status.ok() && look.tells_case_apart && host_spelled_so)) {
    return look;
  }
  return folder_.LookUp(NamesOfTheExchange());
}

// A rename never replaces a file, so a name already taken stops the
// take-over, and a file already moved to a transit name goes straight back
// to the host's name. A host's entry that the disk cannot move by itself (a
// link it would only reach through) stays where it is: the run reads it
// there, and the delivery replaces the link.
std::string ExchangeTransaction::MoveToExchangeName(const FolderLook& look) {
  // Where letter cases count, another entry may already answer to the
  // upper-case name (a directory, a file left by an interrupted run, another
  // spelling of the host's name): two spellings of the host's name are never
  // taken over, and the host's file stays where it is. So does it when a
  // transit name is taken, which the first or second rename would meet.
  if (tells_case_apart_ && look.Matching(kExchangeName).size() > 1) return stored_;
  if (Holds(look, kTransitName1) || Holds(look, kTransitName2)) return stored_;
  std::string from = stored_;
  const auto undo = [&](const char* transit) {
    return folder_.Rename(transit, from).ok() ? from : std::string(transit);
  };
  if (!folder_.Rename(from, kTransitName1).ok()) return from;
  if (!folder_.Rename(kTransitName1, kTransitName2).ok()) return undo(kTransitName1);
  if (!folder_.Rename(kTransitName2, kExchangeName).ok()) return undo(kTransitName2);
  return kExchangeName;
}

// The file is counted where it stands, without a copy: the work file is
// then the one file a run creates, once, and no name is deleted and made
// again (which a scanner holding the deleted file would make fail on
// Windows).
bool ExchangeTransaction::Count(unsigned most) {
  Opened opened = folder_.OpenForReading(stored_);
  if (!opened.status.ok()) {
    GiveBack();
    return Fail(ExchangeOutcome::kCannotOpenInput, opened.status);
  }
  input_ = std::move(opened.file);
  reader_ = std::make_unique<LineReader>(input_);
  lines_ = static_cast<unsigned>(reader_->CountPieces(most));
  input_.Close();  // read to its end; its close changes nothing
  if (reader_->failed()) {
    GiveBack();
    return Fail(ExchangeOutcome::kReadFailed,
                DiskStatus::Failure(DiskOp::kRead, DiskCause::kFailed, stored_));
  }
  return true;
}

bool ExchangeTransaction::CreateWork() {
  DiskStatus removed;
  if (!stale_work_.empty()) removed = folder_.Remove(stale_work_);
  Opened created = removed.ok() || removed.cause == DiskCause::kMissing
                       ? folder_.CreateNew(kWorkName)
                       : Opened{File(), removed};
  if (!created.status.ok()) {
    GiveBack();
    return Fail(ExchangeOutcome::kCannotCreateWork, created.status);
  }
  work_ = std::move(created.file);
  sink_ = std::make_unique<TextWriter>(work_);
  return true;
}

bool ExchangeTransaction::OpenInput() {
  Opened opened = folder_.OpenForReading(stored_);
  if (!opened.status.ok()) {
    CloseWork();  // it stays, empty
    GiveBack();
    return Fail(ExchangeOutcome::kCannotReopenInput, opened.status);
  }
  input_ = std::move(opened.file);
  reader_->Restart();
  return true;
}

DiskStatus ExchangeTransaction::CloseWork() {
  const bool written = sink_->Finish();
  DiskStatus closed = work_.Close();
  if (!written) return DiskStatus::Failure(DiskOp::kWrite, DiskCause::kFailed, kWorkName);
  return closed;
}

bool ExchangeTransaction::GiveBack() {
  if (!taken_over_ || stranded_) return !stranded_;
  const bool named_for_host =
      stored_ == host_ || (!tells_case_apart_ && SameNameIgnoringCase(stored_, host_));
  if (!named_for_host) {
    if (const DiskStatus renamed = folder_.Rename(stored_, host_); !renamed.ok()) {
      stranded_ = true;
      if (failure_.ok()) failure_ = renamed;
      return false;
    }
    stored_ = host_;
  }
  taken_over_ = false;
  return true;
}

ExchangeOutcome ExchangeTransaction::Deliver() {
  if (!sink_->Finish()) {
    work_.Close();
    failure_ = DiskStatus::Failure(DiskOp::kWrite, DiskCause::kFailed, kWorkName);
    return ExchangeOutcome::kWriteFailed;
  }
  if (!GiveBack()) {
    work_.Close();
    return ExchangeOutcome::kNotGivenBack;
  }
  const DiskStatus delivered = folder_.Deliver(work_, kWorkName, stored_);
  work_.Close();
  // The result stands under the host's name once only the removal of the
  // input, left under the work file's name by the exchange, has failed; a
  // later run replaces that file.
  if (delivered.ok() || delivered.op == DiskOp::kRemove) return ExchangeOutcome::kDelivered;
  failure_ = delivered;
  if (delivered.cause == DiskCause::kChanged) return ExchangeOutcome::kWorkFileReplaced;
  // A close that failed lost records the work file was given.
  if (delivered.op == DiskOp::kClose || delivered.op == DiskOp::kFlush) {
    return ExchangeOutcome::kWriteFailed;
  }
  return ExchangeOutcome::kNotDelivered;
}

ExchangeOutcome ExchangeTransaction::Finish(Ending ending) {
  input_.Close();  // read as far as the scan went; its close changes nothing
  switch (ending) {
    case Ending::kDeliver:
      outcome_ = Deliver();
      break;
    case Ending::kKeep:
      failure_ = CloseWork();
      outcome_ =
          failure_.ok() ? ExchangeOutcome::kKeptForInspection : ExchangeOutcome::kWriteFailed;
      break;
    case Ending::kOverLimit:
      CloseWork();  // the over-limit line is all it holds; the refusal is said anyway
      outcome_ = ExchangeOutcome::kOverLimit;
      break;
    case Ending::kReadFailed:
      CloseWork();
      outcome_ = ExchangeOutcome::kReadFailed;
      failure_ = DiskStatus::Failure(DiskOp::kRead, DiskCause::kFailed, stored_);
      break;
  }
  GiveBack();
  return outcome_;
}

}  // namespace sb

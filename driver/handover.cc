#include "driver/handover.h"

#include "format/ascii.h"

namespace sb {

ExchangeHandOver::~ExchangeHandOver() {
  // A give-back that failed was reported under the name that then held the
  // file; that name stays true.
  if (state_ == State::kTakenOver) GiveBack();
  if (locked_) disk_.UnlockFolder();
}

ExchangeHandOver::TakeOverResult ExchangeHandOver::TakeOver() {
  if (!disk_.LockFolder()) {
    state_ = State::kRefused;
    return TakeOverResult::kFolderInUse;
  }
  locked_ = true;
  host_ = disk_.StoredName(kHostExchangeName);
  stored_ = host_;
  host_kind_ = disk_.Kind(host_.c_str());
  if (host_kind_ == EntryKind::kSpecial || host_kind_ == EntryKind::kDirectory) {
    // A FIFO or a device would block the tool or feed it endlessly, and a
    // folder holds no records: either is left as it stands, under its name.
    state_ = State::kRefused;
    return TakeOverResult::kNotARegularFile;
  }
  if (host_kind_ == EntryKind::kRegularFile && disk_.ReadOnly(host_.c_str())) {
    state_ = State::kRefused;  // a read-only file asks to be left as it is
    return TakeOverResult::kReadOnly;
  }
  stored_ = MoveToExchangeName();
  state_ = State::kTakenOver;
  return TakeOverResult::kTaken;
}

// A rename never replaces a file, so a name already taken stops the
// take-over, and a file already moved to a transit name goes straight back
// to the host's name. A host's entry that the disk cannot move by itself (a
// link it would only reach through) stays where it is: the run reads it
// there, and the delivery replaces the link.
std::string ExchangeHandOver::MoveToExchangeName() {
  // Where the file system tells letter cases apart, another entry may already
  // answer to the upper-case name (a directory, a file left by an interrupted
  // run, another spelling of the host's name). The last rename would fail,
  // and so would the way back, since that entry answers to the host's name as
  // well: the file would be stranded under a transit name. It stays where it
  // is instead.
  if (!disk_.IgnoresCase() && disk_.CountMatching(kExchangeName) > 1) return host_;
  const auto undo = [this](const char* transit) {
    return disk_.Rename(transit, host_.c_str()) ? host_ : std::string(transit);
  };
  if (!disk_.Rename(host_.c_str(), kTransitName1)) return host_;
  if (!disk_.Rename(kTransitName1, kTransitName2)) return undo(kTransitName1);
  if (!disk_.Rename(kTransitName2, kExchangeName)) return undo(kTransitName2);
  return kExchangeName;
}

std::string ExchangeHandOver::LeftByAnInterruptedRun() {
  for (const char* transit : {kTransitName1, kTransitName2}) {
    if (disk_.Kind(transit) == EntryKind::kRegularFile) return disk_.StoredName(transit);
  }
  return {};
}

bool ExchangeHandOver::GiveBack() {
  if (state_ != State::kTakenOver && state_ != State::kStranded) return true;
  const bool named_for_host =
      stored_ == host_ || (disk_.IgnoresCase() && SameNameIgnoringCase(stored_, host_));
  if (!named_for_host && !disk_.Rename(stored_.c_str(), host_.c_str())) {
    state_ = State::kStranded;
    return false;
  }
  if (!named_for_host) stored_ = host_;
  state_ = State::kGivenBack;
  return true;
}

ExchangeHandOver::DeliveryResult ExchangeHandOver::Deliver(RecordWriter& work) {
  DeliveryResult result = DeliveryResult::kDelivered;
  if (!GiveBack()) {
    result = DeliveryResult::kNotGivenBack;
  } else if (!disk_.ReplaceWithOpenFile(work.file(), kWorkName, stored_.c_str())) {
    result = DeliveryResult::kNotReplaced;
  } else {
    state_ = State::kDelivered;
  }
  // Every record went to the disk before the rename; closing the delivered
  // file now only lets its handle go.
  work.Close();
  return result;
}

}  // namespace sb

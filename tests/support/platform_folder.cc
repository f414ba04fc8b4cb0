#include "tests/support/platform_folder.h"

#include <algorithm>
#include <utility>

#include "format/ascii.h"

namespace sb {
namespace {

// As often as the folder's lock tries again when the file it locked was no
// longer under the name.
constexpr int kLockAttempts = 8;

// The process id a Windows run names its own lock file by: under Wine each
// prefix counts its own ids, so runs in two of them may have the same one.
constexpr const char* kProcessId = "32";

}  // namespace

std::shared_ptr<LockFiles::Node> LockFiles::Open() {
  std::shared_ptr<Node>& named = names_[kLock];
  if (!named) named = std::make_shared<Node>();
  return named;
}

std::shared_ptr<LockFiles::Node> LockFiles::Under(const std::string& name) const {
  const auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

void LockFiles::Move(const std::string& from, const std::string& to) {
  const auto found = names_.find(from);
  if (found == names_.end()) return;
  std::shared_ptr<Node> node = found->second;
  names_.erase(found);
  names_[to] = std::move(node);
}

bool LockFiles::Take(const std::shared_ptr<Node>& node, int run) {
  if (node->holder >= 0) return false;
  node->holder = run;
  return true;
}

void LockFiles::Remove(const std::string& name, int run) {
  const std::shared_ptr<Node> node = Under(name);
  if (!node) return;
  const bool held = node->holder >= 0 && node->holder != run &&
                    std::find(holders_.begin(), holders_.end(), node->holder) != holders_.end();
  if (held && broken_once_.empty()) {
    broken_once_ = "run " + std::to_string(run + 1) + " removed " + name +
                   ", the file by which run " + std::to_string(node->holder + 1) +
                   " held the folder's lock";
  }
  names_.erase(name);
}

void LockFiles::Holds(int run) {
  holders_.push_back(run);
  if (holders_.size() > 1 && broken_once_.empty()) {
    broken_once_ = "run " + std::to_string(run + 1) + " took the folder's lock while run " +
                   std::to_string(holders_.front() + 1) + " held it";
  }
}

void LockFiles::Releases(int run) {
  holders_.erase(std::remove(holders_.begin(), holders_.end(), run), holders_.end());
}

PlatformFolder::PlatformFolder(MemoryFolder& shared, LockFiles& lock, RunGate& gate,
                               Primitives primitives)
    : shared_(shared), lock_(lock), gate_(gate), primitives_(primitives) {
  gate_.OnKill([this] { Dropped(); });
}

// The steps of disk.h: 1. the name opened, the file made where none stands;
// 2. the byte, failing at once when another run holds it; 3. the name
// still names the file locked, or again from step 1.
DiskStatus PlatformFolder::Lock() {
  if (!primitives_.sees_lock) {
    return DiskStatus::Failure(DiskOp::kLock, DiskCause::kUnsupported, Path());
  }
  if (held_) return DiskStatus::Ok();
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const std::shared_ptr<LockFiles::Node> node = lock_.Open();
    if (!gate_.Step("Lock: the lock file open", false)) {
      return DiskStatus::Failure(DiskOp::kLock, DiskCause::kFailed, Path());
    }
    if (!lock_.Take(node, gate_.run())) {
      return DiskStatus::Failure(DiskOp::kLock, DiskCause::kLockedByRun, Path());
    }
    if (lock_.Names(node)) {
      held_ = node;
      lock_.Holds(gate_.run());
      return DiskStatus::Ok();
    }
    lock_.LetGo(node);
  }
  return DiskStatus::Failure(DiskOp::kLock, DiskCause::kLockedByRun, Path());
}

void PlatformFolder::Unlock() {
  if (!held_) return;
  if (primitives_.name_goes_at_close) {
    MoveAwayThenUnlock();
  } else {
    UnlinkThenUnlock();
  }
}

void PlatformFolder::UnlinkThenUnlock() {
  if (lock_.Names(held_)) lock_.Remove(LockFiles::kLock, gate_.run());
  lock_.Releases(gate_.run());
  (void)gate_.Step("Unlock: the lock file's name removed; the close, next, lets the byte go", false,
                   false);
  if (!held_) return;  // a kill let it go already (Dropped)
  lock_.LetGo(held_);
  held_.reset();
}

// The move through the handle renames the path that the server keeps for
// it, which names the run's own lock file while it holds the byte; the check
// that the new name is free and the rename are one step here, since only a
// run that holds the lock makes such a name, and one at a time does.
void PlatformFolder::MoveAwayThenUnlock() {
  std::string path = LockFiles::kLock;  // where no name of its own is free
  for (const char* again : {"", "a", "b", "c"}) {
    const std::string own = std::string(LockFiles::kLock) + "~" + kProcessId + again;
    if (lock_.Under(own)) continue;
    lock_.Move(LockFiles::kLock, own);
    lock_.Releases(gate_.run());
    path = own;
    break;
  }
  removed_at_close_ = path;
  (void)gate_.Step("Unlock: the lock file moved to " + path + " and marked for removal", false,
                   false);
  if (!held_) return;  // a kill closed the handle already (Dropped)
  lock_.LetGo(held_);
  held_.reset();
  lock_.Releases(gate_.run());
  (void)gate_.Step("Unlock: the byte let go; the handle's close, next, removes " + path, false,
                   false);
  if (removed_at_close_.empty()) return;  // a kill closed it (Dropped)
  lock_.Remove(path, gate_.run());
  removed_at_close_.clear();
}

void PlatformFolder::Dropped() {
  if (held_) {
    // The file stays where it stands, unlocked, unless its handle marked it
    // for removal.
    lock_.LetGo(held_);
    held_.reset();
    lock_.Releases(gate_.run());
  }
  if (!removed_at_close_.empty()) {
    // The handle closes: the file goes by its path, whatever stands there.
    lock_.Remove(removed_at_close_, gate_.run());
    removed_at_close_.clear();
  }
}

DiskStatus PlatformFolder::Rename(const std::string& from, const std::string& to) {
  if (primitives_.makes_no_links) return RenameIntoCheckedName(from, to);
  if (primitives_.renames_by_link) return RenameByLink(from, to);
  if (primitives_.rename_checks_first) return RenameAfterCheck(from, to);
  return shared_.Rename(from, to);
}

DiskStatus PlatformFolder::Deliver(File& work, const std::string& target) {
  if (primitives_.makes_no_links) return DeliverIntoCheckedName(work, target);
  if (primitives_.renames_by_link) return DeliverByLinkingTheFile(work, target);
  if (primitives_.rename_checks_first) return DeliverAfterCheck(work, target);
  return shared_.Deliver(work, target);
}

// The check sees the folder as the server does: a target that is another
// spelling of the source itself, where letter cases are ignored, is free.
DiskStatus PlatformFolder::RenameAfterCheck(const std::string& from, const std::string& to) {
  const FolderLook look = shared_.Probe({from, to});
  const auto answers = [&](const std::string& stored, const std::string& name) {
    return stored == name || (!look.tells_case_apart && SameNameIgnoringCase(stored, name));
  };
  bool source = false;
  bool taken = false;
  for (const FolderEntry& entry : look.entries) {
    if (answers(entry.name, from)) {
      source = true;
    } else if (answers(entry.name, to)) {
      taken = true;
    }
  }
  if (!source) return DiskStatus::Failure(DiskOp::kRename, DiskCause::kMissing, from);
  if (taken) return DiskStatus::Failure(DiskOp::kRename, DiskCause::kTaken, to);
  if (!gate_.Step("Rename " + from + " -> " + to + ": the check finds " + to + " free", false)) {
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kFailed, from);
  }
  return shared_.RenameReplacing(from, to);
}

// As link(2) and unlink(2): the file has one of its names at every step,
// and a source that went meanwhile takes the new name back.
DiskStatus PlatformFolder::RenameByLink(const std::string& from, const std::string& to) {
  if (DiskStatus linked = shared_.Link(from, to); !linked.ok()) return linked;
  if (!gate_.Step("Rename " + from + " -> " + to + ": linked", true)) {
    return DiskStatus::Failure(DiskOp::kRename, DiskCause::kFailed, from);
  }
  if (shared_.Unlink(from).ok()) return DiskStatus::Ok();
  (void)shared_.Unlink(to);  // the link just made; what the source was is another run's now
  return DiskStatus::Failure(DiskOp::kRename, DiskCause::kMissing, from);
}

DiskStatus PlatformFolder::RenameIntoCheckedName(const std::string& from, const std::string& to) {
  if (!held_) return DiskStatus::Failure(DiskOp::kRename, DiskCause::kDenied, from);
  return RenameAfterCheck(from, to);
}

// The Windows folder's delivery as Wine makes it: the work name checked to
// be the file, then the server's check of the target and its rename(2) of
// the path it keeps for the handle, whatever stands there by then.
DiskStatus PlatformFolder::DeliverAfterCheck(File& work, const std::string& target) {
  const std::string own = work.name();
  const FileIdentity identity = work.Identity();
  (void)work.Close();  // the memory folder holds every byte already
  if (IdentityUnder(own) != identity) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  if (!shared_.Probe({target}).entries.empty()) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kTaken, target);
  }
  if (!gate_.Step("Deliver " + own + " to " + target + ": the check finds " + target + " free",
                  false)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  const DiskStatus moved = shared_.RenameReplacing(own, target);
  if (moved.cause == DiskCause::kMissing) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  if (!moved.ok()) return DiskStatus::Failure(DiskOp::kDeliver, moved.cause, target);
  return DiskStatus::Ok();
}

// The POSIX folder's delivery on Linux where renameat2 cannot refuse to
// replace: the close, then the open file itself linked under the target
// from whatever name reaches it (never replacing), the target checked to be
// the file, and the work name removed only while it is still the file; the
// check and the removal each a call of its own.
DiskStatus PlatformFolder::DeliverByLinkingTheFile(File& work, const std::string& target) {
  const std::string own = work.name();
  const FileIdentity identity = work.Identity();
  (void)work.Close();  // the memory folder holds every byte already
  const std::string reaching = shared_.NameOfFile(identity);
  if (reaching.empty()) return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  const std::string bytes = shared_.FileBytes(reaching);
  if (const DiskStatus linked = shared_.Link(reaching, target); !linked.ok()) {
    return DiskStatus::Failure(DiskOp::kDeliver, linked.cause, target);
  }
  const std::string step = "Deliver " + own + " to " + target + ": ";
  if (!gate_.Step(step + "the open file linked", true)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  if (!Delivered(target, identity, bytes)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  if (!gate_.Step(step + "the target checked", false)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  if (IdentityUnder(own) != identity) return DiskStatus::Ok();
  if (!gate_.Step(step + own + " checked", false)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  (void)shared_.Unlink(own);
  return DiskStatus::Ok();
}

// Where the file system has neither the flag nor hard links: the work name
// checked, then the move into a name checked free, only under the lock,
// then the target checked.
DiskStatus PlatformFolder::DeliverIntoCheckedName(File& work, const std::string& target) {
  const std::string own = work.name();
  const FileIdentity identity = work.Identity();
  (void)work.Close();  // the memory folder holds every byte already
  if (IdentityUnder(own) != identity) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  const std::string bytes = shared_.FileBytes(own);
  if (!held_) return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kDenied, target);
  if (!shared_.Probe({target}).entries.empty()) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kTaken, target);
  }
  const std::string step = "Deliver " + own + " to " + target + ": ";
  if (!gate_.Step(step + "the check finds " + target + " free", false)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  const DiskStatus moved = shared_.RenameReplacing(own, target);
  if (moved.cause == DiskCause::kMissing) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  if (!moved.ok()) return DiskStatus::Failure(DiskOp::kDeliver, moved.cause, target);
  if (!gate_.Step(step + "moved", true)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  if (!Delivered(target, identity, bytes)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  return DiskStatus::Ok();
}

bool PlatformFolder::Delivered(const std::string& target, const FileIdentity& identity,
                               const std::string& bytes) {
  for (const FolderEntry& entry : shared_.Probe({target}).entries) {
    if (entry.name != target || entry.kind != EntryKind::kRegularFile) continue;
    return entry.identity == identity || shared_.FileBytes(target) == bytes;
  }
  return false;
}

FileIdentity PlatformFolder::IdentityUnder(const std::string& name) {
  for (const FolderEntry& entry : shared_.Probe({name}).entries) {
    if (entry.kind == EntryKind::kRegularFile) return entry.identity;
  }
  return FileIdentity{};
}

}  // namespace sb

#include "tests/support/platform_folder.h"

#include <algorithm>
#include <utility>

#include "format/ascii.h"

namespace sb {

std::shared_ptr<LockFiles::Node> LockFiles::Open() {
  if (!named_) named_ = std::make_shared<Node>();
  return named_;
}

bool LockFiles::Take(const std::shared_ptr<Node>& node, int run) {
  if (node->holder >= 0) return false;
  node->holder = run;
  holders_.push_back(run);
  most_holders_ = std::max(most_holders_, static_cast<int>(holders_.size()));
  if (holders_.size() > 1 && shared_once_.empty()) {
    shared_once_ = "run " + std::to_string(run + 1) + " took the folder's lock while run " +
                   std::to_string(holders_.front() + 1) + " held it";
  }
  return true;
}

void LockFiles::LetGo(const std::shared_ptr<Node>& node) {
  holders_.erase(std::remove(holders_.begin(), holders_.end(), node->holder), holders_.end());
  node->holder = -1;
}

PlatformFolder::PlatformFolder(MemoryFolder& shared, LockFiles& lock, RunGate& gate,
                               Primitives primitives)
    : shared_(shared), lock_(lock), gate_(gate), primitives_(primitives) {
  gate_.OnKill([this] { Dropped(); });
}

DiskStatus PlatformFolder::Lock() {
  if (!primitives_.sees_lock) {
    return DiskStatus::Failure(DiskOp::kLock, DiskCause::kUnsupported, Path());
  }
  if (held_) return DiskStatus::Ok();
  const std::shared_ptr<LockFiles::Node> node = lock_.Open();
  if (!lock_.Take(node, gate_.run())) {
    return DiskStatus::Failure(DiskOp::kLock, DiskCause::kLockedByRun, Path());
  }
  held_ = node;
  return DiskStatus::Ok();
}

void PlatformFolder::Unlock() {
  if (!held_) return;
  const std::shared_ptr<LockFiles::Node> node = std::move(held_);
  held_.reset();
  if (!primitives_.lock_file_outlives_lock) {
    // The name goes while the byte is still held.
    if (lock_.Names(node)) lock_.RemoveName();
    lock_.LetGo(node);
    return;
  }
  lock_.LetGo(node);
  closing_ = true;
  (void)gate_.Step(
      "Unlock: the byte let go; the handle's close, next, removes the lock file's name", false,
      false);
  if (!closing_) return;  // a kill in between closed the handle already (Dropped)
  lock_.RemoveName();
  closing_ = false;
}

void PlatformFolder::Dropped() {
  if (held_) {
    // No handle marked the file for removal: it stays, unlocked.
    lock_.LetGo(held_);
    held_.reset();
  }
  if (closing_) {
    // The handle closes: the file goes by its path, whatever stands there.
    lock_.RemoveName();
    closing_ = false;
  }
}

DiskStatus PlatformFolder::Rename(const std::string& from, const std::string& to) {
  if (primitives_.renames_by_link) return RenameByLink(from, to);
  if (primitives_.rename_checks_first) return RenameAfterCheck(from, to);
  return shared_.Rename(from, to);
}

DiskStatus PlatformFolder::Deliver(File& work, const std::string& target) {
  if (primitives_.renames_by_link) return DeliverByLink(work, target);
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

// The POSIX folder's delivery where renameat2 cannot refuse to replace: the
// work name checked, a link under the target, the target checked to be the
// work file (nothing moves back when it is not), then the work name's
// removal.
DiskStatus PlatformFolder::DeliverByLink(File& work, const std::string& target) {
  const std::string own = work.name();
  const FileIdentity identity = work.Identity();
  (void)work.Close();  // the memory folder holds every byte already
  if (IdentityUnder(own) != identity) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  const DiskStatus linked = shared_.Link(own, target);
  if (linked.cause == DiskCause::kMissing) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  if (!linked.ok()) return DiskStatus::Failure(DiskOp::kDeliver, linked.cause, target);
  if (!gate_.Step("Deliver " + own + " to " + target + ": linked", true)) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kFailed, target);
  }
  if (IdentityUnder(target) != identity) {
    return DiskStatus::Failure(DiskOp::kDeliver, DiskCause::kChanged, own);
  }
  (void)shared_.Unlink(own);  // a second name of the result, when it cannot go
  return DiskStatus::Ok();
}

FileIdentity PlatformFolder::IdentityUnder(const std::string& name) {
  for (const FolderEntry& entry : shared_.Probe({name}).entries) {
    if (entry.kind == EntryKind::kRegularFile) return entry.identity;
  }
  return FileIdentity{};
}

}  // namespace sb

#include "disk/waiting_folder.h"

namespace sb {

template <typename Attempt>
DiskStatus WaitingFolder::Retried(Attempt attempt) {
  unsigned pause = kFirstPauseMs;
  for (;;) {
    DiskStatus status = attempt();
    if (!status.held() || waited_ms_ >= kWaitPerRunMs) return status;
    const unsigned left = kWaitPerRunMs - waited_ms_;
    const unsigned now = pause < left ? pause : left;
    pause_(now);
    waited_ms_ += now;
    pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs;
  }
}

Opened WaitingFolder::OpenForReading(const std::string& name) {
  Opened opened;
  opened.status = Retried([&] {
    opened = inner_.OpenForReading(name);
    return opened.status;
  });
  return opened;
}

Opened WaitingFolder::CreateNew(const std::string& name) {
  Opened opened;
  opened.status = Retried([&] {
    opened = inner_.CreateNew(name);
    return opened.status;
  });
  return opened;
}

DiskStatus WaitingFolder::Rename(const std::string& from, const std::string& to) {
  return Retried([&] { return inner_.Rename(from, to); });
}

// Each try compares the entry with `identity` again, so that a removal
// tried again never reaches another file that took the name meanwhile.
DiskStatus WaitingFolder::RemoveIfIs(const std::string& name, const FileIdentity& identity) {
  return Retried([&] { return inner_.RemoveIfIs(name, identity); });
}

// A delivery that met a hold leaves the work file open, so it can be tried
// again with the same file.
DiskStatus WaitingFolder::Deliver(File& work, const std::string& target) {
  return Retried([&] { return inner_.Deliver(work, target); });
}

}  // namespace sb

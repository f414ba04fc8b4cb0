/*
 * Sends opening, creating, renaming and replacing through one retry loop, which after a failure
 * asks the inner disk for a held name. All of them draw on one waiting total that is never reset,
 * so a long hold in one call leaves later calls less time or none.
 */
#include "disk/waiting_disk.h"

namespace sb {

template <typename Attempt>
bool WaitingDisk::Retried(Attempt attempt) {
  unsigned pause = kFirstPauseMs;
  for (;;) {
    if (attempt()) return true;
    if (inner_.HeldName().empty() || waited_ms_ >= kWaitPerRunMs) return false;
    // Cuts the last pause to what remains: 1 to 128 ms add up to 255, six of 250 make 1755, and
    // the next is 245. One more attempt follows it.
    const unsigned left = kWaitPerRunMs - waited_ms_;
    const unsigned now = pause < left ? pause : left;
    pause_(now);
    waited_ms_ += now;
    pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs;
  }
}

FileId WaitingDisk::OpenForReading(const char* name) {
  FileId f = kNoFile;
  // The result can be dropped because `f` keeps the last attempt's id, kNoFile if that failed.
  Retried([&] { return (f = inner_.OpenForReading(name)) != kNoFile; });
  return f;
}

FileId WaitingDisk::CreateNew(const char* name) {
  FileId f = kNoFile;
  Retried([&] { return (f = inner_.CreateNew(name)) != kNoFile; });
  return f;
}

bool WaitingDisk::Rename(const char* from, const char* to) {
  return Retried([&] { return inner_.Rename(from, to); });
}

bool WaitingDisk::Replace(const char* from, const char* to) {
  return Retried([&] { return inner_.Replace(from, to); });
}

bool WaitingDisk::ReplaceWithOpenFile(FileId f, const char* from, const char* to) {
  return Retried([&] { return inner_.ReplaceWithOpenFile(f, from, to); });
}

}  // namespace sb

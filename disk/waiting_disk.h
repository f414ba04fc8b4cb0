// A disk that waits out a short hold: when an operation that names a file
// fails because another program holds that file for a moment (a virus
// scanner, a search indexer, a sync client, a preview pane), it is tried
// again after a growing pause, until it succeeds or the run's time for
// waiting is spent. Every other failure passes through at once.
#pragma once

#include <string>

#include "disk/disk.h"

namespace sb {

class WaitingDisk : public Disk {
 public:
  // Pauses for `ms` milliseconds.
  using Pause = void (*)(unsigned ms);
  // The pauses grow from 1 ms by doubling up to 250 ms, and add up to about
  // 2 s in all for the whole run.
  static constexpr unsigned kFirstPauseMs = 1;
  static constexpr unsigned kLongestPauseMs = 250;
  static constexpr unsigned kWaitPerRunMs = 2000;

  WaitingDisk(Disk& inner, Pause pause) : inner_(inner), pause_(pause) {}

  FileId OpenForReading(const char* name) override;
  FileId CreateNew(const char* name) override;
  long Read(FileId f, void* buf, size_t n) override { return inner_.Read(f, buf, n); }
  bool Write(FileId f, const void* buf, size_t n) override { return inner_.Write(f, buf, n); }
  bool Close(FileId f) override { return inner_.Close(f); }
  bool Flush(FileId f) override { return inner_.Flush(f); }
  bool Rename(const char* from, const char* to) override;
  bool Replace(const char* from, const char* to) override;
  bool ReplaceWithOpenFile(FileId f, const char* from, const char* to) override;
  bool LockFolder() override { return inner_.LockFolder(); }
  void UnlockFolder() override { inner_.UnlockFolder(); }
  EntryKind Kind(const char* name) override { return inner_.Kind(name); }
  bool ReadOnly(const char* name) override { return inner_.ReadOnly(name); }
  int CountMatching(const char* name) override { return inner_.CountMatching(name); }
  std::string StoredName(const char* name) override { return inner_.StoredName(name); }
  bool IgnoresCase() const override { return inner_.IgnoresCase(); }
  std::string Folder() override { return inner_.Folder(); }
  std::string HeldName() override { return inner_.HeldName(); }

  // The milliseconds spent pausing so far.
  unsigned waited_ms() const { return waited_ms_; }

 private:
  // Runs `attempt` until it succeeds, fails for another reason than a hold,
  // or the time for waiting is spent; returns its last result.
  template <typename Attempt>
  bool Retried(Attempt attempt);

  Disk& inner_;
  Pause pause_;
  unsigned waited_ms_ = 0;
};

}  // namespace sb

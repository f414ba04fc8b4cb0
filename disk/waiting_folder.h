// A folder that waits out a short hold: when an operation fails because
// another program holds its file for a moment (a virus scanner, a search
// indexer, a sync client, a preview pane), it is tried again after a growing
// pause, until it succeeds or the run's time for waiting is spent. Every
// other failure passes through at once.
#pragma once

#include "disk/disk.h"

namespace sb {

class WaitingFolder : public Folder {
 public:
  // Pauses for `ms` milliseconds.
  using Pause = void (*)(unsigned ms);
  // The pauses grow from 1 ms by doubling up to 250 ms, and add up to about
  // 2 s in all for the whole run.
  static constexpr unsigned kFirstPauseMs = 1;
  static constexpr unsigned kLongestPauseMs = 250;
  static constexpr unsigned kWaitPerRunMs = 2000;

  WaitingFolder(Folder& inner, Pause pause) : inner_(inner), pause_(pause) {}

  DiskStatus Lock() override { return inner_.Lock(); }
  void Unlock() override { inner_.Unlock(); }
  FolderLook LookUp(const std::vector<std::string>& names) override { return inner_.LookUp(names); }
  FolderLook Probe(const std::vector<std::string>& spellings) override {
    return inner_.Probe(spellings);
  }
  Opened OpenForReading(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  DiskStatus Rename(const std::string& from, const std::string& to) override;
  DiskStatus RemoveIfIs(const std::string& name, const FileIdentity& identity) override;
  DiskStatus Deliver(File& work, const std::string& target) override;
  std::string Path() override { return inner_.Path(); }

  // The milliseconds spent pausing so far.
  unsigned waited_ms() const { return waited_ms_; }

 private:
  // Runs `attempt` until its status is no hold or the time for waiting is
  // spent; returns its last status.
  template <typename Attempt>
  DiskStatus Retried(Attempt attempt);

  Folder& inner_;
  Pause pause_;
  unsigned waited_ms_ = 0;
};

}  // namespace sb

// The Folder contract (tests/disk_contract.h) on the POSIX folder, in a
// scratch directory, with the system's calls and with the calls that some
// file systems refuse, and on the in-memory folder under both case rules.
#include "tests/disk_contract.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <utility>

#include "disk/disk-posix.h"
#include "tests/scratch_dir.h"

namespace sb {

void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }

namespace {

constexpr unsigned kSecondsACaseMayTake = 20;

// A scratch directory, entered for the case's whole life. A case that blocks
// (opening a FIFO that has no writer, say) is ended by an alarm, so that it
// fails instead of hanging the run.
class PosixContractFolder : public ContractFolder {
 public:
  explicit PosixContractFolder(PosixCalls calls = RealPosixCalls())
      : enter_(dir_.path()), folder_(NewPosixFolder(std::move(calls))) {
    alarm(kSecondsACaseMayTake);
  }
  ~PosixContractFolder() override {
    if (other_run_lock_ >= 0) close(other_run_lock_);
    alarm(0);
  }
  PosixContractFolder(const PosixContractFolder&) = delete;
  PosixContractFolder& operator=(const PosixContractFolder&) = delete;

  Folder& folder() override { return *folder_; }
  void PutFile(const std::string& name, const std::string& bytes) override {
    dir_.Write(name, bytes);
  }
  void PutReadOnlyFile(const std::string& name, const std::string& bytes) override {
    dir_.Write(name, bytes);
    chmod(name.c_str(), 0444);
  }
  void PutDirectory(const std::string& name) override { dir_.MakeDirectory(name); }
  std::string PutFifo(const std::string& name) override {
    return mkfifo(name.c_str(), 0644) == 0 ? name : "";
  }
  // A device seen through a link: making one needs no privilege that way.
  std::string PutDevice(const std::string& name) override { return PutLink(name, "/dev/null"); }
  std::string PutLink(const std::string& name, const std::string& target) override {
    return symlink(target.c_str(), name.c_str()) == 0 ? name : "";
  }
  // Another run's lock: the folder opened by another open file description.
  bool HoldLockAsAnotherRun() override {
    other_run_lock_ = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return other_run_lock_ >= 0 && flock(other_run_lock_, LOCK_EX | LOCK_NB) == 0;
  }
  std::map<std::string, std::string> Entries() override { return dir_.Files(); }
  static constexpr unsigned kHolds = kLinks | kFifoEntries | kCaseVariants;
  unsigned Holds() override { return kHolds; }
  std::string ExpectedPath() override {
    char path[PATH_MAX];
    return realpath(dir_.path().c_str(), path) ? path : "";
  }

 private:
  ScratchDir dir_;
  WorkingDirectory enter_;
  std::unique_ptr<Folder> folder_;
  int other_run_lock_ = -1;
};

// The calls of a file system that refuses some flags of renameat2: `refused`
// gets EINVAL, as from FUSE, NFS or a FAT stick, or every flag ENOSYS, as
// from a kernel without the call.
PosixCalls CallsRefusingRenameFlags(unsigned refused, int error) {
  PosixCalls calls = RealPosixCalls();
  calls.renameat2 = [real = calls.renameat2, refused, error](const char* from, const char* to,
                                                             unsigned flags) {
    if ((flags & refused) != 0) {
      errno = error;
      return -1;
    }
    return real(from, to, flags);
  };
  return calls;
}

// Where renameat2 refuses both flags: renames by link and unlink, delivers
// by the check and rename(2).
class OldKernelContractFolder : public PosixContractFolder {
 public:
  OldKernelContractFolder()
      : PosixContractFolder(CallsRefusingRenameFlags(kRenameNoReplace | kRenameExchange, ENOSYS)) {}
};

// Where the file system renames without replacing but cannot exchange (a FAT
// stick, NFS): delivers by the check and rename(2).
class NoExchangeContractFolder : public PosixContractFolder {
 public:
  NoExchangeContractFolder()
      : PosixContractFolder(CallsRefusingRenameFlags(kRenameExchange, EINVAL)) {}
};

void Check(ContractFolder& folder, const ContractCase& c) {
  Verdict verdict;
  c.check(folder, verdict);
  for (const std::string& broken : verdict.broken()) ADD_FAILURE() << broken;
}

std::string CaseName(const testing::TestParamInfo<ContractCase>& info) { return info.param.name; }

class PosixFolderContract : public testing::TestWithParam<ContractCase> {};
class OldKernelPosixFolderContract : public testing::TestWithParam<ContractCase> {};
class NoExchangePosixFolderContract : public testing::TestWithParam<ContractCase> {};

TEST_P(PosixFolderContract, Holds) {
  PosixContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(OldKernelPosixFolderContract, Holds) {
  OldKernelContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(NoExchangePosixFolderContract, Holds) {
  NoExchangeContractFolder folder;
  Check(folder, GetParam());
}

// Each suite holds the cases its folder can run; the others are not made.
INSTANTIATE_TEST_SUITE_P(Folder, PosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, OldKernelPosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, NoExchangePosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);

}  // namespace
}  // namespace sb

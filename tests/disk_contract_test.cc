// The Disk contract (tests/disk_contract.h) on the POSIX disk, in a scratch
// directory, and on the in-memory folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <utility>

#include "disk/disk-posix.h"
#include "disk/memory_disk.h"
#include "tests/disk_contract.h"
#include "tests/scratch_dir.h"

namespace sb {

void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }

namespace {

constexpr unsigned kSecondsACaseMayTake = 20;

// A scratch directory, entered for the case's whole life. A case that blocks
// (opening a FIFO that has no writer, say) is ended by an alarm, so that it
// fails instead of hanging the run.
class PosixFolder : public ContractFolder {
 public:
  explicit PosixFolder(PosixCalls calls = RealPosixCalls())
      : enter_(dir_.path()), disk_(NewPosixDisk(std::move(calls))) {
    alarm(kSecondsACaseMayTake);
  }
  ~PosixFolder() override { alarm(0); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  Disk& disk() override { return *disk_; }
  void PutFile(const std::string& name, const std::string& bytes) override { dir_.Write(name, bytes); }
  void PutDirectory(const std::string& name) override { dir_.MakeDirectory(name); }
  std::string PutFifo(const std::string& name) override {
    return mkfifo(name.c_str(), 0644) == 0 ? name : "";
  }
  // A device seen through a link: making one needs no privilege that way.
  std::string PutDevice(const std::string& name) override { return PutLink(name, "/dev/null"); }
  std::string PutLink(const std::string& name, const std::string& target) override {
    return symlink(target.c_str(), name.c_str()) == 0 ? name : "";
  }
  std::map<std::string, std::string> Entries() override { return dir_.Files(); }
  static constexpr unsigned kHolds = kLinks | kFifoEntries | kCaseVariants;
  unsigned Holds() override { return kHolds; }
  std::string ExpectedFolder() override {
    char path[PATH_MAX];
    return realpath(dir_.path().c_str(), path) ? path : "";
  }

 private:
  ScratchDir dir_;
  WorkingDirectory enter_;
  std::unique_ptr<Disk> disk_;
};

// The POSIX disk where the file system cannot rename without replacing
// (renameat2 gives EINVAL), so that it links and unlinks instead.
class LinkingPosixFolder : public PosixFolder {
 public:
  LinkingPosixFolder() : PosixFolder(CallsWithoutRenameNoReplace()) {}

 private:
  static PosixCalls CallsWithoutRenameNoReplace() {
    PosixCalls calls = RealPosixCalls();
    calls.rename_noreplace = [](const char*, const char*) {
      errno = EINVAL;
      return -1;
    };
    return calls;
  }
};

class MemoryFolder : public ContractFolder {
 public:
  Disk& disk() override { return disk_; }
  void PutFile(const std::string& name, const std::string& bytes) override { disk_.PutFile(name, bytes); }
  void PutDirectory(const std::string& name) override { disk_.PutDirectory(name); }
  std::string PutFifo(const std::string& name) override {
    disk_.PutSpecial(name);
    return name;
  }
  std::string PutDevice(const std::string& name) override { return PutFifo(name); }
  std::string PutLink(const std::string&, const std::string&) override { return ""; }  // holds none
  std::map<std::string, std::string> Entries() override {
    std::map<std::string, std::string> entries;
    for (const auto& [name, kind] : disk_.Kinds()) {
      entries[name] = kind == EntryKind::kDirectory ? "<directory>"
                      : kind == EntryKind::kSpecial ? "<special>"
                                                    : disk_.FileBytes(name);
    }
    return entries;
  }
  static constexpr unsigned kHolds = kFifoEntries | kCaseVariants;
  unsigned Holds() override { return kHolds; }
  std::string ExpectedFolder() override { return "(memory)"; }

 private:
  MemoryDisk disk_;
};

void Check(ContractFolder& folder, const ContractCase& c) {
  Verdict verdict;
  c.check(folder, verdict);
  for (const std::string& broken : verdict.broken()) ADD_FAILURE() << broken;
}

std::string CaseName(const testing::TestParamInfo<ContractCase>& info) { return info.param.name; }

class PosixDiskContract : public testing::TestWithParam<ContractCase> {};
class LinkingPosixDiskContract : public testing::TestWithParam<ContractCase> {};
class MemoryDiskContract : public testing::TestWithParam<ContractCase> {};

TEST_P(PosixDiskContract, Holds) {
  PosixFolder folder;
  Check(folder, GetParam());
}

TEST_P(LinkingPosixDiskContract, Holds) {
  LinkingPosixFolder folder;
  Check(folder, GetParam());
}

TEST_P(MemoryDiskContract, Holds) {
  MemoryFolder folder;
  Check(folder, GetParam());
}

// Each suite holds the cases its folder can run; the others are not made.
INSTANTIATE_TEST_SUITE_P(Disk, PosixDiskContract, testing::ValuesIn(DiskContractFor(PosixFolder::kHolds)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Disk, LinkingPosixDiskContract,
                         testing::ValuesIn(DiskContractFor(LinkingPosixFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Disk, MemoryDiskContract, testing::ValuesIn(DiskContractFor(MemoryFolder::kHolds)),
                         CaseName);

}  // namespace
}  // namespace sb

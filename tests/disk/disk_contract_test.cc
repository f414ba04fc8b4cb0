// The Folder contract (tests/disk/disk_contract.h) on the POSIX folder, in a
// scratch directory, with the system's calls, with the calls that some file
// systems refuse, on a folder that ignores letter case, on a FUSE file
// system that keeps no inode numbers and no rename flags, and on one with
// neither rename flags nor hard links that ignores letter case; and on the
// in-memory folder under both case rules.
#include "tests/disk/disk_contract.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <utility>

#include "disk/file_names.h"
#include "disk/memory_folder.h"
#include "disk/posix_folder.h"
#include "format/ascii.h"
#include "tests/support/other_run_lock.h"
#include "tests/support/quirky_mount.h"
#include "tests/support/scratch_dir.h"

namespace sb {

void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }

namespace {

constexpr unsigned kSecondsACaseMayTake = 20;

// A scratch directory, entered for the case's whole life. A case that blocks
// (opening a FIFO that has no writer, say) is ended by an alarm, so that it
// fails instead of hanging the run.
class PosixContractFolder : public ContractFolder {
 public:
  // In a scratch directory, or in `root` where one is given (a mount).
  explicit PosixContractFolder(PosixCalls calls = RealPosixCalls(), const std::string& root = "")
      : root_(root.empty() ? dir_.path() : root),
        enter_(root_),
        folder_(NewPosixFolder(std::move(calls))) {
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
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  void AppendTo(const std::string& name, const std::string& bytes) override {
    const int fd = open(name.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "append to " << name;
    close(fd);
  }
  void ChangeLater(const std::string& name) override {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 1;
    if (utimensat(AT_FDCWD, name.c_str(), times, 0) != 0) ADD_FAILURE() << "utimensat " << name;
  }
  void PutReadOnlyFile(const std::string& name, const std::string& bytes) override {
    PutFile(name, bytes);
    chmod(name.c_str(), 0444);
  }
  void PutDirectory(const std::string& name) override { mkdir(name.c_str(), 0755); }
  std::string PutFifo(const std::string& name) override {
    return mkfifo(name.c_str(), 0644) == 0 ? name : "";
  }
  // A device seen through a link: making one needs no privilege that way.
  std::string PutDevice(const std::string& name) override { return PutLink(name, "/dev/null"); }
  std::string PutLink(const std::string& name, const std::string& target) override {
    return symlink(target.c_str(), name.c_str()) == 0 ? name : "";
  }
  bool HoldLockAsAnotherRun() override {
    other_run_lock_ = sb::HoldLockAsAnotherRun(root_);
    return other_run_lock_ >= 0;
  }
  std::map<std::string, std::string> Entries() override { return FilesIn(root_); }
  static constexpr unsigned kHolds = kLinks | kFifoEntries | kCaseVariants;
  unsigned Holds() override { return kHolds; }
  std::string ExpectedPath() override {
    char path[PATH_MAX];
    return realpath(root_.c_str(), path) ? path : "";
  }

 private:
  ScratchDir dir_;
  std::string root_;
  WorkingDirectory enter_;
  std::unique_ptr<Folder> folder_;
  int other_run_lock_ = -1;
};

// The calls of a file system whose renameat2 refuses RENAME_NOREPLACE with
// `error`: EINVAL, as from FUSE, NFS or a FAT stick, or ENOSYS, as from a
// kernel without the call.
PosixCalls CallsRefusingNoReplace(int error) {
  PosixCalls calls = RealPosixCalls();
  calls.renameat2 = [real = calls.renameat2, error](const char* from, const char* to,
                                                    unsigned flags) {
    if ((flags & kRenameNoReplace) != 0) {
      errno = error;
      return -1;
    }
    return real(from, to, flags);
  };
  return calls;
}

// Where the kernel has no renameat2: renames and delivers by link and unlink.
class OldKernelContractFolder : public PosixContractFolder {
 public:
  OldKernelContractFolder() : PosixContractFolder(CallsRefusingNoReplace(ENOSYS)) {}
};

// Where the file system refuses the flag (FUSE, NFS, a FAT stick): renames
// and delivers by link and unlink.
class RefusedNoReplaceContractFolder : public PosixContractFolder {
 public:
  RefusedNoReplaceContractFolder() : PosixContractFolder(CallsRefusingNoReplace(EINVAL)) {}
};

// The calls of a system that links no open file by its descriptor (no /proc,
// as in a chroot, on a kernel before 6.10), with renameat2's flag refused too
// where `no_replace_error` is not 0; or, with `hard_links` false, of a file
// system without hard links at all (a share without them), which has the flag.
PosixCalls CallsWithoutLinkByDescriptor(int no_replace_error, bool hard_links) {
  PosixCalls calls = no_replace_error ? CallsRefusingNoReplace(no_replace_error) : RealPosixCalls();
  const int error = hard_links ? ENOENT : EPERM;
  calls.linkat = [error](int, const char*, int, const char*, int) {
    errno = error;
    return -1;
  };
  if (hard_links) {  // no /proc
    calls.lstat = [real = calls.lstat](const char* path, struct stat* st) {
      if (std::string(path).rfind("/proc/", 0) == 0) {
        errno = ENOENT;
        return -1;
      }
      return real(path, st);
    };
  } else {
    calls.link = [](const char*, const char*) {
      errno = EPERM;
      return -1;
    };
  }
  return calls;
}

// Where the open file cannot be linked: the delivery goes by name, with
// RENAME_NOREPLACE, by link and unlink where the flag is refused, and by
// RENAME_NOREPLACE alone where there are no hard links.
class NoLinkByDescriptorContractFolder : public PosixContractFolder {
 public:
  NoLinkByDescriptorContractFolder() : PosixContractFolder(CallsWithoutLinkByDescriptor(0, true)) {}
};
class NoLinkByDescriptorNorNoReplaceContractFolder : public PosixContractFolder {
 public:
  NoLinkByDescriptorNorNoReplaceContractFolder()
      : PosixContractFolder(CallsWithoutLinkByDescriptor(EINVAL, true)) {}
};
class NoHardLinksContractFolder : public PosixContractFolder {
 public:
  NoHardLinksContractFolder() : PosixContractFolder(CallsWithoutLinkByDescriptor(0, false)) {}
};

// The POSIX folder on a FUSE file system that keeps no inode numbers and no
// rename flags (tests/disk/quirky_fs.cc --numbers-by-path), as sshfs and
// small pass-throughs on the high-level libfuse API are: two hard links of
// one file show two inode numbers, and renameat2 refuses RENAME_NOREPLACE
// with EINVAL. The mount comes first, so that the folder enters it.
struct MountFirst {
  explicit MountFirst(const char* quirk) : mount(quirk) {}
  QuirkyMount mount;
};
class NumbersByPathContractFolder : private MountFirst, public PosixContractFolder {
 public:
  NumbersByPathContractFolder()
      : MountFirst("--numbers-by-path"),
        PosixContractFolder(RealPosixCalls(), mount.unavailable.empty() ? mount.path() : "") {}
  const std::string& unavailable() const { return mount.unavailable; }
  static constexpr unsigned kHolds = PosixContractFolder::kHolds | kNumbersNames;
  unsigned Holds() override { return kHolds; }
};

// The POSIX folder on a FUSE file system with neither renameat2's flags nor
// hard links, that ignores letter case (tests/disk/quirky_fs.cc --as-fat),
// as fusefat and exfat-fuse are: the folder moves entries there only while
// it holds the folder's lock, so the fixture holds it for the case (its
// file, which stands while it is held, is no entry of the case's), and lets
// it go when the case holds the lock as another run.
class AsFatContractFolder : private MountFirst, public PosixContractFolder {
 public:
  AsFatContractFolder()
      : MountFirst("--as-fat"),
        PosixContractFolder(RealPosixCalls(), mount.unavailable.empty() ? mount.path() : "") {
    if (mount.unavailable.empty() && !folder().Lock().ok()) unavailable_ = "the lock is refused";
  }
  const std::string& unavailable() const {
    return mount.unavailable.empty() ? unavailable_ : mount.unavailable;
  }
  static constexpr unsigned kHolds = kLinks | kFifoEntries;
  unsigned Holds() override { return kHolds; }
  bool HoldLockAsAnotherRun() override {
    folder().Unlock();
    return PosixContractFolder::HoldLockAsAnotherRun();
  }
  std::map<std::string, std::string> Entries() override {
    std::map<std::string, std::string> entries = PosixContractFolder::Entries();
    entries.erase(kLockName);
    return entries;
  }
  std::string Look(const std::string& name) override {
    for (const auto& [stored, what] : Entries()) {
      if (SameNameIgnoringCase(stored, name)) return what;
    }
    return "<absent>";
  }

 private:
  std::string unavailable_;
};

// The spelling under which the current directory stores `name`: the entry
// that answers to it without regard to letter case, or `name` itself.
std::string Stored(const char* name) {
  struct stat st;
  if (lstat(name, &st) == 0) return name;
  std::string stored = name;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) {
      if (SameNameIgnoringCase(entry->d_name, name)) {
        stored = entry->d_name;
        break;
      }
    }
    closedir(dir);
  }
  return stored;
}

bool Exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// The calls of a folder that ignores letter case (a FAT stick, a Windows share
// mounted on Linux), emulated on this one: every name reaches the entry that
// answers to it in any spelling, which keeps its stored spelling, and a rename
// that refuses to replace finds the entry itself under its other spelling.
PosixCalls CaseIgnoringCalls() {
  PosixCalls calls = RealPosixCalls();
  calls.open = [real = calls.open](const char* path, int flags, mode_t mode) {
    return real(Stored(path).c_str(), flags, mode);
  };
  calls.unlink = [real = calls.unlink](const char* path) { return real(Stored(path).c_str()); };
  calls.stat = [real = calls.stat](const char* path, struct stat* st) {
    return real(Stored(path).c_str(), st);
  };
  calls.lstat = [real = calls.lstat](const char* path, struct stat* st) {
    return real(Stored(path).c_str(), st);
  };
  calls.link = [real = calls.link](const char* from, const char* to) {
    if (Exists(Stored(to))) {
      errno = EEXIST;
      return -1;
    }
    return real(Stored(from).c_str(), to);
  };
  calls.linkat = [real = calls.linkat](int from_dir, const char* from, int to_dir, const char* to,
                                       int flags) {
    if (Exists(Stored(to))) {
      errno = EEXIST;
      return -1;
    }
    return real(from_dir, from, to_dir, to, flags);
  };
  calls.renameat2 = [real = calls.renameat2](const char* from, const char* to, unsigned flags) {
    const std::string stored_to = Stored(to);
    if (flags == kRenameNoReplace && Exists(stored_to)) {
      errno = EEXIST;
      return -1;
    }
    return real(Stored(from).c_str(), to, flags);
  };
  return calls;
}

// The POSIX folder on a folder that ignores letter case.
class CaseIgnoringContractFolder : public PosixContractFolder {
 public:
  CaseIgnoringContractFolder() : PosixContractFolder(CaseIgnoringCalls()) {}
  static constexpr unsigned kHolds = kLinks | kFifoEntries;
  unsigned Holds() override { return kHolds; }
  std::string Look(const std::string& name) override {
    for (const auto& [stored, what] : Entries()) {
      if (SameNameIgnoringCase(stored, name)) return what;
    }
    return "<absent>";
  }
};

// The in-memory folder, under either case rule.
class MemoryContractFolder : public ContractFolder {
 public:
  explicit MemoryContractFolder(CaseRule rule) : folder_(rule), rule_(rule) {}

  Folder& folder() override { return folder_; }
  void PutFile(const std::string& name, const std::string& bytes) override {
    folder_.PutFile(name, bytes);
  }
  void AppendTo(const std::string& name, const std::string& bytes) override {
    folder_.AppendTo(name, bytes);
  }
  void ChangeLater(const std::string& name) override { folder_.AppendTo(name, ""); }
  void PutReadOnlyFile(const std::string& name, const std::string& bytes) override {
    folder_.PutFile(name, bytes);
    folder_.SetReadOnly(name, true);
  }
  void PutDirectory(const std::string& name) override { folder_.PutDirectory(name); }
  std::string PutFifo(const std::string& name) override {
    folder_.PutSpecial(name);
    return name;
  }
  std::string PutDevice(const std::string& name) override { return PutFifo(name); }
  std::string PutLink(const std::string&, const std::string&) override { return ""; }  // holds none
  bool HoldLockAsAnotherRun() override {
    folder_.HoldLock();
    return true;
  }
  std::string Look(const std::string& name) override {
    if (rule_ == CaseRule::kTellsApart) return ContractFolder::Look(name);
    for (const auto& [stored, what] : Entries()) {
      if (SameNameIgnoringCase(stored, name)) return what;
    }
    return "<absent>";
  }
  std::map<std::string, std::string> Entries() override {
    std::map<std::string, std::string> entries;
    for (const auto& [name, kind] : folder_.Kinds()) {
      entries[name] = kind == EntryKind::kDirectory ? "<directory>"
                      : kind == EntryKind::kSpecial ? "<special>"
                                                    : folder_.FileBytes(name);
    }
    return entries;
  }
  static unsigned HoldsUnder(CaseRule rule) {
    return rule == CaseRule::kTellsApart ? kFifoEntries | kCaseVariants : unsigned{kFifoEntries};
  }
  unsigned Holds() override { return HoldsUnder(rule_); }
  std::string ExpectedPath() override { return "(memory)"; }

 private:
  MemoryFolder folder_;
  CaseRule rule_;
};

void Check(ContractFolder& folder, const ContractCase& c) {
  Verdict verdict;
  c.check(folder, verdict);
  for (const std::string& broken : verdict.broken()) ADD_FAILURE() << broken;
}

std::string CaseName(const testing::TestParamInfo<ContractCase>& info) { return info.param.name; }

class PosixFolderContract : public testing::TestWithParam<ContractCase> {};
class OldKernelPosixFolderContract : public testing::TestWithParam<ContractCase> {};
class RefusedNoReplacePosixFolderContract : public testing::TestWithParam<ContractCase> {};
class CaseIgnoringPosixFolderContract : public testing::TestWithParam<ContractCase> {};
class NoLinkByDescriptorPosixFolderContract : public testing::TestWithParam<ContractCase> {};
class NoLinkByDescriptorNorNoReplacePosixFolderContract
    : public testing::TestWithParam<ContractCase> {};
class NoHardLinksPosixFolderContract : public testing::TestWithParam<ContractCase> {};
class NumbersByPathFuseFolderContract : public testing::TestWithParam<ContractCase> {};
class AsFatFuseFolderContract : public testing::TestWithParam<ContractCase> {};
class MemoryFolderContract : public testing::TestWithParam<ContractCase> {};
class CaseIgnoringMemoryFolderContract : public testing::TestWithParam<ContractCase> {};

TEST_P(PosixFolderContract, Holds) {
  PosixContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(OldKernelPosixFolderContract, Holds) {
  OldKernelContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(RefusedNoReplacePosixFolderContract, Holds) {
  RefusedNoReplaceContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(CaseIgnoringPosixFolderContract, Holds) {
  CaseIgnoringContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(NoLinkByDescriptorPosixFolderContract, Holds) {
  NoLinkByDescriptorContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(NoLinkByDescriptorNorNoReplacePosixFolderContract, Holds) {
  NoLinkByDescriptorNorNoReplaceContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(NoHardLinksPosixFolderContract, Holds) {
  NoHardLinksContractFolder folder;
  Check(folder, GetParam());
}

TEST_P(NumbersByPathFuseFolderContract, Holds) {
  NumbersByPathContractFolder folder;
  if (!folder.unavailable().empty()) GTEST_SKIP() << folder.unavailable();
  Check(folder, GetParam());
}

TEST_P(AsFatFuseFolderContract, Holds) {
  AsFatContractFolder folder;
  if (!folder.unavailable().empty()) GTEST_SKIP() << folder.unavailable();
  Check(folder, GetParam());
}

TEST_P(MemoryFolderContract, Holds) {
  MemoryContractFolder folder(CaseRule::kTellsApart);
  Check(folder, GetParam());
}

TEST_P(CaseIgnoringMemoryFolderContract, Holds) {
  MemoryContractFolder folder(CaseRule::kIgnores);
  Check(folder, GetParam());
}

// Each suite holds the cases its folder can run; the others are not made.
INSTANTIATE_TEST_SUITE_P(Folder, PosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, OldKernelPosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, RefusedNoReplacePosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, NoLinkByDescriptorPosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, NoLinkByDescriptorNorNoReplacePosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, NoHardLinksPosixFolderContract,
                         testing::ValuesIn(DiskContractFor(PosixContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, CaseIgnoringPosixFolderContract,
                         testing::ValuesIn(DiskContractFor(CaseIgnoringContractFolder::kHolds)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, NumbersByPathFuseFolderContract,
                         testing::ValuesIn(DiskContractFor(NumbersByPathContractFolder::kHolds)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Folder, AsFatFuseFolderContract,
                         testing::ValuesIn(DiskContractFor(AsFatContractFolder::kHolds)), CaseName);
INSTANTIATE_TEST_SUITE_P(
    Folder, MemoryFolderContract,
    testing::ValuesIn(DiskContractFor(MemoryContractFolder::HoldsUnder(CaseRule::kTellsApart))),
    CaseName);
INSTANTIATE_TEST_SUITE_P(
    Folder, CaseIgnoringMemoryFolderContract,
    testing::ValuesIn(DiskContractFor(MemoryContractFolder::HoldsUnder(CaseRule::kIgnores))),
    CaseName);

}  // namespace
}  // namespace sb

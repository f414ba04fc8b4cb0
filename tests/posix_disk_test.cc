// The POSIX disk with system calls that fail or race, through its table of
// calls: what the real file system does only under rare conditions (a full
// disk, a failing close on a network file system, another process planting a
// link between the remove and the create of the work file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "disk/disk-posix.h"
#include "tests/scratch_dir.h"

namespace sb {
namespace {

constexpr char kWork[] = "VXK_TEMP.$$$";

class PosixDiskCalls : public testing::Test {
 protected:
  // Creates the work file through a disk on `calls`, writes `bytes` to it and
  // closes it; false at the first operation that fails.
  bool WriteWorkFile(const PosixCalls& calls, const std::string& bytes) {
    const auto disk = NewPosixDisk(calls);
    const FileId f = disk->CreateNew(kWork);
    if (f == kNoFile) return false;
    const bool written = disk->Write(f, bytes.data(), bytes.size());
    return disk->Close(f) && written;
  }

  ScratchDir dir_;
  WorkingDirectory enter_{dir_.path()};
};

// A long text: more than the write buffer, so that several writes go out.
std::string LongText() { return std::string(100000, 'x') + "\r\n"; }

TEST_F(PosixDiskCalls, WritesAndClosesReportEveryFailure) {
  struct Case {
    const char* what;
    void (*break_calls)(PosixCalls& calls);
  };
  const Case cases[] = {
      {"close fails (EIO)",
       [](PosixCalls& c) {
         c.close = [](int fd) {
           ::close(fd);
           errno = EIO;
           return -1;
         };
       }},
      {"write fails (ENOSPC)",
       [](PosixCalls& c) {
         c.write = [](int, const void*, size_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       }},
      {"write takes no byte",
       [](PosixCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return 0; }; }},
      {"the second write fails",
       [](PosixCalls& c) {
         c.write = [calls = 0](int fd, const void* buf, size_t n) mutable -> ssize_t {
           if (++calls == 2) {
             errno = EIO;
             return -1;
           }
           return ::write(fd, buf, n);
         };
       }},
  };
  for (const Case& c : cases) {
    PosixCalls calls = RealPosixCalls();
    c.break_calls(calls);
    EXPECT_FALSE(WriteWorkFile(calls, LongText())) << c.what;
  }
}

TEST_F(PosixDiskCalls, InterruptedAndShortWritesAndReadsLoseNoByte) {
  PosixCalls calls = RealPosixCalls();
  calls.write = [calls = 0](int fd, const void* buf, size_t n) mutable -> ssize_t {
    if (++calls % 3 == 1) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, buf, n < 1000 ? n : 1000);
  };
  calls.read = [calls = 0](int fd, void* buf, size_t n) mutable -> ssize_t {
    if (++calls % 2 == 1) {
      errno = EINTR;
      return -1;
    }
    return ::read(fd, buf, n < 777 ? n : 777);
  };
  const std::string text = LongText();
  ASSERT_TRUE(WriteWorkFile(calls, text));
  EXPECT_EQ(ReadWholeFile(kWork).size(), text.size());

  const auto disk = NewPosixDisk(calls);
  const FileId f = disk->OpenForReading(kWork);
  ASSERT_NE(f, kNoFile);
  std::string got;
  char block[4096];
  for (int reads = 0; reads < 1000; ++reads) {  // bounded: a reader that never ends fails
    const long n = disk->Read(f, block, sizeof block);
    ASSERT_GE(n, 0);
    if (n == 0) break;
    got.append(block, static_cast<size_t>(n));
  }
  EXPECT_TRUE(disk->Close(f));
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "the bytes read back differ from those written";
}

// Another process's file, made under `path` where nothing stands.
void PlantFile(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "theirs", 6), 6);
  ::close(fd);
}

// Another process makes an entry under the work file's name right after the
// disk removed what stood there: the create must fail rather than write
// through a link or into a file that is not the tool's own.
TEST_F(PosixDiskCalls, CreateNewRefusesAnEntryThatAppearsAfterTheRemove) {
  struct Case {
    const char* what;
    void (*plant)(const char* path);
    const char* victim;        // the file the planted entry leads to
    const char* victim_bytes;  // what it must still hold; nullptr: it must not exist
  };
  const Case cases[] = {
      {"a link to an existing file", [](const char* p) { ASSERT_EQ(symlink("victim.txt", p), 0); },
       "victim.txt", "keep"},
      {"a dangling link", [](const char* p) { ASSERT_EQ(symlink("made.txt", p), 0); }, "made.txt",
       nullptr},
      {"a regular file", PlantFile, kWork, "theirs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("victim.txt", "keep");
    unlink(kWork);
    unlink("made.txt");
    PosixCalls calls = RealPosixCalls();
    calls.unlink = [plant = c.plant](const char* path) {
      const int removed = ::unlink(path);
      plant(path);
      return removed;
    };
    EXPECT_FALSE(WriteWorkFile(calls, "ours"));
    const auto files = dir_.Files();
    if (c.victim_bytes) {
      EXPECT_EQ(files.count(c.victim) ? files.at(c.victim) : "<absent>", c.victim_bytes);
    } else {
      EXPECT_EQ(files.count(c.victim), 0u) << c.victim << " was made through the link";
    }
  }
}

// Where the file system cannot rename without replacing, the disk links the
// new name and unlinks the old one; when the unlink fails, the new name goes
// again, and the folder is as it was.
TEST_F(PosixDiskCalls, ARenameByLinkThatCannotUnlinkTheOldNameLeavesTheFolderAsItWas) {
  dir_.Write("vxk_temp.txt", "input");
  PosixCalls calls = RealPosixCalls();
  calls.rename_noreplace = [](const char*, const char*) {
    errno = EINVAL;
    return -1;
  };
  calls.unlink = [](const char* path) {
    if (std::string(path) == "vxk_temp.txt") {
      errno = EACCES;
      return -1;
    }
    return ::unlink(path);
  };
  EXPECT_FALSE(NewPosixDisk(calls)->Rename("vxk_temp.txt", "VXK_TEMP.IN"));
  EXPECT_EQ(dir_.Files(), (std::map<std::string, std::string>{{"vxk_temp.txt", "input"}}));
}

}  // namespace
}  // namespace sb

#include "tests/support/fuse_calls.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace sb {

class PathNumbers {
 public:
  // The number the name `path` shows for the file `real`: the one it has
  // shown since it came to stand for that file, or a new one.
  ino_t Of(const std::string& path, ino_t real) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& [file, number] = by_path_[path];
    if (number == 0 || file != real) {
      file = real;
      number = next_++;
    }
    return number;
  }
  void Forget(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    by_path_.erase(path);
  }
  void Opened(int fd, ino_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    by_fd_[fd] = number;
  }
  void Closed(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    by_fd_.erase(fd);
  }
  // The number of the name `fd` was opened by; `real` for one not known.
  ino_t OfOpen(int fd, ino_t real) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = by_fd_.find(fd);
    return found == by_fd_.end() ? real : found->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<ino_t, ino_t>> by_path_;
  std::map<int, ino_t> by_fd_;
  ino_t next_ = 1;
};

std::shared_ptr<PathNumbers> NewPathNumbers() { return std::make_shared<PathNumbers>(); }

PosixCalls AsFuseWithoutUseIno(PosixCalls calls, std::shared_ptr<PathNumbers> numbers) {
  const auto real = std::make_shared<const PosixCalls>(calls);
  calls.renameat2 = [](const char*, const char*, unsigned) {
    errno = EINVAL;  // the high-level API passes no rename flags on
    return -1;
  };
  for (auto* look : {&calls.stat, &calls.lstat}) {
    const auto real_look = look == &calls.stat ? real->stat : real->lstat;
    *look = [real_look, numbers](const char* path, struct stat* st) {
      const int result = real_look(path, st);
      if (result == 0) st->st_ino = numbers->Of(path, st->st_ino);
      return result;
    };
  }
  calls.open = [real, numbers](const char* path, int flags, mode_t mode) {
    const int fd = real->open(path, flags, mode);
    struct stat st;
    if (fd >= 0 && real->fstat(fd, &st) == 0) numbers->Opened(fd, numbers->Of(path, st.st_ino));
    return fd;
  };
  calls.fstat = [real, numbers](int fd, struct stat* st) {
    const int result = real->fstat(fd, st);
    if (result == 0) st->st_ino = numbers->OfOpen(fd, st->st_ino);
    return result;
  };
  calls.close = [real, numbers](int fd) {
    numbers->Closed(fd);
    return real->close(fd);
  };
  calls.link = [real, numbers](const char* from, const char* to) {
    const int result = real->link(from, to);
    if (result == 0) numbers->Forget(to);  // a new name: a new node
    return result;
  };
  calls.linkat = [real, numbers](int from_dir, const char* from, int to_dir, const char* to,
                                 int flags) {
    const int result = real->linkat(from_dir, from, to_dir, to, flags);
    if (result == 0) numbers->Forget(to);  // a new name: a new node
    return result;
  };
  calls.unlink = [real, numbers](const char* path) {
    const int result = real->unlink(path);
    if (result == 0) numbers->Forget(path);
    return result;
  };
  return calls;
}

}  // namespace sb

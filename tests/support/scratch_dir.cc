/*
 * Gives a test a temporary folder of its own and reads back what a run left there. ScratchDir
 * makes the folder and removes it with its whole contents when it goes out of scope.
 * WorkingDirectory changes the current directory, which the whole process shares, and returns to
 * the previous one on destruction.
 */
#include "tests/support/scratch_dir.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sb {
namespace {

void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a link to a folder is unlinked below and its target stays
  // untouched.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* dir = opendir(path.c_str())) {
      while (const dirent* e = readdir(dir)) {
        // Following these two entries would recurse without end or climb out of the tree.
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
          RemoveTree(path + "/" + e->d_name);
        }
      }
      closedir(dir);
    }
    // rmdir removes only an empty folder, so the entries have to go first.
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

WorkingDirectory::WorkingDirectory(const std::string& path) {
  if (!getcwd(previous_, sizeof previous_) || chdir(path.c_str()) != 0) {
    ADD_FAILURE() << "cannot enter " << path;
  }
}

WorkingDirectory::~WorkingDirectory() {
  if (chdir(previous_) != 0) ADD_FAILURE() << "cannot return to " << previous_;
}

ScratchDir::ScratchDir() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/shadowbox-e2e-XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a writable string.
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

void ScratchDir::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << contents;
}

void ScratchDir::MakeDirectory(const std::string& name) const {
  mkdir((path_ + "/" + name).c_str(), 0755);
}

void ScratchDir::MarkReadOnly(const std::string& name) const {
  if (chmod((path_ + "/" + name).c_str(), 0444) != 0) ADD_FAILURE() << "cannot mark " << name;
}

namespace {

// A file's contents, or what else stands there, without following a link
// and without opening anything that could block.
std::string Describe(const std::string& full) {
  struct stat st;
  if (lstat(full.c_str(), &st) != 0) return "<gone>";
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(full.c_str(), target, sizeof target);
    // readlink adds no closing NUL, so the length comes from n; a failure gives an empty target.
    return "<link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0) + ">";
  }
  if (S_ISDIR(st.st_mode)) return "<directory>";
  if (!S_ISREG(st.st_mode)) return "<special>";
  return ReadWholeFile(full);
}

}  // namespace

std::map<std::string, std::string> FilesIn(const std::string& path) {
  std::map<std::string, std::string> files;
  DIR* dir = opendir(path.c_str());
  // A folder that cannot be opened looks the same as an empty one to the caller.
  if (!dir) return files;
  while (const dirent* e = readdir(dir)) {
    // Skips only "." and "..", so other names that start with a dot are listed.
    if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || strcmp(e->d_name, "..") == 0)) continue;
    std::string full = path + "/" + e->d_name;
    files[e->d_name] = Describe(full);
  }
  closedir(dir);
  return files;
}

std::map<std::string, std::string> ScratchDir::Files() const { return FilesIn(path_); }

std::set<std::string> ScratchDir::ReadOnlyFiles() const {
  std::set<std::string> read_only;
  for (const auto& entry : Files()) {
    struct stat st;
    // Read-only means that no write bit is set for anyone: 0444 & 0222 is 0, while 0644 & 0222
    // leaves 0200.
    if (lstat((path_ + "/" + entry.first).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & 0222) == 0) {
      read_only.insert(entry.first);
    }
  }
  return read_only;
}

}  // namespace sb

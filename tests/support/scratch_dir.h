// A fresh temporary directory for one test run, removed with everything in
// it at the end, and the files it holds.
#pragma once

#include <climits>
#include <map>
#include <set>
#include <string>

namespace sb {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& contents) const;
  void MakeDirectory(const std::string& name) const;
  // Takes every write permission from the file `name`: marks it read-only.
  void MarkReadOnly(const std::string& name) const;
  // Every entry by name: a file's contents, "<directory>", "<special>" (a FIFO,
  // a device) or "<link to TARGET>"; a link is never followed.
  std::map<std::string, std::string> Files() const;
  // The regular files that no one may write.
  std::set<std::string> ReadOnlyFiles() const;

 private:
  std::string path_;
};

// Enters a directory and returns to where it was, whatever happens between.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  char previous_[PATH_MAX] = {};
};

// Every entry of the directory `path`, described as ScratchDir::Files does.
std::map<std::string, std::string> FilesIn(const std::string& path);

// The whole contents of the file at `path`; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace sb

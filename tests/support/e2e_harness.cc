#include "tests/support/e2e_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sb::e2e {
namespace {

// What tests/windows/wine-run.sh exits with, and the start of what it says, when Wine
// never started the program: the status is Wine's, not the tool's.
constexpr int kToolNeverStarted = 125;
constexpr const char* kNeverStartedNote = "wine-run: Wine did not start ";

std::string WithoutCr(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::vector<std::string> ToolCommand() {
  std::vector<std::string> words;
  if (const char* run = getenv("SHADOWBOX_RUN"); run && *run) {
    std::istringstream in(run);
    for (std::string w; in >> w;) words.push_back(w);
  } else {
    words.push_back(SHADOWBOX_BINARY);
  }
  return words;
}

}  // namespace

namespace {

// Starts the tool in `dir` with `args`, its console streams going to the two
// paths. With a `gate` pipe the child first waits until every write end of it
// is closed, so that several runs can be let go at the same moment.
pid_t Start(const std::string& dir, const std::vector<std::string>& args, const RunLimits& limits,
            const std::string& out_path, const std::string& err_path, const int* gate) {
  std::vector<std::string> words = ToolCommand();
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    if (limits.max_file_size >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl;
      rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(limits.max_file_size);
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    if (gate) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) > 0) {
      }
      close(gate[0]);
    }
    const LanguageVariables& language = limits.language;
    for (const auto& [name, value] :
         {std::pair{"SHADOWBOX_LANG", language.shadowbox_lang},
          std::pair{"LC_ALL", language.lc_all}, std::pair{"LC_MESSAGES", language.lc_messages}}) {
      if (value != nullptr) setenv(name, value, 1);
      if (value == nullptr) unsetenv(name);
    }
    // LANG only where a run asks: Wine reads its own system's language from it.
    if (language.lang != nullptr) setenv("LANG", language.lang, 1);
    if (limits.max_seconds > 0) alarm(limits.max_seconds);  // a pending alarm survives execv
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

RunResult Run(const ScratchDir& dir, const std::vector<std::string>& args,
              const RunLimits& limits) {
  return RunIn(dir.path(), args, limits);
}

RunResult RunIn(const std::string& dir, const std::vector<std::string>& args,
                const RunLimits& limits) {
  // The console output goes beside the directory, not into it.
  const std::string out_path = dir + ".out";
  const std::string err_path = dir + ".err";
  RunResult result;
  result.status = Wait(Start(dir, args, limits, out_path, err_path, nullptr));
  result.out = WithoutCr(ReadWholeFile(out_path));
  result.err = WithoutCr(ReadWholeFile(err_path));
  if (result.status == kToolNeverStarted && result.err.rfind(kNeverStartedNote, 0) == 0) {
    ADD_FAILURE() << "the tool never ran; its status is Wine's: " << result.err;
  }
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  result.files = FilesIn(dir);
  return result;
}

std::vector<RunResult> RunTogether(const ScratchDir& dir, const std::vector<std::string>& args,
                                   int count, const RunLimits& limits) {
  int gate[2];
  if (pipe(gate) != 0) return {};
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    const std::string base = dir.path() + "." + std::to_string(i);
    pids.push_back(Start(dir.path(), args, limits, base + ".out", base + ".err", gate));
  }
  close(gate[0]);
  close(gate[1]);  // lets every run go at once
  std::vector<RunResult> results(pids.size());
  for (size_t i = 0; i < pids.size(); ++i) results[i].status = Wait(pids[i]);
  const std::map<std::string, std::string> files = dir.Files();
  for (size_t i = 0; i < pids.size(); ++i) {
    const std::string base = dir.path() + "." + std::to_string(i);
    results[i].out = WithoutCr(ReadWholeFile(base + ".out"));
    results[i].err = WithoutCr(ReadWholeFile(base + ".err"));
    unlink((base + ".out").c_str());
    unlink((base + ".err").c_str());
    results[i].files = files;
  }
  return results;
}

RunResult RunOn(const std::string& exchange, const std::vector<std::string>& args) {
  ScratchDir dir;
  dir.Write("vxk_temp.txt", exchange);
  return Run(dir, args);
}

bool TargetIsWindows() {
  const char* target = getenv("SHADOWBOX_TARGET");
  return target && strcmp(target, "windows") == 0;
}

std::string StoredExchangeName(const std::string& host_spelling) {
  return TargetIsWindows() ? "VXK_TEMP.TXT" : host_spelling;
}

}  // namespace sb::e2e

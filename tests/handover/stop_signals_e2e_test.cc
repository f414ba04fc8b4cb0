// The built tool given SIGINT, SIGTERM or SIGHUP at many moments of its run,
// as Ctrl+C, a closed terminal or a kill give them: whenever the signal
// comes, the run ends its hand-over first, and no input is left under a
// transit name. The tool that waits 2 ms before each call that names an
// entry (slow_run) spends most of its run holding its claim, so the signals
// reach every step of the hand-over; the tool itself, on a large file, is
// reached where its run happens to be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace sb {
namespace {

using Files = std::map<std::string, std::string>;

constexpr char kHost[] = "vxk_temp.txt";
constexpr char kStopped[] =
    "Interrupted: the tool was asked to stop, and stopped once the exchange file was safe: ";

// One run of `tool` in a fresh folder holding `input`, given `signal` after
// `delay` (none where `signal` is 0).
struct SignalledRun {
  bool exited = false;  // false when the signal ended the process itself
  int status = 0;
  std::string err;
  Files files;
  long elapsed_us = 0;
};

SignalledRun RunAndSignal(const std::string& tool, const std::string& input, int signal,
                          std::chrono::microseconds delay) {
  ScratchDir dir;
  dir.Write(kHost, input);
  const ScratchDir beside;  // for its standard error, outside its folder
  const std::string err_path = beside.path() + "/err";
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe after a fork in a process with threads.
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(null, 1);
    dup2(err, 2);
    execl(tool.c_str(), tool.c_str(), "/f2", static_cast<char*>(nullptr));
    _exit(127);
  }
  SignalledRun run;
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  if (signal != 0) {
    std::this_thread::sleep_for(delay);
    kill(pid, signal);  // a run that has ended already is a zombie: no effect
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  run.elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - started)
                       .count();
  run.exited = WIFEXITED(wait_status);
  run.status = run.exited ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
  run.err = ReadWholeFile(err_path);
  run.files = dir.Files();
  return run;
}

// What the runs of one setting came to.
struct Tally {
  int unstarted = 0;   // the signal came before main set its handlers: nothing touched
  int completed = 0;   // the signal came after the run's last step: status 0
  int untouched = 0;   // stopped before the claim
  int given_back = 0;  // stopped while it held the claim: the file given back
  int delivered = 0;   // stopped as it delivered: the result delivered
  int broken = 0;      // any other end
  std::string first_broken;
};

// Where a run ended: one of the ends a stop may have, or what else.
std::string Broken(const SignalledRun& run, const std::string& input, const std::string& result,
                   Tally& tally) {
  if (!run.exited) {
    // Before the handlers stand, the signal ends the process, as any kill
    // that cannot be caught does: that is well only before the claim.
    if (run.files != Files{{kHost, input}}) {
      return "ended by signal " + std::to_string(-run.status) + " after it touched the folder";
    }
    ++tally.unstarted;
    return "";
  }
  for (const auto& [name, bytes] : run.files) {
    // A work file stays after a stop, as after a failure.
    if (name != kHost && name != "VXK_TEMP.$$$") return "left " + name;
  }
  const auto host = run.files.find(kHost);
  if (host == run.files.end()) return "nothing under the host's name";
  const std::string last =
      run.err.empty() ? "" : run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  const std::string where = last.rfind(kStopped, 0) == 0 ? last.substr(sizeof kStopped - 1) : "";
  if (run.status == 0 && host->second == result && run.err.empty()) {
    ++tally.completed;
  } else if (run.status == 255 && host->second == input &&
             where == "the tool left it as it was; start the command again.\n") {
    ++tally.untouched;
  } else if (run.status == 1 && host->second == input &&
             where == "the exchange file keeps its input; start the command again.\n") {
    ++tally.given_back;
  } else if (run.status == 1 && host->second == result &&
             where ==
                 "its result, which it had begun to deliver, is in vxk_temp.txt; start the "
                 "command again.\n") {
    ++tally.delivered;
  } else {
    return "status " + std::to_string(run.status) + ", lines: " + run.err;
  }
  return "";
}

// Holds one run to the rules of a stop, and counts where it was stopped.
void Count(const SignalledRun& run, const std::string& input, const std::string& result,
           Tally& tally) {
  const std::string broken = Broken(run, input, result, tally);
  if (broken.empty()) return;
  if (tally.broken++ == 0) tally.first_broken = broken;
}

// `runs` runs of `tool` on `input`, each given `signal` after a delay that
// goes evenly from nothing to a little more than a whole run takes, four at
// a time.
Tally StopAtEveryMoment(const std::string& tool, const std::string& input, int signal, int runs) {
  // How long a run alone takes: the median of three, as the machine's load
  // sways it.
  std::vector<long> alone_us;
  std::string result;
  for (int i = 0; i < 3; ++i) {
    const SignalledRun alone = RunAndSignal(tool, input, 0, {});
    EXPECT_EQ(alone.status, 0) << alone.err;
    result = alone.files.count(kHost) ? alone.files.at(kHost) : "";
    alone_us.push_back(alone.elapsed_us);
  }
  std::sort(alone_us.begin(), alone_us.end());
  const long span_us = alone_us[1] * 5 / 4;
  Tally tally;
  std::mutex counting;
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (int i = next++; i < runs; i = next++) {
        const SignalledRun run =
            RunAndSignal(tool, input, signal, std::chrono::microseconds(span_us * i / runs));
        const std::lock_guard<std::mutex> lock(counting);
        Count(run, input, result, tally);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::cout << tool.substr(tool.rfind('/') + 1) << ", signal " << signal << ": " << runs
            << " runs over " << span_us / 1000.0 << " ms: " << tally.unstarted
            << " before the handlers, " << tally.untouched << " before the claim, "
            << tally.given_back << " given back, " << tally.delivered
            << " delivered as they stopped, " << tally.completed << " completed, " << tally.broken
            << " otherwise\n";
  return tally;
}

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

TEST(StopSignals, ARunStoppedAtAnyMomentLeavesNoInputUnderATransitName) {
  const std::string input = "# drawn by the host\r\nlc5\r\nhn 10 20 110 70\r\n";
  for (const int signal : kSignals) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const Tally tally = StopAtEveryMoment(SHADOWBOX_SLOW_RUN, input, signal, 100);
    EXPECT_EQ(tally.broken, 0) << "the first: " << tally.first_broken;
    // The signals reached the run while it held its claim, and as it
    // delivered.
    EXPECT_GE(tally.given_back, 20);
    EXPECT_GE(tally.delivered, 1);
  }
}

TEST(StopSignals, TheToolItselfStoppedOnALargeFileLeavesNoInputUnderATransitName) {
  std::string input = "hn 10 20 110 70\r\n";
  for (int i = 0; i < 50000 - 1; ++i) input += "lc1\r\n";
  for (const int signal : kSignals) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const Tally tally = StopAtEveryMoment(SHADOWBOX_BINARY, input, signal, 60);
    EXPECT_EQ(tally.broken, 0) << "the first: " << tally.first_broken;
  }
}

}  // namespace
}  // namespace sb

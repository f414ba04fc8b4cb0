// A run asked to stop (Ctrl+C, the console closing, a termination signal)
// between any two of its file operations: it ends its hand-over first, the
// host's file given back, or the result it had begun to deliver delivered,
// and never left under a transit name; then it ends as a stopped run, its
// last line saying where the file is. (The built tool given the real
// signals: tests/handover/stop_signals_e2e_test.cc.)
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "driver/run.h"
#include "driver/stop_request.h"
#include "format/console.h"
#include "tests/handover/host_file.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"
#include "tests/support/repeated.h"

namespace sb {
namespace {

constexpr char kStopped[] =
    "Interrupted: the tool was asked to stop, and stopped once the exchange file was safe: ";

struct StoppedRun {
  RunResult run;
  std::string log;
};

// A run of `input` with `words` that is asked to stop just before its
// `n`-th file operation, or before it begins with `n` 0.
StoppedRun RunStoppedAt(const std::string& input, const std::vector<std::string>& words, long n) {
  MemoryFolderWithFaults f(input);
  StopRequest stop;
  if (n == 0) stop.Ask();
  f.disk.BeforeOperation(n, [&stop] { stop.Ask(); });
  StringConsole console;
  StoppedRun stopped;
  stopped.run.status = RunMain(words, f.disk, console, Language::kEnglish, stop);
  stopped.run.files = f.folder.Files();
  stopped.run.err = console.err;
  stopped.log = f.disk.log();
  return stopped;
}

// The number of the `nth` operation `what` in `log`, counted from 1; 0
// when there is none.
long NthOperation(const std::string& log, const std::string& what, int nth) {
  long n = 1;
  for (size_t start = 0; start < log.size(); ++n) {
    const size_t end = log.find('\n', start);
    if (log.compare(start, end - start, what) == 0 && --nth == 0) return n;
    start = end + 1;
  }
  return 0;
}

// The last line of `err`.
std::string LastLine(const std::string& err) {
  const size_t start = err.rfind('\n', err.size() - 2);
  return err.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(Stop, AStopAtAnyOperationEndsTheHandOverFirstAndStrandsNothing) {
  const std::string sample = "# drawn by the host\nlc5\nhn 10 20 110 70\nhp1 10 20\n";
  const std::string large = Repeated(400, "# " + std::string(240, 'c') + "\r\n") + "hn 0 0 40 30";
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> words;
  } cases[] = {
      {"sample", sample, {"/f2"}},
      {"sample at test level 1", sample, {"/t1"}},
      {"large file", large, {"/f5"}},
  };
  long stops = 0;
  for (const auto& c : cases) {
    MemoryFolderWithFaults clean(c.input);
    const RunResult done = RunThrough(clean, c.words);
    ASSERT_EQ(done.status, 0) << done.err;
    const bool test_level = c.words[0] == "/t1";
    const std::string result =
        test_level ? done.files.at(kWorkName) : done.files.at(kHostExchangeName);
    // Finish begins with its look at the input's state, the second of the
    // run: a stop from then on comes as the hand-over ends, and the delivery
    // it has begun is finished; one before it gives the file back.
    const long finish = NthOperation(clean.disk.log(), "State(VXK_x2x2.$$$)", 2);
    ASSERT_GT(finish, 0) << clean.disk.log();
    for (long n = 0; n <= clean.disk.operations(); ++n) {
      const StoppedRun s = RunStoppedAt(c.input, c.words, n);
      const RunResult& run = s.run;
      SCOPED_TRACE(std::string(c.name) + ", stopped before operation " + std::to_string(n) + "\n" +
                   s.log + run.err);
      for (const char* transit : {kTransitName1, kTransitName2}) {
        EXPECT_EQ(run.files.count(transit), 0u) << "the input left under " << transit;
      }
      ASSERT_EQ(run.files.count(kHostExchangeName), 1u);
      const std::string& host = run.files.at(kHostExchangeName);
      const std::string last = LastLine(run.err);
      ASSERT_EQ(last.rfind(kStopped, 0), 0u) << "the last line says that the run stopped";
      const std::string where = last.substr(sizeof kStopped - 1);
      // A test level keeps its input whatever the moment.
      EXPECT_EQ(host == result && !test_level, n >= finish && !test_level)
          << "delivered where it stopped";
      if (host == c.input) {
        const bool touched = s.log.find("Rename(") != std::string::npos;
        EXPECT_EQ(run.status, touched ? 1 : -1);
        EXPECT_EQ(where, touched ? "the exchange file keeps its input; start the command again.\n"
                                 : "the tool left it as it was; start the command again.\n");
      } else {
        // The stop came as the result was delivered: delivered it is, and the
        // run has stopped all the same.
        EXPECT_EQ(host, result);
        EXPECT_FALSE(test_level);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(where,
                  "its result, which it had begun to deliver, is in vxk_temp.txt; start the "
                  "command again.\n");
      }
      if (::testing::Test::HasFailure()) return;
      ++stops;
    }
  }
  std::cout << "runs stopped at each operation: " << stops << "\n";
}

// Asked to stop before it began, the run makes no file operation at all,
// not even the lock.
TEST(Stop, AStopBeforeTheClaimTouchesNothing) {
  const StoppedRun s = RunStoppedAt(kInput, {"/f1"}, 0);
  EXPECT_EQ(s.log, "");
  EXPECT_EQ(s.run.status, -1);
  EXPECT_EQ(s.run.err,
            std::string(kStopped) + "the tool left it as it was; start the command again.\n");
  EXPECT_EQ(s.run.files, (Files{{kHostExchangeName, kInput}}));
}

// A stop whose give-back then failed leaves the input under the claim name,
// and the lines say so and where.
TEST(Stop, AStopWhoseGiveBackFailedNamesTheClaimName) {
  const auto stopped = [](const std::set<long>& failing, std::string* log) {
    MemoryFolderWithFaults f(kInput);
    StopRequest stop;
    f.disk.Before("Open(write, VXK_TEMP.$$$)", [&stop] { stop.Ask(); });
    f.disk.FailAtEach(failing);
    StringConsole console;
    RunResult run;
    run.status = RunMain({}, f.disk, console, Language::kEnglish, stop);
    run.err = console.err;
    run.files = f.folder.Files();
    *log = f.disk.log();
    return run;
  };
  std::string log;
  // The work file, made just before the stop, stays for a look, as after a
  // failure; the next run replaces it.
  ASSERT_EQ(stopped({}, &log).files, (Files{{kHostExchangeName, kInput}, {kWorkName, ""}}));
  const long give_back = NthOperation(log, "Rename(VXK_x2x2.$$$, vxk_temp.txt)", 1);
  ASSERT_GT(give_back, 0) << log;
  // The give-back and its one try again.
  const RunResult run = stopped({give_back, give_back + 1}, &log);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            std::string(kStopped) +
                "the tool could not give it its name back; start the command again.\nCannot "
                "rename file: VXK_x2x2.$$$ \nInput kept: the exchange file as the host wrote it is "
                "in VXK_x2x2.$$$; rename it to vxk_temp.txt and start the command again.\n");
  EXPECT_EQ(run.files, (Files{{kTransitName2, kInput}, {kWorkName, ""}}));
}

}  // namespace
}  // namespace sb

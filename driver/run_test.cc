// The ways a run can end that only a failing disk can provoke: what the
// exchange file and the work file hold afterwards, the message and the status.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/faulty_disk.h"
#include "tests/inprocess_run.h"

namespace sb {
namespace {

const char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";
const char kInputCrlf[] = "# drawn by the host\r\nlc5\r\nhn 0 0 40 30\r\n";

// What the work file holds after the failure.
enum class Work { kCopyOfInput, kEmpty, kResult, kPartial };

struct OutcomeCase {
  const char* failing;  // the operation made to fail, as FaultyDisk describes it
  long occurrence;
  const char* err;
  Work work;
};

TEST(RunOutcome, EachFailureLeavesTheInputAndSaysWhy) {
  FaultyFolder clean(kInput);
  const MemoryRun normal = RunThrough(clean, {});
  ASSERT_EQ(normal.status, 0);
  const std::string result = normal.files.at("vxk_temp.txt");

  const OutcomeCase cases[] = {
      // The work file cannot be opened for the result: it keeps the counting copy.
      {"Open(write, VXK_TEMP.$$$)", 2, "Cannot open file: VXK_TEMP.$$$ \n", Work::kCopyOfInput},
      // The counting copy's work file cannot be closed: the input is kept.
      {"Close", 1, "Cannot write file: VXK_TEMP.$$$ \n", Work::kEmpty},
      // The exchange file cannot be opened for the scan: the work file stays empty.
      {"Open(read, VXK_TEMP.TXT)", 2, "Cannot open file: VXK_TEMP.TXT \n", Work::kEmpty},
      // The counting copy cannot read the exchange file.
      {"Read", 1, "Cannot read file: VXK_TEMP.TXT \n", Work::kEmpty},
      // The scan cannot read it to its end (the counting copy took two reads).
      {"Read", 3, "Cannot read file: VXK_TEMP.TXT \n", Work::kPartial},
      // The work file's buffered records never reach the disk.
      {"Flush", 1, "Cannot write file: VXK_TEMP.$$$ \n", Work::kPartial},
      // The complete result cannot be handed over: the work file keeps it.
      {"Deliver(VXK_TEMP.$$$, vxk_temp.txt)", 1, "Cannot write file: VXK_TEMP.TXT \n",
       Work::kResult},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " #" + std::to_string(c.occurrence));
    FaultyFolder f(kInput);
    f.disk.FailOn(c.failing, c.occurrence);
    const MemoryRun run = RunThrough(f, {});
    ASSERT_EQ(f.disk.faults(), 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.files.at("vxk_temp.txt"), kInput);
    ASSERT_EQ(run.files.size(), 2u);
    const std::string& work = run.files.at("VXK_TEMP.$$$");
    switch (c.work) {
      case Work::kCopyOfInput:
        EXPECT_EQ(work, kInputCrlf);
        break;
      case Work::kEmpty:
        EXPECT_EQ(work, "");
        break;
      case Work::kResult:
        EXPECT_EQ(work, result);
        break;
      case Work::kPartial:
        EXPECT_NE(work, result);
        break;
    }
  }
}

}  // namespace
}  // namespace sb

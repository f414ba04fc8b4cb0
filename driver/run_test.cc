// The ways a run can end that only a failing disk can provoke: what the
// exchange file and the work file hold afterwards, the message and the status.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"

namespace sb {
namespace {

const char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";

// What the work file holds after the failure.
enum class Work { kNone, kEmpty, kResult, kPartial };

struct OutcomeCase {
  const char* failing;  // the operation made to fail, as FaultyFolder describes it
  long occurrence;
  std::vector<std::string> words;
  int status;
  const char* err;
  Work work;
};

TEST(RunOutcome, EachFailureLeavesTheInputAndSaysWhy) {
  MemoryFolderWithFaults clean(kInput);
  const RunResult normal = RunThrough(clean, {});
  ASSERT_EQ(normal.status, 0);
  const std::string result = normal.files.at("vxk_temp.txt");

  const OutcomeCase cases[] = {
      // The work file cannot be created: nothing of the run is left.
      {"Open(write, VXK_TEMP.$$$)", 1, {}, -1, "Cannot open file: VXK_TEMP.$$$ \n", Work::kNone},
      // The count cannot read the exchange file: no work file is made.
      {"Read(VXK_x2x2.$$$)", 1, {}, 1, "Cannot read file: VXK_TEMP.TXT \n", Work::kNone},
      // The count cannot tell the file's state, which the scan is held to.
      {"State(VXK_x2x2.$$$)", 1, {}, 1, "Cannot read file: VXK_TEMP.TXT \n", Work::kNone},
      // The exchange file cannot be read again for the scan: the work file stays empty.
      {"Rewind(VXK_x2x2.$$$)", 1, {}, 1, "Cannot read file: VXK_TEMP.TXT \n", Work::kEmpty},
      // The scan cannot read it to its end (the count took two reads).
      {"Read(VXK_x2x2.$$$)", 3, {}, 1, "Cannot read file: VXK_TEMP.TXT \n", Work::kPartial},
      // The scan's end cannot tell whether the file changed since the count.
      {"State(VXK_x2x2.$$$)", 2, {}, 1, "Cannot read file: VXK_TEMP.TXT \n", Work::kResult},
      // A record does not reach the work file.
      {"Write(VXK_TEMP.$$$)", 1, {}, 1, "Cannot write file: VXK_TEMP.$$$ \n", Work::kPartial},
      // The close before the delivery reports that written bytes were lost.
      {"Close(VXK_TEMP.$$$)", 1, {}, 1, "Cannot write file: VXK_TEMP.$$$ \n", Work::kEmpty},
      // So does the close of a test run's work file.
      {"Close(VXK_TEMP.$$$)", 1, {"/t2"}, 1, "Cannot write file: VXK_TEMP.$$$ \n", Work::kEmpty},
      // The complete result cannot be handed over: the work file keeps it.
      {"Deliver(VXK_TEMP.$$$, vxk_temp.txt)",
       1,
       {},
       1,
       "Cannot write file: VXK_TEMP.TXT \n",
       Work::kResult},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " #" + std::to_string(c.occurrence));
    MemoryFolderWithFaults f(kInput);
    f.disk.FailOn(c.failing, c.occurrence);
    const RunResult run = RunThrough(f, c.words);
    ASSERT_EQ(f.disk.faults(), 1) << f.disk.log();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.files.at("vxk_temp.txt"), kInput);
    EXPECT_EQ(run.files.size(), c.work == Work::kNone ? 1u : 2u);
    if (c.work == Work::kNone) continue;
    const std::string& work = run.files.at("VXK_TEMP.$$$");
    switch (c.work) {
      case Work::kEmpty:
        EXPECT_EQ(work, "");
        break;
      case Work::kResult:
        EXPECT_EQ(work, result);
        break;
      case Work::kPartial:
        EXPECT_NE(work, result);
        break;
      case Work::kNone:
        break;
    }
  }
}

}  // namespace
}  // namespace sb

// The report table: every outcome of the hand-over has its row, and the
// row's status and lines are what a run that ends so writes.
#include "driver/report.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

// The text the first line of `first` begins with.
std::string FirstLineText(FirstLine first, const HandoverEnd& end) {
  switch (first) {
    case FirstLine::kNone:
      return "";
    case FirstLine::kCannotOpenExchange:
      return "Cannot open file: VXK_TEMP.TXT \n";
    case FirstLine::kCannotOpenWork:
      return "Cannot open file: VXK_TEMP.$$$ \n";
    case FirstLine::kCannotReadExchange:
      return "Cannot read file: VXK_TEMP.TXT \n";
    case FirstLine::kCannotWriteWork:
      return "Cannot write file: VXK_TEMP.$$$ \n";
    case FirstLine::kCannotWriteHome:
      return "Cannot write file: VXK_TEMP.TXT \n";
    case FirstLine::kCannotRenameHost:
      return "Cannot rename file: " + end.host.name + " \n";
    case FirstLine::kRefusedForLength:
      return "Refused file: VXK_TEMP.TXT has more than 50000 lines \n";
  }
  return "?";
}

// An end with `outcome`, after a hold of another program where the row's
// second line comes from the failure.
HandoverEnd EndWith(HandoverOutcome outcome) {
  HandoverEnd end;
  end.outcome = outcome;
  end.folder = "F";
  end.claim = kTransitName2;
  end.interrupted = kTransitName1;
  end.host = HostFile{HostFile::Place::kGivenBack, kHostExchangeName};
  end.failure = DiskStatus::Failure(DiskOp::kOpen, DiskCause::kHeld, kTransitName2);
  return end;
}

TEST(ReportTable, HasOneRowForEveryOutcomeInItsOrder) {
  const size_t outcomes = static_cast<size_t>(HandoverOutcome::kNotDelivered) + 1;
  ASSERT_EQ(kOutcomeTableSize, outcomes);
  for (size_t i = 0; i < outcomes; ++i) {
    EXPECT_EQ(static_cast<size_t>(kOutcomeTable[i].outcome), i) << "row " << i;
  }
}

TEST(ReportTable, EveryOutcomeEndsWithItsStatusAndItsLines) {
  for (size_t i = 0; i < kOutcomeTableSize; ++i) {
    const OutcomeRow& row = kOutcomeTable[i];
    SCOPED_TRACE("row " + std::to_string(i));
    const HandoverEnd end = EndWith(row.outcome);
    StringConsole console;
    EXPECT_EQ(ReportEnd(console, end, PipelineNote{}), row.status);
    const std::string first = FirstLineText(row.first, end);
    EXPECT_EQ(console.err.rfind(first, 0), 0u) << console.err;
    const std::string rest = console.err.substr(first.size());
    const std::string lead = row.reason == Reason::kFromFailure
                                 ? "In use: another program is using "
                                 : LeadOf(row.reason);
    EXPECT_EQ(rest.rfind(lead, 0), 0u) << console.err;
    EXPECT_EQ(rest.empty(), row.reason == Reason::kNone) << console.err;
    // A completed run has no failure's line; a failure always has one (a run
    // still under way never reaches the report).
    if (row.outcome != HandoverOutcome::kUnderWay) {
      EXPECT_EQ(row.status == RunStatus::kCompleted, row.first == FirstLine::kNone) << console.err;
    }
    EXPECT_EQ(console.out, "");
  }
}

// Whatever the outcome, a host's file left under the claim name is named,
// and the run cannot have completed.
TEST(ReportTable, AStrandedInputIsNamedAndFailsTheRun) {
  for (size_t i = 0; i < kOutcomeTableSize; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    HandoverEnd end = EndWith(kOutcomeTable[i].outcome);
    end.host = HostFile{HostFile::Place::kStranded, kTransitName2};
    end.failure = DiskStatus::Failure(DiskOp::kRename, DiskCause::kFailed, kTransitName2);
    StringConsole console;
    EXPECT_EQ(ReportEnd(console, end, PipelineNote{}), RunStatus::kFailed);
    const std::string tail =
        "Cannot rename file: VXK_x2x2.$$$ \nInput kept: the exchange file as the host wrote it "
        "is in VXK_x2x2.$$$; rename it to vxk_temp.txt and start the command again.\n";
    ASSERT_GE(console.err.size(), tail.size());
    EXPECT_EQ(console.err.substr(console.err.size() - tail.size()), tail);
  }
}

// The no-range line says that the box was drawn: only a run that delivered
// or kept its result says it.
TEST(ReportTable, OnlyACompletedRunSaysWhereTheBoxWent) {
  for (size_t i = 0; i < kOutcomeTableSize; ++i) {
    const OutcomeRow& row = kOutcomeTable[i];
    SCOPED_TRACE("row " + std::to_string(i));
    StringConsole console;
    (void)ReportEnd(console, EndWith(row.outcome), PipelineNote{false, Corners{0, 0, 26, 18}});
    EXPECT_EQ(console.err.rfind("No range picked: ", 0) == 0, row.status == RunStatus::kCompleted)
        << console.err;
  }
}

// The second line names the file as the user finds it in the folder, and
// says so when the first line spelled it otherwise.
TEST(ReportTable, ASecondLineSaysWhenTheFirstSpelledTheFileOtherwise) {
  HandoverEnd end = EndWith(HandoverOutcome::kCannotOpenInput);
  StringConsole console;
  (void)ReportEnd(console, end, PipelineNote{});
  EXPECT_EQ(console.err,
            "Cannot open file: VXK_TEMP.TXT \nIn use: another program is using vxk_temp.txt "
            "(which the line above calls VXK_TEMP.TXT); close it, or wait until it lets the file "
            "go, and start the command again.\n");

  end.host.name = kExchangeName;  // a folder that ignores letter case: one spelling
  StringConsole same;
  (void)ReportEnd(same, end, PipelineNote{});
  EXPECT_EQ(same.err,
            "Cannot open file: VXK_TEMP.TXT \nIn use: another program is using VXK_TEMP.TXT; "
            "close it, or wait until it lets the file go, and start the command again.\n");
}

}  // namespace
}  // namespace sb

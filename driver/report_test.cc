// The report: what its table promises for every outcome of the hand-over,
// and the lines that whole runs end with where the folder refuses them,
// where the file is too long, and where it picks no range.
#include "driver/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "driver/memory_run.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/faulty_run.h"

namespace sb {
namespace {

HandoverOutcome OutcomeAt(size_t i) { return static_cast<HandoverOutcome>(i); }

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

// The lines of `err`, each with its line end.
std::vector<std::string> LinesOf(const std::string& err) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < err.size();) {
    const size_t end = std::min(err.find('\n', start), err.size() - 1);
    lines.push_back(err.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

// How each second line of the catalogue begins.
std::set<std::string> ReasonOpenings() {
  std::set<std::string> openings;
  for (size_t i = 0; i < kLineCount; ++i) {
    const Line line = static_cast<Line>(i);
    if (TextOf(line).kind == LineKind::kReason) openings.insert(OpeningOf(line));
  }
  return openings;
}

bool BeginsWithOneOf(const std::string& line, const std::set<std::string>& openings) {
  for (const std::string& opening : openings) {
    if (!opening.empty() && line.rfind(opening, 0) == 0) return true;
  }
  return false;
}

bool StoppedRow(HandoverOutcome outcome) {
  return outcome == HandoverOutcome::kInterrupted ||
         outcome == HandoverOutcome::kInterruptedAtStart;
}

// A completed run has no failure's line, and neither has a run that was
// asked to stop, which failed at nothing; every other failure has one, from
// the failures' first lines (a run still under way never reaches the
// report).
TEST(ReportTable, EveryRowHasAStatusAndAFirstLineWhereItMust) {
  for (size_t i = 0; i < kOutcomeCount; ++i) {
    const OutcomeRow& row = RowOf(OutcomeAt(i));
    SCOPED_TRACE("row " + std::to_string(i));
    if (row.outcome == HandoverOutcome::kUnderWay) continue;
    EXPECT_EQ(row.status == RunStatus::kCompleted || StoppedRow(row.outcome),
              !row.first.has_value());
    if (row.first) {
      EXPECT_EQ(TextOf(*row.first).kind, LineKind::kFirst);
    }
  }
}

// Each outcome's status, its first line naming the file the row names, and
// its second line where the row has a writer for it, each line whole.
TEST(ReportTable, EveryOutcomeEndsWithItsStatusAndTheLinesOfItsRow) {
  const std::set<std::string> reasons = ReasonOpenings();
  for (size_t i = 0; i < kOutcomeCount; ++i) {
    const OutcomeRow& row = RowOf(OutcomeAt(i));
    SCOPED_TRACE("row " + std::to_string(i));
    const HandoverEnd end = EndWith(row.outcome);
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    EXPECT_EQ(ReportEnd(speaker, end, PipelineNote{}), row.status);
    const std::vector<std::string> lines = LinesOf(console.err);
    const size_t expected = (row.first ? 1 : 0) + (row.reason != nullptr ? 1 : 0);
    ASSERT_EQ(lines.size(), expected) << console.err;
    EXPECT_EQ(console.err.find('{'), std::string::npos) << "a field without its value";
    EXPECT_TRUE(console.err.empty() || console.err.back() == '\n') << console.err;
    if (row.first) {
      const std::string named = row.file == NamedFile::kWork   ? kWorkName
                                : row.file == NamedFile::kHost ? end.host.name
                                                               : kExchangeName;
      EXPECT_EQ(lines[0].rfind(OpeningOf(*row.first), 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(named + " "), std::string::npos) << lines[0];
    }
    if (row.reason != nullptr) {
      EXPECT_TRUE(BeginsWithOneOf(lines.back(), reasons)) << lines.back();
    }
    EXPECT_EQ(console.out, "");
  }
}

// Whatever the outcome, a host's file left under the claim name is named,
// and the run cannot have completed.
TEST(ReportTable, AStrandedInputAddsItsTwoLinesAndFailsTheRun) {
  for (size_t i = 0; i < kOutcomeCount; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    HandoverEnd end = EndWith(OutcomeAt(i));
    end.host = HostFile{HostFile::Place::kStranded, kTransitName2};
    end.failure = DiskStatus::Failure(DiskOp::kRename, DiskCause::kFailed, kTransitName2);
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    EXPECT_EQ(ReportEnd(speaker, end, PipelineNote{}), RunStatus::kFailed);
    const std::string tail =
        "Cannot rename file: VXK_x2x2.$$$ \nInput kept: the exchange file as the host wrote it "
        "is in VXK_x2x2.$$$; rename it to vxk_temp.txt and start the command again.\n";
    ASSERT_GE(console.err.size(), tail.size());
    EXPECT_EQ(console.err.substr(console.err.size() - tail.size()), tail);
  }
}

// A file found under a transit name that the run did not claim is named at
// every ending, after the lines of the ending, unless a line of the row names
// it already; the status stays the row's.
TEST(ReportTable, AFileLeftUnderATransitNameIsNamedAtEveryEnding) {
  const std::string left_over =
      "Left over: VXK_x2x2.$$ in F held a file that this run did not take, most likely the "
      "exchange file of an earlier run that was stopped, or one that another run was at work "
      "on; when no run is at work, keep what you need of it and remove it.\n";
  for (size_t i = 0; i < kOutcomeCount; ++i) {
    const OutcomeRow& row = RowOf(OutcomeAt(i));
    SCOPED_TRACE("row " + std::to_string(i));
    HandoverEnd end = EndWith(row.outcome);
    end.left_in_transit = {kTransitName1};
    if (row.outcome == HandoverOutcome::kLeadsToOwnFile) {
      end.failure = DiskStatus::Failure(DiskOp::kOpen, DiskCause::kDenied, kTransitName1);
    }
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    EXPECT_EQ(ReportEnd(speaker, end, PipelineNote{}), row.status);
    const bool named_by_the_row = row.outcome == HandoverOutcome::kLeftByInterruptedRun ||
                                  row.outcome == HandoverOutcome::kTransitNamesTaken ||
                                  row.outcome == HandoverOutcome::kLeadsToOwnFile;
    const std::vector<std::string> lines = LinesOf(console.err);
    if (named_by_the_row) {
      EXPECT_EQ(console.err.find("Left over: "), std::string::npos) << console.err;
      EXPECT_NE(console.err.find(kTransitName1), std::string::npos) << console.err;
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), left_over) << console.err;
      EXPECT_EQ(console.err.find("Left over: "), console.err.size() - left_over.size());
    }
  }
}

// A run asked to stop says where the host's file is after it ended its
// hand-over; its status is -1 where it touched nothing and 1 otherwise, even
// where the stop came as it delivered, since the user asked that it stop.
TEST(ReportTable, AStoppedRunSaysWhereTheFileIsAndFails) {
  const std::string kept =
      "Cannot rename file: VXK_x2x2.$$$ \nInput kept: the exchange file as the host wrote it is "
      "in VXK_x2x2.$$$; rename it to vxk_temp.txt and start the command again.\n";
  const auto interrupted = [](const std::string& consequence) {
    return "Interrupted: the tool was asked to stop, and stopped once the exchange file was "
           "safe: " +
           consequence + "; start the command again.\n";
  };
  const struct {
    const char* why;
    HandoverOutcome outcome;
    HostFile host;
    RunStatus status;
    std::string err;
  } cases[] = {
      {"before the claim", HandoverOutcome::kInterruptedAtStart, HostFile{},
       RunStatus::kStoppedAtStart, interrupted("the tool left it as it was")},
      {"claimed, given back", HandoverOutcome::kInterrupted,
       HostFile{HostFile::Place::kGivenBack, kHostExchangeName}, RunStatus::kFailed,
       interrupted("the exchange file keeps its input")},
      {"claimed, the give-back failed", HandoverOutcome::kInterrupted,
       HostFile{HostFile::Place::kStranded, kTransitName2}, RunStatus::kFailed,
       interrupted("the tool could not give it its name back") + kept},
      {"as the result was delivered", HandoverOutcome::kDelivered,
       HostFile{HostFile::Place::kReplaced, kHostExchangeName}, RunStatus::kFailed,
       interrupted("its result, which it had begun to deliver, is in vxk_temp.txt")},
      {"as the result was delivered, its input left", HandoverOutcome::kDeliveredInputLeft,
       HostFile{HostFile::Place::kReplaced, kHostExchangeName}, RunStatus::kFailed,
       "Input left: the result is in vxk_temp.txt, but VXK_x2x2.$$$, which holds the exchange "
       "file as the host wrote it, could not be removed; delete it.\n" +
           interrupted("its result, which it had begun to deliver, is in vxk_temp.txt")},
      {"as a delivery failed", HandoverOutcome::kHomeNameTaken,
       HostFile{HostFile::Place::kStranded, kTransitName2}, RunStatus::kFailed,
       "Cannot write file: VXK_TEMP.TXT \nChanged file: another entry took the name "
       "vxk_temp.txt while the tool worked, so the tool left it as it is and its result stays "
       "in VXK_TEMP.$$$; start the command again.\n" +
           kept + interrupted("the tool could not give it its name back")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HandoverEnd end = EndWith(c.outcome);
    end.host = c.host;
    end.home = kHostExchangeName;
    end.failure = DiskStatus::Ok();
    end.stopped = true;
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    EXPECT_EQ(ReportEnd(speaker, end, PipelineNote{}), c.status);
    EXPECT_EQ(console.err, c.err);
  }
}

// The no-range line says that the box was drawn: only a run that delivered
// or kept its result says it.
TEST(ReportTable, OnlyACompletedRunSaysWhereTheBoxWent) {
  for (size_t i = 0; i < kOutcomeCount; ++i) {
    const OutcomeRow& row = RowOf(OutcomeAt(i));
    SCOPED_TRACE("row " + std::to_string(i));
    StringConsole console;
    Speaker speaker(console, Language::kEnglish);
    (void)ReportEnd(speaker, EndWith(row.outcome), PipelineNote{false, Corners{0, 0, 26, 18}});
    EXPECT_EQ(console.err.rfind("No range picked: ", 0) == 0, row.status == RunStatus::kCompleted)
        << console.err;
  }
}

// The second line names the file as the user finds it in the folder, and
// says so when the first line spelled it otherwise.
TEST(ReportTable, ASecondLineSaysWhenTheFirstSpelledTheFileOtherwise) {
  HandoverEnd end = EndWith(HandoverOutcome::kCannotOpenInput);
  StringConsole console;
  Speaker speaker(console, Language::kEnglish);
  (void)ReportEnd(speaker, end, PipelineNote{});
  EXPECT_EQ(console.err,
            "Cannot open file: VXK_TEMP.TXT \nIn use: another program is using vxk_temp.txt "
            "(which the line above calls VXK_TEMP.TXT); close it, or wait until it lets the file "
            "go, and start the command again.\n");

  end.host.name = kExchangeName;  // a folder that ignores letter case: one spelling
  StringConsole same;
  Speaker same_speaker(same, Language::kEnglish);
  (void)ReportEnd(same_speaker, end, PipelineNote{});
  EXPECT_EQ(same.err,
            "Cannot open file: VXK_TEMP.TXT \nIn use: another program is using VXK_TEMP.TXT; "
            "close it, or wait until it lets the file go, and start the command again.\n");
}

const char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";

// A refusal of the system that no wait changes gets a line that says what
// was refused; the host's file keeps its input under its own name.
TEST(ReportLines, ARefusalOfTheSystemIsNamedForWhatItRefused) {
  const struct {
    const char* failing;
    DiskCause cause;
    bool stale_read_only_work_file;
    int status;
    const char* err;
  } cases[] = {
      {"Lock", DiskCause::kNoLock, false, -1,
       "Cannot open file: VXK_TEMP.TXT \nNo lock: the tool cannot lock (memory) against a second "
       "run (its lock file VXK_TEMP.LCK there is another user's, or no plain file), so it leaves "
       "the exchange file as it is; when no run of the tool is at work there, remove "
       "VXK_TEMP.LCK and start the command again.\n"},
      {"Open(read, VXK_x2x2.$$$)", DiskCause::kDenied, false, -1,
       "Cannot open file: VXK_TEMP.TXT \nAccess denied: the system does not let the tool open "
       "vxk_temp.txt (which the line above calls VXK_TEMP.TXT); check the file's permissions "
       "and start the command again.\n"},
      {"Rename(vxk_temp.txt, VXK_x2x2.$$)", DiskCause::kDenied, false, -1,
       "Cannot rename file: vxk_temp.txt \nAccess denied: the folder (memory) does not let the "
       "tool rename vxk_temp.txt; make the folder writable to you, or start the command in "
       "another folder.\n"},
      {"Open(write, VXK_TEMP.$$$)", DiskCause::kDenied, false, -1,
       "Cannot open file: VXK_TEMP.$$$ \nAccess denied: the folder (memory) does not let the "
       "tool create VXK_TEMP.$$$; make the folder writable to you, or start the command in "
       "another folder.\n"},
      {"Remove(VXK_TEMP.$$$)", DiskCause::kDenied, false, -1,
       "Cannot open file: VXK_TEMP.$$$ \nAccess denied: the folder (memory) does not let the "
       "tool remove VXK_TEMP.$$$, which an earlier run left there; delete it yourself or make "
       "the folder writable to you, and start the command again.\n"},
      {"Remove(VXK_TEMP.$$$)", DiskCause::kDenied, true, -1,
       "Cannot open file: VXK_TEMP.$$$ \nRead-only file: VXK_TEMP.$$$, left by an earlier run, "
       "is marked read-only, so the tool cannot replace it; delete it or clear the mark and "
       "start the command again.\n"},
      // A read-only work file of an earlier run that fails to go for another
      // cause: the line names that cause, not the mark.
      {"Remove(VXK_TEMP.$$$)", DiskCause::kHeld, true, -1,
       "Cannot open file: VXK_TEMP.$$$ \nIn use: another program is using VXK_TEMP.$$$; close "
       "it, or wait until it lets the file go, and start the command again.\n"},
      {"Remove(VXK_TEMP.$$$)", DiskCause::kFailed, true, -1, "Cannot open file: VXK_TEMP.$$$ \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    MemoryFolderWithFaults f(kInput);
    if (std::string(c.failing) == "Remove(VXK_TEMP.$$$)") {
      f.folder.PutFile(kWorkName, "old\r\n");
      f.folder.SetReadOnly(kWorkName, c.stale_read_only_work_file);
    }
    f.disk.FailWith(c.cause);
    f.disk.FailOn(c.failing);
    const RunResult run = RunThrough(f, {});
    ASSERT_EQ(f.disk.faults(), 1) << f.disk.log();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.files.at(kHostExchangeName), kInput);
  }
}

TEST(ReportLines, AFileRefusedForItsLengthSaysWhatToDo) {
  std::string input;
  for (int i = 0; i <= 50000; ++i) input += "lc1\n";
  const RunResult run = RunInMemory({}, {{kHostExchangeName, input}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Refused file: VXK_TEMP.TXT has more than 50000 lines \nThe exchange file is left as "
            "it was: the tool takes at most 50000 lines, and a line longer than 254 characters "
            "counts as several. Pick a smaller part of the drawing and start the command "
            "again.\n");
  EXPECT_EQ(run.files.at(kHostExchangeName), input);
}

// A file without an "hn" record, an empty one among them, draws the box at
// the origin as before, and says so.
TEST(ReportLines, AFileThatPickedNoRangeSaysWhereTheBoxWent) {
  for (const char* input : {"", "lc5\nlt1\n", "\x01\x02\xff binary\n", "hn x y\n"}) {
    SCOPED_TRACE(input);
    const RunResult run = RunInMemory({"/f1"}, {{kHostExchangeName, input}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "No range picked: no hn record of the exchange file gives a corner, so the box was "
              "drawn at "
              "(0, 0) to (26, 18). A result of the tool holds none: was the tool run again on its "
              "own result?\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(RunInMemory({"/f1"}, {{kHostExchangeName, kInput}}).err, "") << "a range, no line";
}

}  // namespace
}  // namespace sb

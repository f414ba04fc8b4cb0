// The hand-over's calling sequence, as its header gives it: the steps in
// their order hand the result over, and a call out of that order stops the
// program with a line that names the call, where it would otherwise use a
// file that is not open yet or no longer is.
#include "driver/handover.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "disk/memory_folder.h"

namespace sb {
namespace {

using Files = std::map<std::string, std::string>;

const char kInput[] = "lc5\nhn 0 0 40 30\n";

// The scan's part, the simplest there is: every piece of the input written
// back in upper case.
size_t CopyInUpperCase(Handover& handover) {
  for (Piece piece = handover.input().Next(); piece.length > 0; piece = handover.input().Next()) {
    std::string text(piece.text, piece.length);
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    handover.sink().Write(text.data(), text.size());
  }
  return handover.input().pieces();
}

TEST(HandoverSequence, TheStepsInTheirOrderHandTheResultOver) {
  MemoryFolder folder(Files{{kHostExchangeName, kInput}});
  {
    Handover handover(folder);
    ASSERT_TRUE(handover.Claim());
    ASSERT_TRUE(handover.Count(10));
    EXPECT_EQ(handover.lines(), 2u);
    ASSERT_TRUE(handover.CreateWork());
    ASSERT_TRUE(handover.Rescan());
    handover.Finish(Ending::kDeliver, CopyInUpperCase(handover));
    EXPECT_EQ(handover.end().outcome, HandoverOutcome::kDelivered);
  }
  EXPECT_EQ(folder.Files(), (Files{{kHostExchangeName, "LC5\r\nHN 0 0 40 30\r\n"}}));
}

// A run that stops between two steps (an early return, say) leaves the
// rest to the destructor: the host's file comes back as it was.
TEST(HandoverSequence, TheDestructorGivesTheFileBackAtAnyStep) {
  const struct {
    const char* after;
    int steps;
  } cases[] = {{"Claim", 1}, {"Count", 2}, {"CreateWork", 3}, {"Rescan", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    MemoryFolder folder(Files{{kHostExchangeName, kInput}});
    {
      Handover handover(folder);
      ASSERT_TRUE(handover.Claim());
      if (c.steps > 1) {
        ASSERT_TRUE(handover.Count(10));
      }
      if (c.steps > 2) {
        ASSERT_TRUE(handover.CreateWork());
      }
      if (c.steps > 3) {
        ASSERT_TRUE(handover.Rescan());
      }
      EXPECT_EQ(folder.Files().count(kHostExchangeName), 0u) << "claimed";
    }
    Files left = folder.Files();
    EXPECT_EQ(left[kHostExchangeName], kInput);
    left.erase(kHostExchangeName);
    left.erase(kWorkName);  // an empty work file stays for a look, as after any failure
    EXPECT_EQ(left, Files{});
  }
}

// A stop at any step ends the hand-over there: nothing touched before the
// claim, the host's file given back after it; after Finish it is only
// recorded, and the hand-over ends as it did.
TEST(HandoverSequence, AStopEndsTheHandOverAtAnyStep) {
  for (int steps = 0; steps <= 5; ++steps) {
    SCOPED_TRACE(steps);
    MemoryFolder folder(Files{{kHostExchangeName, kInput}});
    HandoverEnd end;
    {
      Handover handover(folder);
      if (steps > 0) {
        ASSERT_TRUE(handover.Claim());
      }
      if (steps > 1) {
        ASSERT_TRUE(handover.Count(10));
      }
      if (steps > 2) {
        ASSERT_TRUE(handover.CreateWork());
      }
      if (steps > 3) {
        ASSERT_TRUE(handover.Rescan());
      }
      if (steps > 4) handover.Finish(Ending::kDeliver, CopyInUpperCase(handover));
      handover.Stop();
      end = handover.end();
      EXPECT_EQ(folder.Files().count(kHostExchangeName), 1u) << "before the destructor";
    }
    EXPECT_TRUE(end.stopped);
    const HandoverOutcome expected = steps == 0   ? HandoverOutcome::kInterruptedAtStart
                                     : steps == 5 ? HandoverOutcome::kDelivered
                                                  : HandoverOutcome::kInterrupted;
    EXPECT_EQ(end.outcome, expected);
    Files left = folder.Files();
    left.erase(kWorkName);  // an empty work file stays for a look, as after any failure
    EXPECT_EQ(left, (Files{{kHostExchangeName, steps == 5 ? "LC5\r\nHN 0 0 40 30\r\n" : kInput}}));
  }
}

TEST(HandoverSequenceDeathTest, ACallOutOfOrderStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* what;
    void (*calls)(Handover& handover);
    const char* says;
  } cases[] = {
      {"sink() before CreateWork",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.Count(10);
         (void)h.sink();
       },
       R"(Handover::sink\(\) called out of the calling sequence .*has counted its lines)"},
      {"input() before Rescan",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.Count(10);
         (void)h.CreateWork();
         (void)h.input();
       },
       R"(Handover::input\(\) called out .*has created the work file)"},
      {"Count before Claim", [](Handover& h) { (void)h.Count(10); },
       R"(Handover::Count\(\) called out .*has claimed nothing yet)"},
      {"CreateWork before Count",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.CreateWork();
       },
       R"(Handover::CreateWork\(\) called out .*has claimed the host's file)"},
      {"a delivery before the scan",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.Count(10);
         (void)h.CreateWork();
         h.Finish(Ending::kDeliver, 0);
       },
       R"(Handover::Finish\(\) called out .*has created the work file)"},
      {"Rescan twice",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.Count(10);
         (void)h.CreateWork();
         (void)h.Rescan();
         (void)h.Rescan();
       },
       R"(Handover::Rescan\(\) called out .*reads the input for the scan)"},
      {"sink() after Finish",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.Count(10);
         (void)h.CreateWork();
         h.Finish(Ending::kOverLimit, 0);
         (void)h.sink();
       },
       R"(Handover::sink\(\) called out .*has ended)"},
      {"Claim twice",
       [](Handover& h) {
         (void)h.Claim();
         (void)h.Claim();
       },
       R"(Handover::Claim\(\) called out .*has claimed the host's file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFolder folder(Files{{kHostExchangeName, kInput}});
    Handover handover(folder);
    EXPECT_DEATH(c.calls(handover), c.says);
  }
}

// After a step that failed, the hand-over has ended: going on as if it had
// not is out of order too.
TEST(HandoverSequenceDeathTest, AStepAfterAFailedOneStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MemoryFolder empty;
  Handover handover(empty);
  ASSERT_FALSE(handover.Claim());
  EXPECT_EQ(handover.end().outcome, HandoverOutcome::kNoExchangeFile);
  EXPECT_DEATH((void)handover.Count(10), R"(Handover::Count\(\) called out .*has ended)");
}

}  // namespace
}  // namespace sb

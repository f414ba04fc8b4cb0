// The pipeline as the driver wires it, on a folder in memory: what the frame
// is drawn on when the shadow stage stops before its set-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/memory_run.h"

namespace sb {
namespace {

std::string Segment(double x1, double y1, double x2, double y2) {
  char text[128];
  snprintf(text, sizeof text, " %.12f %.12f %.12f %.12f \r\n", x1, y1, x2, y2);
  return text;
}

// Style 1 on the corners as given, then the restore of a file without attributes.
std::string SingleFrameAndRestore(double x1, double y1, double x2, double y2) {
  return "lt1 \r\nlc3 \r\n" + Segment(x1, y1, x2, y1) + Segment(x2, y1, x2, y2) +
         Segment(x2, y2, x1, y2) + Segment(x1, y2, x1, y1) + "lg14\r\nly14\r\nlt20\r\nlc20\r\n";
}

TEST(Pipeline, AfterAnEarlyStopTheFrameIsDrawnOnThePickedPointsAsTheyStand) {
  // The frame takes the picked points of index 1 and 2, neither ordered nor
  // enlarged to the minimum box; no shadow, no enlarged-box message.
  const struct {
    const char* why;
    const char* input;
    std::string result;
  } cases[] = {
      {"three picked points", "hn 0 0 1 1\nhp1 10 20\nhp2 5 8\nhp1 10 20\n",
       SingleFrameAndRestore(10, 20, 5, 8)},
      {"a last index above 2", "hn 0 0 1 1\nhp2 5 8\nhp3 10 20\n",
       SingleFrameAndRestore(0, 0, 5, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const RunResult run = RunInMemory({"/f1"}, {{"vxk_temp.txt", c.input}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.files.at("vxk_temp.txt"), c.result);
  }
}

}  // namespace
}  // namespace sb

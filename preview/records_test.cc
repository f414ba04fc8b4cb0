// Reading records into shapes: what draws, what draws nothing, and what is
// malformed and skipped without changing the pen.
#include "preview/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "exchange/constants.h"

namespace sb::preview {
namespace {

// The first two characters settle the kind before any field is read, so "cn0 2.50 2.50 0.00 1"
// draws nothing despite its numbers. An empty record reaches the default case through its
// terminating NUL, and a leading tab does too: only a space starts a segment.
TEST(PreviewRecords, RecordsThatDrawNothing) {
  for (const char* record : {"# drawn by the host",
                             "h#  message",
                             "he error",
                             "hn 10 20 110 70",
                             "hp1 10 20",
                             "hq",
                             "lg1",
                             "ly3",
                             "pn2",
                             "cn3",
                             "cn0 2.50 2.50 0.00 1",
                             "cc1",
                             "bz",
                             "z 3",
                             "",
                             "s",
                             "sx 1 2",
                             "pl",
                             "x 1 2 3 4",
                             "\t1 2 3 4"}) {
    Pen pen;
    Drawing drawing;
    EXPECT_EQ(ReadRecord(record, pen, drawing), RecordOutcome::kNothing) << record;
    EXPECT_TRUE(drawing.shapes.empty()) << record;
  }
}

// Each reader parses into locals and touches the pen or the drawing only after its last check,
// which is what this test holds it to. A lone "c" lands here rather than among the ignored records
// because "c" followed by anything but "i", "c" or "n" is read as text. "ci 1 2 3 inf" depends on
// ReadReal converting "inf": a field that does not convert would leave the default angles and draw
// a whole circle.
TEST(PreviewRecords, MalformedRecordsAreSkippedAndLeaveThePen) {
  for (const char* record : {
           " 1 2 3",    // a field missing
           " 1 2 x 4",  // not a number
           " nan 0 1 1",
           " 0 inf 1 1",   // not finite
           " 1e13 0 1 1",  // beyond any drawing
           "sl",
           "sl 1 2",               // fewer than two corners
           "sl 1 2 3 4 5",         // half a corner
           "sl 1 2 3 4 x",         // something else after the corners
           "so 1 2 3 1 0 0 1",     // seven fields
           "so 1 2 -3 1 0 0 1 0",  // negative radius
           "sc 1 2 3 1 0 nan 1 0",
           "se 1 2 3 1 0 0 1",
           "ci 1 2",
           "ci 1 2 -1",
           "ci 1 2 3 inf",
           "ci 1 2 3 0 nan",
           "pt",
           "pt 1",
           "ch 1 2 3 0 abc",  // no double quote before the text
           "ch 1 2",
           "c",
           "lc",
           "lcx",
           "lc11",
           "lc-1",  // no pen, or a pen outside 0 to 10
           "lc10 #",
           "lc10 #zz",
           "lc10 #1000000",
           "lc10 #-1",
           "lt",
           "lt0",
           "lt10",  // no line type, or one outside the table
       }) {
    // Both values differ from a new Pen's (0x000000 and 1), so a reader that reset the pen would
    // be caught as well as one that changed it.
    Pen pen{0x123456, 2};
    Drawing drawing;
    EXPECT_EQ(ReadRecord(record, pen, drawing), RecordOutcome::kMalformed) << record;
    EXPECT_TRUE(drawing.shapes.empty()) << record;
    EXPECT_EQ(pen.colour, 0x123456u) << record;
    EXPECT_EQ(pen.line_type, 2) << record;
  }
}

TEST(PreviewRecords, ColoursAndLineTypes) {
  struct Case {
    const char* record;
    Colour colour;
  };
  // A blank may stand before or after the pen number. Pen 10 without "#" keeps its table colour,
  // while "lc3 #f8f8f8" succeeds with pen 3's colour and ignores the rest.
  for (const Case& c : {Case{"lc0", 0x000000}, Case{"lc2", 0xff0000}, Case{"lc3 ", 0xff00ff},
                        Case{"lc 4", 0x00a000}, Case{"lc10", 0x404040},
                        Case{"lc10 #f8f8f8", 0xf8f8f8}, Case{"lc10 #0000ff", 0x0000ff},
                        Case{"lc3 #f8f8f8", 0xff00ff}}) {  // only pen 10 takes a colour
    Pen pen;
    Drawing drawing;
    EXPECT_EQ(ReadRecord(c.record, pen, drawing), RecordOutcome::kPenSet) << c.record;
    EXPECT_EQ(pen.colour, c.colour) << c.record;
  }
  Pen pen;
  Drawing drawing;
  EXPECT_EQ(ReadRecord("lt4 ", pen, drawing), RecordOutcome::kPenSet);
  EXPECT_EQ(pen.line_type, 4);
}

TEST(PreviewRecords, ShapesTakeThePenInForceWhenTheirRecordIsRead) {
  std::istringstream in(
      "lc2\n 0 0 1 1 \nlt3\nlc10 #123456\nsl 0 0 1 0 1 1\nci 0 0 1\nlc99\npt 1 1\n");
  Drawing drawing = ReadDrawing(in);
  ASSERT_EQ(drawing.shapes.size(), 4u);
  const Segment& segment = std::get<Segment>(drawing.shapes[0]);
  EXPECT_EQ(segment.stroke.colour, 0xff0000u);
  EXPECT_EQ(segment.stroke.line_type, 1);
  EXPECT_EQ(std::get<Polygon>(drawing.shapes[1]).colour, 0x123456u);
  EXPECT_EQ(std::get<Arc>(drawing.shapes[2]).stroke.line_type, 3);
  EXPECT_EQ(std::get<Dot>(drawing.shapes[3]).colour, 0x123456u) << "lc99 is skipped";
  EXPECT_EQ(drawing.malformed, 1);
  EXPECT_EQ(drawing.first_malformed_line, 7);
}

// The extent is end minus start, brought into 0 to 360: for "350 10", fmod(-340, 360) is -340, and
// adding 360 gives 20. A remainder of 0 marks a full circle, whose extent stays 0, so users of an
// Arc must look at the flag first. The start is not normalised: -90 stays -90.
TEST(PreviewRecords, ArcAnglesRunCounterClockwiseFromStartToEnd) {
  struct Case {
    const char* record;
    double start_degrees;
    double extent_degrees;
    bool full;
  };
  for (const Case& c :
       {Case{"ci 5 5 2", 0, 0, true},  // no angles: a circle
        Case{"ci 0 0 4 180 270 1 0", 180, 90, false},
        Case{"ci 0 0 4 350 10", 350, 20, false},  // across 0
        Case{"ci 0 0 4 270 90", 270, 180, false}, Case{"ci 0 0 4 -90 0", -90, 90, false},
        Case{"ci 0 0 4 0 360", 0, 0, true}, Case{"ci 0 0 4 90 90", 90, 0, true},
        Case{"ci 0 0 4 45", 45, 315, false}}) {  // end defaults to 360
    Pen pen;
    Drawing drawing;
    // Stops the test on failure, because shapes[0] below needs an element.
    ASSERT_EQ(ReadRecord(c.record, pen, drawing), RecordOutcome::kDrawn) << c.record;
    const Arc& arc = std::get<Arc>(drawing.shapes[0]);
    // A tolerance is needed because the reader divides kPi by 180 before multiplying, which can
    // round differently from the order used here.
    EXPECT_NEAR(arc.start, c.start_degrees * kPi / 180, 1e-12) << c.record;
    EXPECT_NEAR(arc.extent, c.extent_degrees * kPi / 180, 1e-12) << c.record;
    EXPECT_EQ(arc.full, c.full) << c.record;
  }
}

// Both limits are exclusive: with radius 2.4, an eighth field of 0, -1 or 2.4 gives inner radius
// 0, while 0.01 is kept.
TEST(PreviewRecords, SectorsFillARingWhenTheEighthFieldIsBelowTheRadius) {
  struct Case {
    const char* record;
    double inner_radius;
  };
  for (const Case& c :
       {Case{"so 0 0 6.4 1 0 4.7123889804 1.5707963268 4.00", 4.0},
        Case{"sc 0 0 2.4 1 0 0 1.5707963268 0.01", 0.01},
        Case{"se 0 0 2.4 1 0 0 1.5707963268 0", 0}, Case{"so 0 0 2.4 1 0 0 1.5707963268 2.4", 0},
        Case{"so 0 0 2.4 1 0 0 1.5707963268 -1", 0}}) {
    Pen pen;
    Drawing drawing;
    ASSERT_EQ(ReadRecord(c.record, pen, drawing), RecordOutcome::kDrawn) << c.record;
    EXPECT_EQ(std::get<Sector>(drawing.shapes[0]).inner_radius, c.inner_radius) << c.record;
  }
}

// The fields 3 and 0 must read as numbers but are then dropped. No closing quote is looked for, so
// one in the record would become part of the text.
TEST(PreviewRecords, TextRunsFromTheQuoteToTheLineEnd) {
  Pen pen;
  Drawing drawing;
  ASSERT_EQ(ReadRecord("ch 1.000000 2.000000 3 0 \"abc 3.46", pen, drawing), RecordOutcome::kDrawn);
  const Text& text = std::get<Text>(drawing.shapes[0]);
  EXPECT_EQ(text.text, "abc 3.46");
  EXPECT_EQ(text.at.x, 1.0);
  EXPECT_EQ(text.at.y, 2.0);
}

TEST(PreviewRecords, CrLfAndLfLineEndsReadAlike) {
  const std::string lf = "lc2\n 0 0 10 5 \nsl 0 0 1 0 1 1\nlc11\npt 3 4";  // no final line end
  std::string crlf;
  // String streams do not translate line ends, so the CR reaches ReadDrawing on every platform.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::istringstream a(lf), b(crlf);
  Drawing from_lf = ReadDrawing(a), from_crlf = ReadDrawing(b);
  ASSERT_EQ(from_lf.shapes.size(), 3u);
  ASSERT_EQ(from_crlf.shapes.size(), 3u);
  EXPECT_EQ(std::get<Segment>(from_crlf.shapes[0]).to.y, 5.0);
  EXPECT_EQ(std::get<Dot>(from_crlf.shapes[2]).at.y, 4.0);
  EXPECT_EQ(from_crlf.malformed, 1);
  EXPECT_EQ(from_lf.first_malformed_line, from_crlf.first_malformed_line);
}

}  // namespace
}  // namespace sb::preview

// An end-to-end run of the whole drawing: the order of the result's records
// is echoed comments, shadow (light to dark), frame, enlarged-box message,
// main's level-1 traces and the attribute restore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/line_ends.h"

namespace sb::e2e {
namespace {

std::vector<std::string> Slice(const std::vector<std::string>& records, size_t from, size_t n) {
  if (from + n > records.size()) return {};
  return {records.begin() + from, records.begin() + from + n};
}

// "h# " and the message, in code page 932, that the frame was made larger than
// the range given.
const char kEnlargedBoxMessage[] =
    "h# \x8e\x77\x92\xe8\x82\xcc\x98\x67\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xad\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42\x82\xe0\x82\xc1\x82\xc6\x91\xe5\x82\xab\x82\xc8\x98\x67\x82\xc8"
    "\x82\xe7\x82\xa2\x82\xa2\x82\xcc\x82\xbe\x82\xaf\x82\xc7\x81\x42\x81\x42\x81\x42";

TEST(Drawing, WholeRunWritesItsRecordsInTheOrderTheHostPaintsThem) {
  const std::string exchange = CrLf(
      "# drawn by the host\n"
      "lc5\n"
      "lt2\n"
      "bz 1\n"
      "ly3\n"
      "lg1\n"
      "pn2\n"
      "cn3\n"
      "hn 0 0 10 5\n"
      "hp1 0 0\n"
      "hp2 10 5\n"
      "# picked\n");
  // Rounded frame; test level 1 keeps the result in the work file.
  const RunResult r = RunOn(exchange, {"/f2", "/t1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("# ZUNDRA_KEL1 ---- SHADED_SQ1() --- POINTcnt<2>----- \n"),
            std::string::npos)
      << r.out;
  ASSERT_EQ(r.files.count("VXK_TEMP.$$$"), 1u);
  const std::vector<std::string> records = CrLfLines(r.files.at("VXK_TEMP.$$$"));
  ASSERT_EQ(records.size(), 3u + 1u + 13u * 8u + 10u + 1u + 2u + 6u);

  // The echoed comments and "bz" record, in input order.
  EXPECT_EQ(Slice(records, 0, 3),
            (std::vector<std::string>{"# drawn by the host", "bz 1", "# picked"}));

  // The shadow: its option comment, then 13 steps on the enlarged box
  // (0, 0)-(26, 18), each a colour, two bands, three sectors and two points.
  EXPECT_EQ(records[3], "#     COMMAND-Option /c(3)  /d(3) /f(2) /b(3)");
  const char* const greys[13] = {"f8f8f8", "eeeeee", "dddddd", "cccccc", "bbbbbb",
                                 "aaaaaa", "999999", "888888", "777777", "666666",
                                 "555555", "444444", "333333"};
  for (size_t step = 0; step < 13; ++step) {
    SCOPED_TRACE(step);
    const std::vector<std::string> s = Slice(records, 4 + 8 * step, 8);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0], std::string("lc10 #") + greys[step]);
    for (size_t k : {1u, 2u}) EXPECT_EQ(s[k].rfind("sl ", 0), 0u) << s[k];
    for (size_t k : {3u, 4u, 5u}) EXPECT_EQ(s[k].rfind("so ", 0), 0u) << s[k];
    EXPECT_EQ(s[6], "pt 9.270000000000 3.670000000000 ");
    EXPECT_EQ(s[7], "pt 22.330000000000 8.730000000000 ");
  }
  EXPECT_EQ(records[5], "sl 5.27 -0.40 5.27 -2.80 22.40 -2.80 22.40 -0.40");
  EXPECT_EQ(records[6], "sl 26.40 12.73 26.40 3.60 28.80 3.60 28.80 12.73");
  EXPECT_EQ(records[8],
            "so 22.4000000000 3.6000000000 6.4000000000 1.0000000000 0.0000000000 "
            "4.7123889804 1.5707963268 4.00");

  // The rounded frame on the enlarged box.
  const size_t frame = 4 + 13 * 8;
  EXPECT_EQ(
      Slice(records, frame, 10),
      (std::vector<std::string>{
          "lt1 ",
          "lc3 ",
          " 4.000000000000 0.000000000000 22.000000000000 0.000000000000 ",
          " 26.000000000000 4.000000000000 26.000000000000 14.000000000000 ",
          " 22.000000000000 18.000000000000 4.000000000000 18.000000000000 ",
          " 0.000000000000 14.000000000000 0.000000000000 4.000000000000 ",
          "ci 4.000000000000 4.000000000000 4.000000000000 180.000000000000 270.000000000000 "
          "1.000000000000 0.000000000000 ",
          "ci 22.000000000000 4.000000000000 4.000000000000 270.000000000000 360.000000000000 "
          "1.000000000000 0.000000000000 ",
          "ci 22.000000000000 14.000000000000 4.000000000000 0.000000000000 90.000000000000 "
          "1.000000000000 0.000000000000 ",
          "ci 4.000000000000 14.000000000000 4.000000000000 90.000000000000 180.000000000000 "
          "1.000000000000 0.000000000000 ",
      }));

  // The range was enlarged: the message, then main's traces, then the restore
  // of the first value of each attribute.
  EXPECT_EQ(records[frame + 10], kEnlargedBoxMessage);
  EXPECT_EQ(Slice(records, frame + 11, 2),
            (std::vector<std::string>{
                "# ------------------ main() Pattern1 end file closing ------------------ ",
                "#    jd_xmax= 12 stepcnt= 0 KYlengTotal= 0.00000000"}));
  EXPECT_EQ(Slice(records, frame + 13, 6),
            (std::vector<std::string>{"cn3", "lg1", "ly3", "lt2", "lc5", "pn2"}));

  // At a test level the exchange file keeps the host's input.
  bool input_kept = false;
  for (const auto& file : r.files) input_kept = input_kept || file.second == exchange;
  EXPECT_TRUE(input_kept);
}

}  // namespace
}  // namespace sb::e2e

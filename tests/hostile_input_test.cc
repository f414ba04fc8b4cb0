// Exchange files no host should write: NUL bytes, bytes that are no text,
// huge lines, the most lines allowed, random bytes, numbers beyond every
// range. Each goes through a whole run in process. The run must not crash or
// hit undefined behaviour (the sanitizer build runs these too), its memory
// must stay flat however large the file, and its output must stay one record
// per line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "driver/run.h"
#include "tests/support/real_disk_run.h"
#include "tests/support/record_lines.h"
#include "tests/support/repeated.h"

namespace sb {
namespace {

std::string RandomBytes(size_t n) {
  std::mt19937 random(20261222);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xff);
  return bytes;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The peak memory that a run on a small file adds to the process (the
// second such run, after the first has paid for what is set up only once).
long SmallRunMemoryKb() {
  long peak_kb = -1;
  RunOnRealDisk("hn 0 0 40 30\n", {"/f3"});
  RunOnRealDisk("hn 0 0 40 30\n", {"/f3"}, &peak_kb);
  return peak_kb;
}

// A large input may cost no more than half a megabyte beyond that: any of
// them held in memory, even the smallest of a megabyte, would show.
constexpr long kFlatMemoryKb = 512;

void ExpectFlatMemory(long peak_kb, long small_run_kb, const char* name) {
  if (peak_kb < 0 || small_run_kb < 0) return;  // the system cannot tell
  EXPECT_LT(peak_kb - small_run_kb, kFlatMemoryKb) << name;
}

TEST(HostileInput, EveryOutputStaysOneRecordPerLine) {
  const std::string nul("\0", 1);
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"NUL bytes inside lines",
       "# com" + nul + "ment\n" + "lc" + nul + "7\n" + nul + "hn 1 2 3 4\n" + "hn 0 0 50" + nul +
           " 60 40\n" + "bz" + nul + "x\n#" + nul + nul,
       {"/f5"}},
      {"bytes that are not text",
       "\xff\xfe\x81\n#\x81\x82\xe3\x81\n# lone\rCR\n\x80\x80lc3\nlc4\r\r\n#\x7f\x1b[2J\n",
       {"/f4", "/t1"}},
      {"a line of a megabyte", "#" + std::string(1 << 20, 'x'), {"/f1"}},
      {"a megabyte of digits", "hn 1" + std::string(1 << 20, '9') + " 0 5 5\n", {"/f6"}},
      {"random bytes", RandomBytes(1 << 20), {"/f2", "/t3"}},
      {"50000 lines of one piece each",
       Repeated(50000, "#" + std::string(252, 'c') + "\n"),
       {"/f3"}},
  };
  const long small_run_kb = SmallRunMemoryKb();
  for (const Case& c : cases) {
    long peak_kb = -1;
    const RunResult run = RunOnRealDisk(c.input, c.words, &peak_kb);
    EXPECT_EQ(run.status, 0) << c.name;
    // Only a file without an "hn" record says something: where the box went.
    EXPECT_TRUE(run.err.empty() || run.err.rfind("No range picked: ", 0) == 0)
        << c.name << ": " << run.err;
    const bool test_level = c.words.size() > 1;
    if (test_level) {
      EXPECT_EQ(run.files.at(kHostExchangeName), c.input) << c.name;
    }
    const std::string& output = run.files.at(test_level ? kWorkName : kHostExchangeName);
    EXPECT_EQ(CheckRecordLines(c.input, output), "") << c.name;
    ExpectFlatMemory(peak_kb, small_run_kb, c.name);
  }
}

TEST(HostileInput, FiftyThousandLinesOf254CharactersAreTwiceTooMany) {
  // A line of exactly 254 characters is read as two: the text, then its newline.
  const std::string input = Repeated(50000, std::string(254, 'x') + "\n");
  const long small_run_kb = SmallRunMemoryKb();
  long peak_kb = -1;
  const RunResult run = RunOnRealDisk(input, {}, &peak_kb);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.files.at(kHostExchangeName), input);
  EXPECT_EQ(run.files.at(kWorkName),
            "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=50000\r\n");
  ExpectFlatMemory(peak_kb, small_run_kb, "over the limit");
}

// Integer fields beyond 32 bits are clamped (the field readers say why),
// real fields beyond a double's range become infinities or zero, and "nan"
// and "inf" are numbers like any other: the run completes, and the restore
// records show the defined values.
TEST(HostileInput, NumbersBeyondEveryRangeGiveDefinedRecords) {
  const std::string digits40(40, '9');
  const std::string input = "lc" + digits40 + "\nlt-" + digits40 + "\nly" + std::string(40, 'f') +
                            "\nlg-ffffffffffff\npn" + digits40 + "\ncn0 1e400 nan -1e-400 " +
                            digits40 + "\nhn 1e99999 -inf nan 1e308\nhp" + digits40 + " 1 2\n";
  const RunResult run = RunOnRealDisk(input, {"/f2"});
  EXPECT_EQ(run.status, 0);
  const std::string& output = run.files.at(kHostExchangeName);
  EXPECT_EQ(CheckRecordLines(input, output), "");
  // "pn" is read as hexadecimal: 40 nines clamp to 0xFFFFFFFF, which as a
  // signed value is -1 and so is written back.
  EXPECT_TRUE(Contains(output,
                       "\r\ncn0 inf nan -0.00 2147483647\r\n"
                       "lg1\r\nlyffffffff\r\nlt-2147483648\r\nlc2147483647\r\npn-1\r\n"))
      << output;
}

}  // namespace
}  // namespace sb

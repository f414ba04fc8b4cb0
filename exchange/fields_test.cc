// The field readers: what converts, what a field that does not convert does
// to the fields after it, and the values where the C library's are undefined.
#include "exchange/fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace sb {
namespace {

constexpr double kUnset = -7.0;  // a previous value that no case below reads

// One row of the table. When `converts` is false, `value` is not looked at, so those rows just
// hold 0.
struct RealCase {
  const char* text;
  bool converts;
  double value;      // when it converts; NaN for a NaN
  const char* rest;  // what the reader stands on afterwards
};

// Each row gets a fresh reader, so one failing row cannot stop the next. In "1e5x" the number ends
// before the "x", but "1e+ 5" breaks off inside its exponent: it does not fall back to 1, and the
// reader stays at the field's first character.
TEST(ReadReal, TakesTheLongestCompleteNumber) {
  const RealCase cases[] = {
      {"  12.5 x", true, 12.5, " x"},
      {"\t\n\v\f\r7", true, 7.0, ""},  // any white space, not only blanks
      {"-3", true, -3.0, ""},
      {"+.5", true, 0.5, ""},
      {"5.", true, 5.0, ""},
      {"1e3,", true, 1000.0, ","},
      {"1E-2", true, 0.01, ""},
      {"1e5x", true, 1e5, "x"},
      {"0x1p4", true, 16.0, ""},
      {"12-3", true, 12.0, "-3"},
      {"inf", true, INFINITY, ""},
      {"-Infinity 2", true, -INFINITY, " 2"},
      {"nan 2", true, NAN, " 2"},
      {"NaN(12) 2", true, NAN, " 2"},
      // Partial numbers: the text ends inside a number, which does not convert.
      {"1e 5", false, 0, "1e 5"},
      {"1e+ 5", false, 0, "1e+ 5"},
      {"0x 5", false, 0, "0x 5"},
      {"0x1p", false, 0, "0x1p"},
      {"infin 5", false, 0, "infin 5"},
      {"nan(12 5", false, 0, "nan(12 5"},
      {"- 5", false, 0, "- 5"},
      {". 5", false, 0, ". 5"},
      {"x1", false, 0, "x1"},
      {"", false, 0, ""},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    FieldReader r{c.text};
    double value = kUnset;
    EXPECT_EQ(ReadReal(r, value), c.converts);
    EXPECT_EQ(r.ok, c.converts);
    if (!c.converts) {
      EXPECT_EQ(value, kUnset);
    } else if (std::isnan(c.value)) {
      // NaN compares unequal to itself, so the exact comparison below would fail even for a right
      // result.
      EXPECT_TRUE(std::isnan(value));
    } else {
      // Compared without tolerance: "1E-2" must give the same double as the literal 0.01.
      EXPECT_EQ(value, c.value);
    }
    EXPECT_STREQ(r.p, c.rest);
  }
}

// A coordinate has to be a place on the drawing: every finite number reads
// as ReadReal reads it, down to the smallest and up to the largest double;
// a text that ReadReal makes no finite number of does not convert, and
// stops the record.
TEST(ReadFiniteReal, TakesFiniteNumbersOnly) {
  const RealCase cases[] = {
      {"12.5 x", true, 12.5, " x"},
      {"-0", true, -0.0, ""},
      {"1.7976931348623157e308", true, 1.7976931348623157e308, ""},
      {"4.9e-324", true, 4.9e-324, ""},
      {"1e-400", true, 0.0, ""},  // below the smallest double: 0, as ReadReal has it
      {"nan", false, 0, ""},
      {"NaN(12) 2", false, 0, ""},
      {"inf", false, 0, ""},
      {"-Infinity 2", false, 0, ""},
      {"1e999", false, 0, ""},  // beyond the largest double
      {"-1.8e308", false, 0, ""},
      {"0x1p1024", false, 0, ""},
      {"x1", false, 0, "x1"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    FieldReader r{c.text};
    double value = kUnset;
    EXPECT_EQ(ReadFiniteReal(r, value), c.converts);
    EXPECT_EQ(r.ok, c.converts);
    EXPECT_EQ(value, c.converts ? c.value : kUnset);
    if (c.converts) {
      EXPECT_EQ(std::signbit(value), std::signbit(c.value));
      EXPECT_STREQ(r.p, c.rest);
    }
  }
  FieldReader r{"1 inf 3"};
  double a = kUnset, b = kUnset, c = kUnset;
  EXPECT_TRUE(ReadFiniteReal(r, a));
  EXPECT_FALSE(ReadFiniteReal(r, b));
  EXPECT_FALSE(ReadFiniteReal(r, c));  // "3" is finite, but the record has stopped
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, kUnset);
  EXPECT_EQ(c, kUnset);
}

// After `a` takes 1, the "x" fails and clears `ok`. From then on every kind of reader must return
// false and store nothing, whatever the text holds.
TEST(FieldReader, AFieldThatDoesNotConvertStopsTheRecord) {
  FieldReader r{"1 x 3 4"};
  double a = kUnset, b = kUnset, c = kUnset;
  int d = 99;
  EXPECT_TRUE(ReadReal(r, a));
  EXPECT_FALSE(ReadReal(r, b));
  EXPECT_FALSE(ReadReal(r, c));  // "3" would convert, but the record has stopped
  EXPECT_FALSE(ReadInt(r, d));
  // The reader still stands before "x", which is both a word and the character asked for below.
  // Only the cleared `ok` can make these two calls fail.
  char word[8] = "old";
  EXPECT_FALSE(ReadWord(r, word, sizeof word));
  EXPECT_FALSE(MatchChar(r, 'x'));
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, kUnset);
  EXPECT_EQ(c, kUnset);
  EXPECT_EQ(d, 99);
  EXPECT_STREQ(word, "old");
}

struct IntCase {
  const char* text;
  bool converts;
  int value;
  const char* rest;
};

// Runs one table through either integer reader; `end` is one past the last row. The start value
// 12345 is no row's result, so finding it afterwards proves that a failed read stored nothing.
void ExpectInts(bool (*read)(FieldReader&, int&), const IntCase* begin, const IntCase* end) {
  for (const IntCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string("text \"") + c->text + "\"");
    FieldReader r{c->text};
    int value = 12345;
    EXPECT_EQ(read(r, value), c->converts);
    EXPECT_EQ(value, c->converts ? c->value : 12345);
    EXPECT_STREQ(r.p, c->rest);
  }
}

// The clamp has to act while the digits are read: the long row of nines exceeds a signed 64-bit
// integer too, so summing first and comparing afterwards would overflow.
TEST(ReadInt, ReadsDecimalAndClampsTheOutOfRange) {
  const IntCase cases[] = {
      {" 42 7", true, 42, " 7"},
      {"+7", true, 7, ""},
      {"-0", true, 0, ""},
      {"12abc", true, 12, "abc"},
      {"0x12", true, 0, "x12"},  // decimal only
      {"3.9", true, 3, ".9"},
      {"2147483647", true, INT_MAX, ""},
      {"2147483648", true, INT_MAX, ""},
      {"-2147483647", true, -2147483647, ""},  // one above INT_MIN: itself, not clamped
      {"-2147483648", true, INT_MIN, ""},
      {"-99999999999999999999", true, INT_MIN, ""},
      {"- 5", false, 0, "- 5"},
      {"abc", false, 0, "abc"},
      {"", false, 0, ""},
  };
  ExpectInts(ReadInt, std::begin(cases), std::end(cases));
}

// The prefix is optional, so "14" is 1 * 16 + 4 = 20. "ffffffff" has the bits of -1, and
// "100000000" (2^32) is clamped to the same bits. A sign is applied last: "-0x10" reads 16, then
// negates it.
TEST(ReadHex, ReadsHexadecimalAsTheBitsOfAnUnsignedValue) {
  const IntCase cases[] = {
      {"1f", true, 31, ""},       {" 0x1F ", true, 31, " "},   {"14", true, 20, ""},
      {"-1", true, -1, ""},       {"-0x10", true, -16, ""},    {"7fffffff", true, INT_MAX, ""},
      {"ffffffff", true, -1, ""}, {"100000000", true, -1, ""},  // clamped to ffffffff
      {"1g", true, 1, "g"},       {"g1", false, 0, "g1"},      {"", false, 0, ""},
  };
  ExpectInts(ReadHex, std::begin(cases), std::end(cases));
}

// Of the 200 characters, 127 fit beside the terminating zero and 73 are dropped. If those 73 were
// not consumed, the second read would return them instead of "next".
TEST(ReadWord, KeepsAtMost127CharactersAndDropsTheRestOfTheWord) {
  const std::string long_word(200, 'w');
  const std::string text = "  " + long_word + " next";
  FieldReader r{text.c_str()};
  char word[128];
  ASSERT_TRUE(ReadWord(r, word, sizeof word));
  EXPECT_EQ(std::string(word), long_word.substr(0, 127));
  EXPECT_STREQ(r.p, " next");  // the dropped characters are consumed
  ASSERT_TRUE(ReadWord(r, word, sizeof word));
  EXPECT_STREQ(word, "next");
  EXPECT_FALSE(ReadWord(r, word, sizeof word));  // nothing but the end: word unchanged
  EXPECT_STREQ(word, "next");
}

// A double quote is an ordinary character of a word, while a carriage return ends it and is left
// unread.
TEST(ReadWord, StopsAtAnyWhiteSpace) {
  FieldReader r{"\tab\"c\rd"};
  char word[128];
  ASSERT_TRUE(ReadWord(r, word, sizeof word));
  EXPECT_STREQ(word, "ab\"c");
  EXPECT_STREQ(r.p, "\rd");
}

// The character must be the first one after the white space: in " x\"" the quote comes later, so
// the match fails and stops the record.
TEST(MatchChar, SkipsWhiteSpaceIncludingNone) {
  FieldReader spaced{"  \"x"};
  EXPECT_TRUE(MatchChar(spaced, '"'));
  EXPECT_STREQ(spaced.p, "x");
  FieldReader direct{"\"x"};
  EXPECT_TRUE(MatchChar(direct, '"'));
  FieldReader other{" x\""};
  EXPECT_FALSE(MatchChar(other, '"'));
  EXPECT_FALSE(other.ok);
}

// There is no reader and no `ok` here, so a caller cannot tell "abc" from "0".
TEST(DecimalValue, ReadsLikeAtoiClampedToTheIntRange) {
  EXPECT_EQ(DecimalValue(" -12x"), -12);
  EXPECT_EQ(DecimalValue("abc"), 0);
  EXPECT_EQ(DecimalValue(""), 0);
  EXPECT_EQ(DecimalValue("99999999999"), INT_MAX);
  EXPECT_EQ(DecimalValue("-99999999999"), INT_MIN);
}

}  // namespace
}  // namespace sb

// The line ends of the texts the tests compare (the tool writes every line
// of its files with CR LF), and how they compare big texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {

// The text as it reaches a file the tool writes: every LF as CR LF.
std::string CrLf(const std::string& text);

// The lines of a text whose lines end in CR LF or LF, without their ends.
std::vector<std::string> Lines(const std::string& text);

// The lines of a file the tool wrote, without their ends. Every line must end
// in CR LF and hold no LF of its own; the test fails where one does not.
std::vector<std::string> CrLfLines(const std::string& text);

// The offset of the first byte in which the texts differ; when one is the
// start of the other, the shorter one's size.
size_t FirstDifferingByte(const std::string& a, const std::string& b);

// "same" when the two texts are equal, otherwise their sizes and the offset
// of the first byte where they differ: what a failing comparison of big texts
// prints instead of both texts.
std::string FirstDifference(const std::string& a, const std::string& b);

// For EXPECT_PRED_FORMAT2(SameText, expected, actual): on a difference, both
// sizes, the first differing offset and a few escaped bytes from there in
// each text, never the texts whole.
::testing::AssertionResult SameText(const char* expected_expression, const char* actual_expression,
                                    const std::string& expected, const std::string& actual);

}  // namespace sb

// Letter case in the ASCII way: only A to Z and a to z change, and a name
// answers to another that differs from it in letter case alone.
#include "format/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(AsciiTest, TheCopiesInEachCaseChangeOnlyTheLetters) {
  struct Case {
    const char* name;
    const char* upper;
    const char* lower;
    const char* flipped;
  };
  const Case kCases[] = {
      {"vxk_temp.txt", "VXK_TEMP.TXT", "vxk_temp.txt", "VXK_TEMP.TXT"},
      {"VXK_x2x2.$$$", "VXK_X2X2.$$$", "vxk_x2x2.$$$", "vxk_X2X2.$$$"},
      {"Az@[`{09", "AZ@[`{09", "az@[`{09", "aZ@[`{09"},  // the neighbours of the letters stay
      {"\xc4\xe4", "\xc4\xe4", "\xc4\xe4", "\xc4\xe4"},  // bytes above ASCII stay
      {"", "", "", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(UpperCased(c.name), c.upper) << c.name;
    EXPECT_EQ(LowerCased(c.name), c.lower) << c.name;
    EXPECT_EQ(CaseFlipped(c.name), c.flipped) << c.name;
    EXPECT_TRUE(SameNameIgnoringCase(c.name, c.flipped)) << c.name;
  }
}

TEST(AsciiTest, ANameAnswersToTheNamesThatDifferInLetterCaseAlone) {
  const std::vector<std::string> names = {"vxk_temp.txt", "VXK_TEMP.$$$"};
  struct Case {
    const char* entry;
    bool answers;
  };
  const Case kCases[] = {
      {"vxk_temp.txt", true},  {"VXK_TEMP.TXT", true},  {"Vxk_Temp.Txt", true},
      {"vxk_temp.$$$", true},  {"vxk_temp.tx", false},  {"vxk_temp.txt~", false},
      {"vxk_temp_txt", false}, {"wxk_temp.txt", false}, {"", false},
      {"VXK_TEMP.$$", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(AnswersToOneOf(c.entry, names), c.answers) << c.entry;
    EXPECT_FALSE(AnswersToOneOf(c.entry, {})) << c.entry << ": no name asked";
  }
}

}  // namespace
}  // namespace sb

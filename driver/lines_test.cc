// The catalogue of the tool's lines: each text gives exactly the fields its
// callers are told to pass, and the catalogue fills in the rest.
#include "driver/lines.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace sb {
namespace {

using Names = std::set<std::string>;

// The constant fields, which no caller passes.
const Names kConstants = {"host",     "exchange", "work",  "lock", "transit1",
                          "transit2", "tool",     "limit", "piece"};

// The names in braces in `text`, read on their own terms: anything
// between "{" and "}".
Names FieldsIn(const std::string& text) {
  Names names;
  const std::regex field(R"(\{([^{}]*)\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), field);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

Names Declared(const LineText& text) {
  Names names;
  std::istringstream words(text.fields);
  for (std::string name; words >> name;) names.insert(name);
  return names;
}

// The fields of `text` that the caller gives.
Names VariableFieldsIn(const std::string& text) {
  Names variable;
  for (const std::string& name : FieldsIn(text)) {
    if (kConstants.count(name) == 0) variable.insert(name);
  }
  return variable;
}

Line LineAt(size_t i) { return static_cast<Line>(i); }

TEST(Lines, EachTextHasExactlyTheFieldsItsLineDeclares) {
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    SCOPED_TRACE(text.name);
    EXPECT_EQ(static_cast<size_t>(text.line), i);
    for (const std::string& name : Declared(text)) {
      EXPECT_EQ(kConstants.count(name), 0u) << name << " is a constant, filled by the catalogue";
    }
    EXPECT_EQ(VariableFieldsIn(text.english), Declared(text)) << text.english;
    if (text.japanese != nullptr) {
      EXPECT_FALSE(text.fixed) << "a fixed text has no translation";
      EXPECT_EQ(VariableFieldsIn(text.japanese), Declared(text)) << text.japanese;
    }
    for (const std::string& name : FieldsIn(text.english)) {
      EXPECT_TRUE(std::regex_match(name, std::regex("[a-z][A-Za-z0-9]*"))) << name;
    }
  }
}

TEST(Lines, NamesAreUniqueAndInCamelCase) {
  std::set<std::string> names;
  for (size_t i = 0; i < kLineCount; ++i) {
    const std::string name = TextOf(LineAt(i)).name;
    EXPECT_TRUE(std::regex_match(name, std::regex("[a-z][A-Za-z0-9]*"))) << name;
    EXPECT_TRUE(names.insert(name).second) << name << " names two lines";
  }
}

// The tool's fixed texts are the failures' first lines and the host's own
// line for an unknown letter; nothing else is.
TEST(Lines, TheFixedTextsAreTheFirstLinesAndTheIllegalOption) {
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    EXPECT_EQ(text.fixed, text.kind == LineKind::kFirst || text.line == Line::kIllegalOption)
        << text.name;
  }
}

TEST(Lines, ComposeFillsTheConstantsAndTheFieldsGiven) {
  EXPECT_EQ(Compose(Line::kInputKept, Language::kEnglish, {{"claim", "VXK_x2x2.$$"}}),
            "Input kept: the exchange file as the host wrote it is in VXK_x2x2.$$; rename it to "
            "vxk_temp.txt and start the command again.\n");
  EXPECT_EQ(Compose(Line::kOverLimit, Language::kEnglish, {{"file", "VXK_TEMP.TXT"}}),
            "Refused file: VXK_TEMP.TXT has more than 50000 lines \n");
  EXPECT_EQ(Compose(Line::kSplitNumber, Language::kEnglish, {{"word", "/f"}, {"number", "2"}}),
            "/f 2: the number goes right after the letter, as in /f2; the 2 is ignored.\n")
      << "a field given once fills every place it stands";
  EXPECT_EQ(Compose(Line::kCannotOpen, Language::kEnglish, {}), "Cannot open file: {file} \n")
      << "a field without a value shows";
}

// Until a line is translated it reads in English in every language, and a
// fixed text always does.
TEST(Lines, AnUntranslatedOrFixedLineReadsInEnglish) {
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    if (text.japanese != nullptr && !text.fixed) continue;
    EXPECT_EQ(Compose(text.line, Language::kJapanese, {}),
              Compose(text.line, Language::kEnglish, {}))
        << text.name;
  }
}

TEST(Lines, AnOpeningEndsAtTheFirstVariableFieldOrAfterTheFirstColon) {
  const struct {
    Line line;
    const char* opening;
  } cases[] = {
      {Line::kNoExchangeFile, "No exchange file vxk_temp.txt in "},
      {Line::kFolderInUse, "Another run of shadowbox is using the exchange file in "},
      {Line::kChangedWhileRead, "Changed file: "},
      {Line::kTransitNamesTaken, "Transit names taken: "},
      {Line::kUnderTakenOverName, "No vxk_temp.txt here: "},
      {Line::kCannotOpen, "Cannot open file: "},
      {Line::kRangedWord, ""},
      {Line::kIllegalOption, "\n illegal Option.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(OpeningOf(c.line), c.opening) << TextOf(c.line).name;
}

TEST(Lines, ASpeakerSaysEachLineOnStandardErrorAlone) {
  StringConsole console;
  Speaker speaker(console, Language::kEnglish);
  speaker.Say(Line::kIllegalOption);
  speaker.Say(Line::kUnknownLetter, {{"word", "/z"}});
  EXPECT_EQ(console.err,
            "\n illegal Option.\n/z: no option has this letter; shadowbox --help lists the "
            "option words.\n");
  EXPECT_EQ(console.out, "");
  const std::string said = console.err;
  EXPECT_EQ(speaker.Part(Line::kValueStays, {{"number", "3"}}), "stays 3");
  EXPECT_EQ(console.err, said) << "a part is not said";
}

}  // namespace
}  // namespace sb

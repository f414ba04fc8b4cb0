// The catalogue of the tool's lines: each text gives exactly the fields its
// callers are told to pass, and the catalogue fills in the rest.
#include "driver/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace sb {
namespace {

using Names = std::set<std::string>;

// The constant fields, which no caller passes.
const Names kConstants = {"host",     "exchange", "work",    "lock",  "transit1",
                          "transit2", "tool",     "version", "limit", "piece"};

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

bool IsPart(LineKind kind) {
  return kind == LineKind::kAside || kind == LineKind::kConsequence || kind == LineKind::kTrouble ||
         kind == LineKind::kHint;
}

TEST(Lines, EachTextHasExactlyTheFieldsItsLineDeclares) {
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    SCOPED_TRACE(text.name);
    EXPECT_EQ(static_cast<size_t>(text.line), i);
    for (const std::string& name : Declared(text)) {
      EXPECT_EQ(kConstants.count(name), 0u) << name << " is a constant, filled by the catalogue";
    }
    EXPECT_EQ(VariableFieldsIn(text.english), Declared(text)) << text.english;
    ASSERT_NE(text.japanese, nullptr) << "every text is translated";
    EXPECT_EQ(VariableFieldsIn(text.japanese), Declared(text)) << text.japanese;
    EXPECT_EQ(FieldsIn(text.japanese), FieldsIn(text.english)) << "the same constants in both";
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

// Each language's text has the English one's line ends, so that the lines
// of a run stand one to one in both (the fixed " illegal Option." has the
// empty line before it in both); a line said on its own ends with its line
// end, and a part has none.
TEST(Lines, EachLanguageHasTheLineEndsOfTheEnglish) {
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    SCOPED_TRACE(text.name);
    const auto ends = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    EXPECT_EQ(ends(text.japanese), ends(text.english)) << text.japanese;
    const std::string english = text.english;
    const std::string japanese = text.japanese;
    EXPECT_EQ(japanese.back() == '\n', english.back() == '\n');
    EXPECT_EQ(japanese.front() == '\n', english.front() == '\n');
    if (text.kind == LineKind::kUsage) continue;
    EXPECT_EQ(english.back() == '\n', !IsPart(text.kind)) << "a line said on its own ends it";
  }
}

// A fixed text prints in English whatever the language, and only its
// meaning is in Japanese; every other line reads in Japanese.
TEST(Lines, AFixedTextPrintsInEnglishInEveryLanguage) {
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    SCOPED_TRACE(text.name);
    const std::string japanese = Compose(text.line, Language::kJapanese, {});
    EXPECT_EQ(japanese == Compose(text.line, Language::kEnglish, {}), text.fixed) << japanese;
    EXPECT_NE(MeaningOf(text.line, Language::kJapanese, {}),
              Compose(text.line, Language::kEnglish, {}))
        << "a meaning in Japanese";
  }
}

// Every kind of part that a field takes has its parts, and every part its field.
TEST(Lines, EachPartFillsAFieldThatALineDeclares) {
  std::set<std::string> declared;
  for (size_t i = 0; i < kLineCount; ++i) {
    for (const std::string& name : Declared(TextOf(LineAt(i)))) declared.insert(name);
  }
  for (const PartField& part : kPartFields) {
    EXPECT_EQ(declared.count(part.field), 1u) << part.field;
    EXPECT_TRUE(IsPart(part.kind)) << part.field;
  }
  for (size_t i = 0; i < kLineCount; ++i) {
    const LineText& text = TextOf(LineAt(i));
    if (!IsPart(text.kind)) continue;
    bool taken = false;
    for (const PartField& part : kPartFields) taken = taken || part.kind == text.kind;
    EXPECT_TRUE(taken) << text.name << " is a part that no field takes";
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
      {Line::kValueStays, ""},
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
  const Field part = speaker.Part("hint", Line::kSecondWordLost, {{"second", "/c3"}});
  EXPECT_EQ(part.english, "; /c3 is lost: option words are separated by spaces");
  EXPECT_EQ(part.japanese,
            "/c3 \u306f\u5931\u308f\u308c\u307e\u3057\u305f\u3002"
            "\u30aa\u30d7\u30b7\u30e7\u30f3\u30ef\u30fc\u30c9\u306f"
            "\u30b9\u30da\u30fc\u30b9\u3067\u533a\u5207\u308a\u307e\u3059"
            "\u3002");
  EXPECT_EQ(console.err, said) << "a part is not said";
}

// A console that can refuse a line in another language than English, and
// that marks the system's text it converts, so that a test sees which way a
// line went and which fields were converted.
class ChoosyConsole : public StringConsole {
 public:
  bool Say(const std::string& line) override {
    if (!can_say) return false;
    said += line;
    return true;
  }
  std::string Utf8Of(const std::string& text) const override { return "<" + text + ">"; }

  bool can_say = true;
  std::string said;
};

// A Japanese line goes through Say with the system's text converted once,
// the tool's own words (a part, a meaning) as they are; where Say cannot,
// and for a fixed text, the English line goes out with the fields as the
// system gave them; an English speaker converts nothing.
TEST(Lines, ASpeakerSaysEachLanguageItsOwnWay) {
  const auto say = [](ChoosyConsole& console, Language language, Line line) {
    Speaker speaker(console, language);
    speaker.Say(line, {{"word", "/f2/c3"},
                       speaker.Part("trouble", Line::kRunTogether),
                       {"meaning", "frame style", "\u67a0"},
                       {"low", "0"},
                       {"high", "6"},
                       {"value", "2"},
                       speaker.Part("hint", Line::kSecondWordLost, {{"second", "/c3"}}),
                       {"file", "VXK_TEMP.TXT"}});
  };
  ChoosyConsole japanese;
  say(japanese, Language::kJapanese, Line::kValueIsNow);
  EXPECT_EQ(japanese.err, "");
  EXPECT_EQ(japanese.said,
            "</f2/c3>: 2 \u3064\u306e\u30ef\u30fc\u30c9\u304c\u7d9a\u3051\u3066"
            "\u66f8\u304b\u308c\u3066\u3044\u307e\u3059\u3002\u67a0\uff08<0>\uff5e<6>"
            "\uff09\u306f <2> \u306b\u306a\u308a\u307e\u3057\u305f\u3002</c3> "
            "\u306f\u5931\u308f\u308c\u307e\u3057\u305f\u3002\u30aa\u30d7\u30b7"
            "\u30e7\u30f3\u30ef\u30fc\u30c9\u306f\u30b9\u30da\u30fc\u30b9\u3067"
            "\u533a\u5207\u308a\u307e\u3059\u3002\n");

  const std::string english =
      "/f2/c3: two words run together; the frame style (0 to 6) is now 2; /c3 is lost: option "
      "words are separated by spaces.\n";
  ChoosyConsole refusing;
  refusing.can_say = false;
  say(refusing, Language::kJapanese, Line::kValueIsNow);
  EXPECT_EQ(refusing.said, "");
  EXPECT_EQ(refusing.err, english) << "said in English where Say cannot";

  ChoosyConsole fixed;
  say(fixed, Language::kJapanese, Line::kCannotOpen);
  EXPECT_EQ(fixed.said, "");
  EXPECT_EQ(fixed.err, "Cannot open file: VXK_TEMP.TXT \n");

  ChoosyConsole plain;
  say(plain, Language::kEnglish, Line::kValueIsNow);
  EXPECT_EQ(plain.said, "");
  EXPECT_EQ(plain.err, english);
}

}  // namespace
}  // namespace sb

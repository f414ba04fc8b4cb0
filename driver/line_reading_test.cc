// The tool's lines read back: each said line of the catalogue, whatever its
// fields hold, reads as itself, its parts and meanings with their Japanese.
#include "driver/line_reading.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "format/console.h"

namespace sb {
namespace {

bool SaidAlone(LineKind kind) {
  return kind == LineKind::kFirst || kind == LineKind::kReason || kind == LineKind::kNote ||
         kind == LineKind::kWord;
}

// A value for each field that `line` declares: a part of the field's kind
// (the last of them, so that the reading cannot stop at the first one), an
// option's meaning, or a made-up name.
std::vector<Field> SampleFields(const Speaker& speaker, Line line) {
  std::vector<Field> fields;
  std::istringstream names(TextOf(line).fields);
  for (std::string name; names >> name;) {
    const PartField* part = nullptr;
    for (const PartField& p : kPartFields) part = name == p.field ? &p : part;
    if (part != nullptr) {
      Line last = line;
      for (size_t i = 0; i < kLineCount; ++i) {
        if (TextOf(static_cast<Line>(i)).kind == part->kind) last = static_cast<Line>(i);
      }
      fields.push_back(speaker.Part(
          name.c_str(), last, {{"file", "C:\\CAD\\x"}, {"second", "/c3"}, {"example", "/g5"}}));
    } else if (name == "meaning") {
      const OptionRow& row = kOptionTable[2];
      fields.emplace_back(name, row.english.meaning, row.japanese.meaning);
    } else {
      fields.emplace_back(name, "<" + name + ":x y>");
    }
  }
  return fields;
}

TEST(LineReading, EveryLineSaidAloneReadsAsItself) {
  StringConsole console;
  const Speaker speaker(console, Language::kJapanese);
  std::string said;
  std::vector<Line> lines;
  std::vector<std::string> japanese;
  for (size_t i = 0; i < kLineCount; ++i) {
    const Line line = static_cast<Line>(i);
    if (!SaidAlone(TextOf(line).kind)) continue;
    const std::vector<Field> fields = SampleFields(speaker, line);
    said += Compose(line, Language::kEnglish, fields);
    lines.push_back(line);
    japanese.push_back(MeaningOf(line, Language::kJapanese, fields));
  }
  const std::vector<ReadLine> read = ReadSaidLines(said);
  ASSERT_EQ(read.size(), lines.size());
  std::string again;
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(read[i].text);
    ASSERT_TRUE(read[i].line.has_value());
    EXPECT_EQ(*read[i].line, lines[i]) << TextOf(lines[i]).name;
    EXPECT_EQ(MeaningOf(*read[i].line, Language::kJapanese, read[i].fields), japanese[i]);
    again += read[i].text;
  }
  EXPECT_EQ(again, said);
}

// Where two readings are open, the parts decide: a trouble is a whole part,
// a hint may be none, and the name the line above gave a file is a part
// only where it reads as one.
TEST(LineReading, ReadsEachFieldAsTheCatalogueMeansIt) {
  const std::string said =
      "/f2 /c3: two words arrived as one word; the frame style (0 to 6) is now 2; /c3 is lost: "
      "quoting on a command line or in the host's settings makes one word of them, and each "
      "option word must stand alone.\n"
      "/f9: out of range; the frame style (0 to 6) stays 0.\n"
      "\n illegal Option.\n"
      "In use: another program is using vxk_temp.txt (which the line above calls "
      "VXK_TEMP.TXT); close it, or wait until it lets the file go, and start the command "
      "again.\n"
      "no line of the tool\n";
  const std::vector<ReadLine> read = ReadSaidLines(said);
  ASSERT_EQ(read.size(), 5u);
  const Line expected[] = {Line::kValueIsNow, Line::kValueStays, Line::kIllegalOption,
                           Line::kInUse};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(read[i].line.has_value()) << read[i].text;
    EXPECT_EQ(*read[i].line, expected[i]) << read[i].text;
  }
  EXPECT_FALSE(read[4].line.has_value());
  EXPECT_EQ(read[4].text, "no line of the tool\n");
  const auto field = [](const ReadLine& line, const std::string& name) {
    for (const Field& f : line.fields) {
      if (f.name == name) return f;
    }
    return Field(name, "(none)");
  };
  EXPECT_EQ(field(read[0], "word").english, "/f2 /c3");
  EXPECT_EQ(field(read[0], "trouble").japanese,
            Compose(Line::kArrivedAsOne, Language::kJapanese, {}));
  EXPECT_EQ(field(read[0], "hint").japanese,
            Compose(Line::kSecondWordLostInQuotes, Language::kJapanese, {{"second", "/c3"}}));
  EXPECT_EQ(field(read[0], "meaning").japanese, std::string(kOptionTable[4].japanese.meaning));
  EXPECT_EQ(field(read[1], "hint").english, "");
  EXPECT_EQ(field(read[3], "file").english, "vxk_temp.txt");
  EXPECT_EQ(field(read[3], "also").japanese,
            Compose(Line::kAlsoCalled, Language::kJapanese, {{"file", "VXK_TEMP.TXT"}}));
}

}  // namespace
}  // namespace sb

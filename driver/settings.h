// Every option-controlled setting of a run, the option table that says for
// each letter which setting it writes, its range, its default and the words
// that the usage, the README and the explorer page show, and the part of the
// settings that each stage reads.
#pragma once

#include <array>

#include "driver/language.h"
#include "exchange/diagnostics.h"
#include "exchange/frame_styles.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {

// Made once from the option words (options.cc), never changed afterwards.
struct RunSettings {
  // Every setting at its default: those of kOptionTable from the table, the
  // stored-only ones as given here.
  constexpr RunSettings();

  int grey = 0;
  int depth = 0;
  int blur = 0;
  int gap = 0;
  int frame_style = 0;
  int outer_pen = 0;
  int inner_pen = 0;
  int test_level = 0;
  // Accepted and stored, read by nothing but the option trace, which prints
  // /a's value under its historic name wSCLR.
  int stored_a = 0;        // /a
  int stored_e_tens = 0;   // /e, tens
  int stored_e_units = 0;  // /e, units
  int stored_m = 0;        // /m
  int stored_n = 0;        // /n
  int stored_s = 0;        // /s
  int stored_w = 5;        // /w
};

// How a word's argument text becomes its setting.
enum class OptionRule {
  // A number within [low, high] is stored; a number outside it, or no
  // argument text, leaves the setting as it was.
  kRanged,
  // The first character "1" to "6" sets that level; anything else sets 0.
  kTestLevel,
};

// What the usage, the guides and the page say of an option letter, in one
// language.
struct OptionText {
  const char* meaning;             // what the setting is
  const char* note;                // what the values mean beyond the range, or null
  const char* const* value_names;  // the name of each value from low on, or null
};

// One option letter that the usage documents.
struct OptionRow {
  char letter;
  int RunSettings::*setting;
  OptionRule rule;
  int low;
  int high;
  int fallback;  // the value of a run without the word
  OptionText english;
  OptionText japanese;  // UTF-8; the Japanese page names its control by this meaning
  const char* label;    // the explorer's short English name of its control; null: no control
};

constexpr const OptionText& OptionTextOf(const OptionRow& row, Language language) {
  return language == Language::kJapanese ? row.japanese : row.english;
}

// The frame styles' names, as the option table names /f's values, in
// English and in Japanese.
inline constexpr auto kFrameStyleNames = [] {
  std::array<const char*, kFrameStyleCount> names{};
  for (size_t i = 0; i < kFrameStyleCount; ++i) names[i] = kFrameStyles[i].name;
  return names;
}();
inline constexpr auto kFrameStyleJapaneseNames = [] {
  std::array<const char*, kFrameStyleCount> names{};
  for (size_t i = 0; i < kFrameStyleCount; ++i) names[i] = kFrameStyles[i].japanese_name;
  return names;
}();

// In the order of the usage and the README. Each row on the lines of its
// letter: the rule and the numbers, then the words in English and in
// Japanese, which clang-format would otherwise put one a line.
// clang-format off
inline constexpr OptionRow kOptionTable[] = {
    {'c', &RunSettings::grey, OptionRule::kRanged, 0, 5, 3,
     {"grey level of the shadow", "5 is the darkest", nullptr},
     {"影の濃さ", "5 がいちばん濃い", nullptr},
     "Shadow grey"},
    {'b', &RunSettings::blur, OptionRule::kRanged, 1, 6, 3,
     {"blur", "1 gives a solid shadow", nullptr},
     {"ぼかし", "1 でぼかしのないベタの影", nullptr},
     "Blur"},
    {'d', &RunSettings::depth, OptionRule::kRanged, 1, 5, 3,
     {"shadow depth", "in steps of 0.8 units", nullptr},
     {"影の深さ", "0.8 単位刻み", nullptr},
     "Shadow depth"},
    {'o', &RunSettings::gap, OptionRule::kRanged, 0, 5, 2,
     {"gap between box and shadow", "in steps of 0.2 units", nullptr},
     {"箱と影のすき間", "0.2 単位刻み", nullptr},
     "Gap to the shadow"},
    {'f', &RunSettings::frame_style, OptionRule::kRanged, 0, 6, 0,
     {"frame style", nullptr, kFrameStyleNames.data()},
     {"枠のスタイル", nullptr, kFrameStyleJapaneseNames.data()},
     "Frame style"},
    {'g', &RunSettings::outer_pen, OptionRule::kRanged, 0, 10, 3,
     {"pen of the outer frame lines", nullptr, nullptr},
     {"外側の枠線のペン", nullptr, nullptr},
     "Pen of the outer frame lines"},
    {'h', &RunSettings::inner_pen, OptionRule::kRanged, 0, 10, 1,
     {"pen of the inner frame lines", "styles 3, 4 and 5", nullptr},
     {"内側の枠線のペン", "スタイル 3、4、5", nullptr},
     "Pen of the inner frame lines"},
    {'t', &RunSettings::test_level, OptionRule::kTestLevel, 0, 6, 0,
     {"test level", "1 to 6 keep the input and leave the result with traces in VXK_TEMP.$$$",
      nullptr},
     {"テストレベル", "1～6 では入力を残し、トレース付きの結果を VXK_TEMP.$$$ に残します",
      nullptr},
     nullptr},
};
// clang-format on

constexpr RunSettings::RunSettings() {
  for (const OptionRow& row : kOptionTable) this->*row.setting = row.fallback;
}

// The row of `letter` (lower case), or null.
constexpr const OptionRow* OptionRowOf(char letter) {
  for (const OptionRow& row : kOptionTable) {
    if (row.letter == letter) return &row;
  }
  return nullptr;
}

inline ShadowSettings ShadowPart(const RunSettings& s) {
  return ShadowSettings{s.grey, s.depth, s.blur, s.gap, s.frame_style};
}

inline FrameSettings FramePart(const RunSettings& s) {
  return FrameSettings{s.frame_style, s.outer_pen, s.inner_pen};
}

inline Diagnostics DiagnosticsPart(const RunSettings& s) { return DiagnosticsFor(s.test_level); }

}  // namespace sb

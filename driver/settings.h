// Every option-controlled setting of a run, the option table that says for
// each letter which setting it writes, its range, its default and the words
// that the usage, the README and the explorer page show, and the part of the
// settings that each stage reads.
#pragma once

#include "exchange/diagnostics.h"
#include "frame/frame.h"
#include "shadow/shadow.h"

namespace sb {

// Made once from the option words (options.cc), never changed afterwards.
struct RunSettings {
  // Every setting at its default: those of kOptionTable from the table, the
  // stored-only ones as given here.
  constexpr RunSettings();

  int iGRAY = 0;
  int iBACK = 0;
  int iBOKE = 0;
  int iOFFSET = 0;
  int iDECO = 0;
  int iPEN1 = 0;
  int iPEN2 = 0;
  int isTest = 0;
  // Accepted and stored, read by nothing but the option trace (wSCLR).
  int wSCLR = 0;    // /a
  int exiro = 0;    // /e, tens
  int exsyu = 0;    // /e, units
  int iMode = 0;    // /m
  int isNUM = 0;    // /n
  int isSunpo = 0;  // /s
  int iMOJI_w = 5;  // /w
};

// How a word's argument text becomes its setting.
enum class OptionRule {
  // A number within [low, high] is stored; a number outside it, or no
  // argument text, leaves the setting as it was.
  kRanged,
  // The first character "1" to "6" sets that level; anything else sets 0.
  kTestLevel,
};

// One option letter that the usage documents.
struct OptionRow {
  char letter;
  int RunSettings::*setting;
  OptionRule rule;
  int low;
  int high;
  int fallback;                    // the value of a run without the word
  const char* meaning;             // what the setting is, as the usage, the README and the page say
  const char* note;                // what the values mean beyond the range, or null
  const char* const* value_names;  // the name of each value from low on, or null
  const char* label;               // the explorer's short name of its control; null: no control
};

inline constexpr const char* kFrameStyleNames[] = {
    "none", "single", "rounded", "double", "triple", "double rounded", "mitred double",
};

// In the order of the usage and the README.
inline constexpr OptionRow kOptionTable[] = {
    {'c', &RunSettings::iGRAY, OptionRule::kRanged, 0, 5, 3, "grey level of the shadow",
     "5 is the darkest", nullptr, "Shadow grey"},
    {'b', &RunSettings::iBOKE, OptionRule::kRanged, 1, 6, 3, "blur", "1 gives a solid shadow",
     nullptr, "Blur"},
    {'d', &RunSettings::iBACK, OptionRule::kRanged, 1, 5, 3, "shadow depth",
     "in steps of 0.8 units", nullptr, "Shadow depth"},
    {'o', &RunSettings::iOFFSET, OptionRule::kRanged, 0, 5, 2, "gap between box and shadow",
     "in steps of 0.2 units", nullptr, "Gap to the shadow"},
    {'f', &RunSettings::iDECO, OptionRule::kRanged, 0, 6, 0, "frame style", nullptr,
     kFrameStyleNames, "Frame style"},
    {'g', &RunSettings::iPEN1, OptionRule::kRanged, 0, 10, 3, "pen of the outer frame lines",
     nullptr, nullptr, "Pen of the outer frame lines"},
    {'h', &RunSettings::iPEN2, OptionRule::kRanged, 0, 10, 1, "pen of the inner frame lines",
     "styles 3, 4 and 5", nullptr, "Pen of the inner frame lines"},
    {'t', &RunSettings::isTest, OptionRule::kTestLevel, 0, 6, 0, "test level",
     "1 to 6 keep the input and leave the result with traces in VXK_TEMP.$$$", nullptr, nullptr},
};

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
  return ShadowSettings{s.iGRAY, s.iBACK, s.iBOKE, s.iOFFSET, s.iDECO};
}

inline FrameSettings FramePart(const RunSettings& s) {
  return FrameSettings{s.iDECO, s.iPEN1, s.iPEN2};
}

inline Diagnostics DiagnosticsPart(const RunSettings& s) { return DiagnosticsFor(s.isTest); }

}  // namespace sb

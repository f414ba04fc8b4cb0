// Every line the tool prints on standard error on its own, in one
// catalogue: the report's first and second lines, the note of a completed
// run, the lines about option words and the Windows word line. Each line
// has a stable name, its English text and its Japanese text once it is
// translated; a name or a number that the line gives stands in braces as a
// named field ("{folder}"), so that each language puts it where its word
// order wants it. The report (driver/report.h), the option words
// (driver/options.h) and the Windows words speak through a Speaker; the
// guides' tests and the page's glosses read each line's opening.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "format/console.h"

namespace sb {

enum class Language { kEnglish, kJapanese };

// What a line is for.
enum class LineKind {
  kFirst,   // a failure's first line: what could not be done, to which file
  kReason,  // a second line of the report: why, and what to do
  kNote,    // what a completed run adds
  kWord,    // a line about an option word
  kPart,    // a phrase that another line takes in one of its fields
};

enum class Line {
  // The first lines of a failure, each naming its {file}.
  kCannotOpen,
  kCannotRead,
  kCannotWrite,
  kCannotRename,
  kOverLimit,
  // Why the exchange file was not there to claim.
  kNoExchangeFile,
  kLeftByInterruptedRun,  // where the run held the folder's lock, which may not reach every run
  kLeftByAnyRun,          // where the folder has no lock: perhaps a run at work
  // A file under a transit name that the run did not claim, beside any ending.
  kLeftInTransit,
  // Why the claim was refused.
  kFolderInUse,
  kNoFolderLock,
  kNotARegularFile,
  kReadOnly,
  kTakenAway,
  kTransitNamesTaken,
  kLeadsToOwnFile,
  kStaleWorkReadOnly,
  // Why a claimed file got no result, or the result stayed in the work file.
  kOverLimitAdvice,
  kChangedWhileRead,
  kChangedAfterRead,  // the result delivered, the input changed after its read and kept
  kWorkFileReplaced,
  kHomeNameTaken,
  // A delivered run whose input or name is not where the host expects.
  kUnderTakenOverName,
  kInputLeft,
  kDeliveredUnchecked,  // the result moved, but not checked under its new name
  // A run asked to stop (Ctrl+C, the console closing, a termination signal).
  kInterrupted,
  // The input left under the claim name when the give-back failed.
  kInputKept,
  // What the disk's failure was: another program's hold, a refused access,
  // a link the disk cannot move.
  kInUse,
  kCreateDenied,
  kRemoveDenied,
  kRenameDenied,
  kOpenDenied,
  kUnmovableLink,
  // Parts of those lines.
  kAlsoCalled,      // the name the line above gave the same file
  kKeepsItsInput,   // the consequence of a replaced work file: the input given back
  kNotDelivered,    // or the input left under the claim name
  kLeftAsItWas,     // the consequence of a stop before the claim
  kNotGivenBack,    // of a stop whose give-back failed
  kDeliveredFirst,  // of a stop that came as the result was delivered
  // A completed run whose exchange file picked no range.
  kNoRangePicked,
  // A ranged option word that did not simply store its number, and its parts.
  kRangedWord,
  kNoNumber,
  kRunTogether,
  kNotANumber,
  kNotAWholeNumber,
  kReadAsZero,
  kReadAsFirstDigits,
  kOutOfRange,
  kTroubleSeparator,  // between two of the parts above
  kValueIsNow,
  kValueStays,
  kSecondWordLost,
  kNumberAfterLetter,
  kHelpHint,
  // Words that are no option word, or have no option.
  kIgnoredWithoutSign,
  kIgnoredWord,
  kSplitNumber,
  kIllegalOption,
  kUnknownLetter,
  // A word of the Windows command line that the tool's code page cannot hold.
  kWordOutsideCodePage,
  kCount  // not a line: how many there are
};

inline constexpr size_t kLineCount = static_cast<size_t>(Line::kCount);

struct LineText {
  Line line;
  const char* name;  // stable, in camelCase: the page's glosses use it
  LineKind kind;
  // The tool's fixed text: the same in every language.
  bool fixed;
  // The fields the caller gives, separated by blanks. Every other field in
  // braces is a constant that the catalogue fills in itself: {host},
  // {exchange}, {work}, {lock}, {transit1}, {transit2} (disk/file_names.h),
  // {tool}, {limit} (kLineLimit) and {piece} (kPieceMax).
  const char* fields;
  const char* english;   // as the tool prints it, byte for byte, but for the fields
  const char* japanese;  // UTF-8; null while the line is not translated
};

const LineText& TextOf(Line line);

// A value of one of a line's fields.
struct Field {
  const char* name;
  std::string value;
};

// `line` in `language`, its fields filled in. A line not translated yet,
// and a fixed one, reads in English; a field left without a value keeps its
// braces, so that the fault shows.
std::string Compose(Line line, Language language, std::initializer_list<Field> fields);

// How the English line begins whatever its fields say: its text with the
// constant fields filled in, up to its first variable field or through its
// first ": ", whichever comes first ("No exchange file vxk_temp.txt in ",
// "Changed file: ").
std::string OpeningOf(Line line);

// Where the lines of one run go: the console's standard error, in the
// user's language.
class Speaker {
 public:
  Speaker(Console& console, Language language) : console_(console), language_(language) {}

  void Say(Line line, std::initializer_list<Field> fields = {});
  // A part, for a field of another line, in the same language.
  std::string Part(Line line, std::initializer_list<Field> fields = {}) const;
  // The console itself, for the traces on standard output.
  Console& console() { return console_; }

 private:
  Console& console_;
  Language language_;
};

}  // namespace sb

// Every text the tool writes on its own, in one catalogue: on standard
// error, the report's first and second lines, the note of a completed run,
// the lines about option words and the Windows word line; on standard
// output, the usage. Each text has a stable name, its English text and its
// Japanese text; a name or a number that the text gives stands in braces as
// a named field ("{folder}"), so that each language puts it where its word
// order wants it. The report (driver/report.h), the option words
// (driver/options.h) and the Windows words speak through a Speaker; the
// usage (driver/usage.h) composes its text from here too; the guides'
// tests and the page read the lines back (driver/line_reading.h).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "driver/language.h"
#include "format/console.h"

namespace sb {

// What a text is for.
enum class LineKind {
  kFirst,   // a failure's first line: what could not be done, to which file
  kReason,  // a second line of the report: why, and what to do
  kNote,    // what a completed run adds
  kWord,    // a line about an option word
  // The parts that another line takes in one of its fields (kPartFields).
  kAside,        // "also": the name the line above gave the same file
  kConsequence,  // "consequence": what a replaced work file left
  kTrouble,      // "trouble": why a ranged word did not simply store its number
  kHint,         // "hint": how the word was meant to be written
  kUsage,        // a piece of the usage, on standard output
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
  kWorkNameTaken,
  // Parts of those lines.
  kAlsoCalled,      // the name the line above gave the same file
  kKeepsItsInput,   // the consequence of a replaced work file: the input given back
  kNotDelivered,    // or the input left under the claim name
  kLeftAsItWas,     // the consequence of a stop before the claim
  kNotGivenBack,    // of a stop whose give-back failed
  kDeliveredFirst,  // of a stop that came as the result was delivered
  // A completed run whose exchange file picked no range.
  kNoRangePicked,
  // The tool's own old exchange file set aside before the claim.
  kSetAside,
  // A ranged option word that did not simply store its number: the setting
  // kept, or the number the word gave stored.
  kValueStays,
  kValueIsNow,
  // Why: each whole, since each language joins its pieces in its own way.
  kNoNumber,
  kOutOfRange,
  kNotANumber,
  kNotANumberOutOfRange,
  kNotAWholeNumber,
  kNotAWholeNumberOutOfRange,
  kRunTogether,
  kRunTogetherOutOfRange,
  kRunTogetherReadAsZero,
  kRunTogetherReadAsZeroOutOfRange,
  // Two words that came as one word with a blank in it: quoted.
  kArrivedAsOne,
  kArrivedAsOneOutOfRange,
  kArrivedAsOneReadAsZero,
  kArrivedAsOneReadAsZeroOutOfRange,
  // What the word was meant to be.
  kSecondWordLost,
  kSecondWordLostInQuotes,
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
  // The usage, in its order.
  kUsageAbout,
  kUsageLine,
  kUsageEntry,
  kUsageNote,
  kUsageValueNames,
  kListSeparator,  // between the value names, and between the help words
  kUsageWordRules,
  kUsageHelpWords,
  kUsageVersionWords,
  kUsageHelpRule,
  kCount  // not a line: how many there are
};

inline constexpr size_t kLineCount = static_cast<size_t>(Line::kCount);

struct LineText {
  Line line;
  const char* name;  // stable, in camelCase: the page and the guides' tests use it
  LineKind kind;
  // The tool's fixed text: printed the same, in English, in every language.
  bool fixed;
  // The fields the caller gives, separated by blanks. Every other field in
  // braces is a constant that the catalogue fills in itself: {host},
  // {exchange}, {work}, {lock}, {transit1}, {transit2} (disk/file_names.h),
  // {tool}, {version}, {limit} (kLineLimit) and {piece} (kPieceMax).
  const char* fields;
  const char* english;  // as the tool prints it, byte for byte, but for the fields
  // UTF-8, and in code page 932 without a best fit, which a Japanese
  // Windows writes a line into a file in. A fixed text's Japanese is what
  // it means: the tool never prints it, but the page shows it beside the
  // line.
  const char* japanese;
};

const LineText& TextOf(Line line);

// The fields whose value is a part: a line of the catalogue of the kind
// given, said in the language of the line that takes it, or nothing where
// the field may be empty.
struct PartField {
  const char* field;
  LineKind kind;
  bool may_be_empty;
};

inline constexpr PartField kPartFields[] = {
    {"also", LineKind::kAside, true},
    {"consequence", LineKind::kConsequence, false},
    {"trouble", LineKind::kTrouble, false},
    {"hint", LineKind::kHint, true},
};

// A value of one of a line's fields: text as it came from the system (a
// file's name, the folder's path, an option word) or a number, which reads
// the same in every language; or the tool's own words (a part, an option's
// meaning), which the field holds in each language.
struct Field {
  Field(std::string name, std::string value) : name(std::move(name)), english(std::move(value)) {}
  Field(std::string name, std::string english, std::string japanese)
      : name(std::move(name)),
        english(std::move(english)),
        japanese(std::move(japanese)),
        own_words(true) {}

  std::string name;
  std::string english;   // the value; or the tool's words in English
  std::string japanese;  // the tool's words in Japanese (UTF-8), where own_words
  bool own_words = false;
};

// `line` as the tool prints it in `language`, its fields filled in: a fixed
// text reads in English in every language. A field left without a value
// keeps its braces, so that the fault shows.
std::string Compose(Line line, Language language, const std::vector<Field>& fields);

// What `line` says in `language`: as Compose, but a fixed text in the
// language too, in the words that its Japanese text gives its meaning in.
std::string MeaningOf(Line line, Language language, const std::vector<Field>& fields);

// How the English line begins whatever its fields say: its text with the
// constant fields filled in, up to its first variable field or through its
// first ": ", whichever comes first ("No exchange file vxk_temp.txt in ",
// "Changed file: ").
std::string OpeningOf(Line line);

// Where the lines of one run go: the console's standard error, in the
// user's language.
//
// An English line goes out as the tool's own bytes, its fields as the
// system gave them (the ANSI code page on Windows), through Console::Err as
// always. A line in another language is UTF-8 throughout: the fields from
// the system are converted to it first (Console::Utf8Of), and Console::Say
// writes it where it reads right; where it cannot (a code page without the
// language's characters), the line is said in English instead, which reads
// right everywhere. A fixed text is the same in every language, and goes
// out as an English line.
class Speaker {
 public:
  Speaker(Console& console, Language language) : console_(console), language_(language) {}

  void Say(Line line, const std::vector<Field>& fields = {});
  // A part, for the field `field` of another line: its text in every
  // language, its fields filled in as Say fills them.
  Field Part(const char* field, Line line, const std::vector<Field>& fields = {}) const;
  // The console itself, for the traces on standard output.
  Console& console() { return console_; }

 private:
  // `fields` as a line in language_ takes them: the system's text in UTF-8.
  std::vector<Field> InUtf8(const std::vector<Field>& fields) const;

  Console& console_;
  Language language_;
};

}  // namespace sb

/*
 * Builds the texts a person reads on the console. HelpRequested scans the option words for a
 * request and PrintHelp answers it through Trace, while the explanations of failures and odd runs
 * go through Message. The usage is put together at each call from the option table, so its entries
 * follow the table's rows, names and ranges; the text around them is fixed. No function keeps
 * state between calls, so the order of the lines on the console is the order in which the caller
 * asks for them.
 */
#include "driver/messages.h"

#include <algorithm>
#include <iterator>

#include "driver/options.h"
#include "driver/settings.h"
#include "format/ascii.h"
#include "format/printf_format.h"
#include "shadowbox_version.h"

namespace sb {
namespace {

// The version is joined in by the compiler as adjacent literals, so SHADOWBOX_VERSION has to be a
// string literal, here and in kVersion.
constexpr const char* kAbout =
    "shadowbox " SHADOWBOX_VERSION
    ": draws a box with a soft drop shadow and a frame, as an\n"
    "external drawing command of a 2D CAD host.\n"
    "\n"
    "The host writes the exchange file vxk_temp.txt into the current folder,\n"
    "starts shadowbox in that folder with option words, and afterwards adds the\n"
    "records that shadowbox wrote back into the same file to the drawing.\n"
    "\n";

// The help and version words listed here repeat kUsageWords and kVersionWords by hand; a word
// added to either array has to be added here too.
constexpr const char* kWordRules =
    "A word may begin with / or -, and its letter may be upper case; a later word\n"
    "overrides an earlier one, and a number out of range leaves the setting as it\n"
    "was. Other words are ignored, each with a line on standard error.\n"
    "  --help, -help, /help, -h, -?, /?  print this text\n"
    "  --version, -version, /version, -v, /v  print the version\n"
    "These two take any letter case (/HELP, -V) and touch no file.\n";

constexpr size_t kUsageWidth = 79;
// Seven spaces, the width of "  /fN  ": two spaces, three characters and two spaces. A change to
// the head that Usage puts before each entry needs the same change here.
constexpr const char* kUsageIndent = "       ";

// `text` broken at spaces into lines of at most kUsageWidth characters, the
// lines after the first indented under the first one's text.
std::string Wrapped(const std::string& text) {
  std::string wrapped;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    // The search starts one past `start`, which after the first round is itself a space; searching
    // from `start` would find that space again and never advance. Each later piece thus carries
    // its leading space, and double spaces survive within a line.
    size_t end = text.find(' ', start + 1);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    // The piece's leading space counts: a line of 75 characters takes " abc" to reach 79, but "
    // abcd" would make 80 and wraps. With an empty line there is nothing to break off, and the
    // branch would cut the first character of the text. A word too long for any line is not split.
    if (line.size() + piece.size() > kUsageWidth && !line.empty()) {
      wrapped += line + "\n";
      // The indent takes the place of the space the piece begins with.
      line = kUsageIndent + piece.substr(1);
    } else {
      line += piece;
    }
    start = end;
  }
  return wrapped + line + "\n";
}

// The usage: what the tool does, then one entry per row of the option table.
std::string Usage() {
  std::string usage = kAbout;
  usage += "usage: shadowbox";
  // The std::string comes first because adding a char to a bare literal would move the pointer
  // instead of appending the letter.
  for (const OptionRow& row : kOptionTable) usage += std::string(" [/") + row.letter + "N]";
  usage += "\n";
  for (const OptionRow& row : kOptionTable) {
    // The entry is joined in full before wrapping, so that breaks can fall anywhere in it.
    // OptionDetails brings its own "; " or ": " or is empty, hence no separator after the bracket.
    usage += Wrapped(std::string("  /") + row.letter + "N  " + row.meaning + " (" +
                     std::to_string(row.low) + " to " + std::to_string(row.high) + ", default " +
                     std::to_string(row.fallback) + ")" + OptionDetails(row));
  }
  return usage + kWordRules;
}

constexpr const char* kVersion = "shadowbox " SHADOWBOX_VERSION "\n";

// Whole words only: "/h3" is the inner pen, and so is "/h" without a number.
constexpr const char* kUsageWords[] = {"--help", "-help", "/help", "-h", "-?", "/?"};
constexpr const char* kVersionWords[] = {"--version", "-version", "/version", "-v", "/v"};

// In any letter case, as Windows reads a program's switches: "/HELP" and "-V"
// ask for the text too, rather than set the inner pen or be an unknown letter.
template <size_t N>
bool IsOneOf(const std::string& word, const char* const (&words)[N]) {
  // The array's size is deduced from the argument, so a list can grow without a count to maintain;
  // a match takes the whole word, so "-v1" is not "-v".
  return std::any_of(std::begin(words), std::end(words),
                     [&](const char* w) { return SameNameIgnoringCase(word, w); });
}

}  // namespace

HelpRequest HelpRequested(const std::vector<std::string>& words) {
  HelpRequest request = HelpRequest::kNone;
  for (const std::string& w : words) {
    // Usage wins wherever it stands, so it returns at once, while a version word is only noted and
    // the scan goes on: "/V /Help" gives kUsage. No words at all give kNone.
    if (IsOneOf(w, kUsageWords)) return HelpRequest::kUsage;
    if (IsOneOf(w, kVersionWords)) request = HelpRequest::kVersion;
  }
  return request;
}

void PrintHelp(Console& console, HelpRequest request) {
  // The text goes through "%s" so that a percent sign in an option's description is not read as a
  // format. The string from Usage() lives until the end of this statement, long enough for the
  // call.
  console.Trace("%s", request == HelpRequest::kVersion ? kVersion : Usage().c_str());
}

void NoExchangeFileHint(Console& console, const std::string& folder,
                        const std::string& interrupted) {
  // ExchangeHandOver::LeftByAnInterruptedRun gives such a name, or an empty string when no transit
  // name holds a regular file. The return keeps the general hint from following the more exact
  // one.
  if (!interrupted.empty()) {
    console.Message(
        "No exchange file vxk_temp.txt in %s, but %s there holds the file of an interrupted "
        "run; rename it to vxk_temp.txt and start the command again.\n",
        folder.c_str(), interrupted.c_str());
    return;
  }
  console.Message(
      "No exchange file vxk_temp.txt in %s; the host writes it there before it "
      "starts the tool (see shadowbox --help).\n",
      folder.c_str());
}

void OverLimitMessage(Console& console, const char* exchange, unsigned limit) {
  console.Message("Refused file: %s has more than %u lines \n", exchange, limit);
}

void FolderInUseMessage(Console& console, const std::string& folder) {
  console.Message(
      "Another run of shadowbox is using the exchange file in %s; the file is left to it. "
      "Start the command again when that run has ended.\n",
      folder.c_str());
}

void FileInUseMessage(Console& console, const std::string& name) {
  console.Message(
      "In use: another program is using %s; close it, or wait until it lets the file go, and "
      "start the command again.\n",
      name.c_str());
}

void ReadOnlyFileMessage(Console& console, const char* name) {
  console.Message(
      "Read-only file: %s is marked read-only, so the tool leaves it as it is; clear the mark "
      "and start the command again.\n",
      name);
}

void NotARegularFileMessage(Console& console, const char* name) {
  console.Message("Not a regular file: %s \n", name);
}

void NoFolderLockMessage(Console& console, const std::string& folder) {
  console.Message(
      "No lock: the tool cannot lock %s against a second run (the folder cannot be read, or "
      "another user's run holds its lock), so it leaves the exchange file as it is; make the "
      "folder readable to you and start the command again.\n",
      folder.c_str());
}

// The count is not simply the number of line breaks, so the text mentions long lines: a file that
// looks short enough in an editor can still pass the limit.
void OverLimitAdvice(Console& console, unsigned limit) {
  console.Message(
      "The exchange file is left as it was: the tool takes at most %u lines, and a line longer "
      "than 254 characters counts as several. Pick a smaller part of the drawing and start the "
      "command again.\n",
      limit);
}

void WorkFileReplacedMessage(Console& console, const char* work) {
  console.Message(
      "Changed file: another entry took the name %s while the tool wrote its result there, so "
      "the exchange file keeps its input; start the command again.\n",
      work);
}

void ReadOnlyWorkFileMessage(Console& console, const char* work) {
  console.Message(
      "Read-only file: %s, left by an earlier run, is marked read-only, so the tool cannot "
      "replace it; delete it or clear the mark and start the command again.\n",
      work);
}

void AccessDeniedMessage(Console& console, const std::string& name, const std::string& folder,
                         bool in_folder) {
  // Creating or removing an entry depends on the rights of the folder, opening a file on those of
  // the file itself, so the two cases send the reader to different permissions.
  if (in_folder) {
    console.Message(
        "Access denied: the folder %s does not let the tool create or remove %s; make the folder "
        "writable to you, or start the command in another folder.\n",
        folder.c_str(), name.c_str());
    return;
  }
  console.Message(
      "Access denied: the system does not let the tool open %s; check the file's permissions "
      "and start the command again.\n",
      name.c_str());
}

void UnderTakenOverNameMessage(Console& console, const char* host, const char* taken_over) {
  console.Message(
      "No %s here: the run worked on %s, the name a run stopped in the middle leaves the "
      "exchange file under, and left its result there; rename it to %s if the host looks for "
      "that name.\n",
      host, taken_over, host);
}

// A coordinate for a person: six decimals at most, without trailing zeros.
std::string Coordinate(double value) {
  char text[64];
  // 12.500000 becomes "12.5". Zeros go only while a dot remains, so 100.000000 ends as "100" and
  // not "1"; text without a dot, such as "inf", is left alone.
  Format(text, sizeof text, "%.6f", value);
  std::string shown = text;
  while (shown.find('.') != std::string::npos && (shown.back() == '0' || shown.back() == '.')) {
    const bool dot = shown.back() == '.';
    shown.pop_back();
    if (dot) break;
  }
  // A tiny negative value such as -0.0000001 rounds to "-0.000000" and is stripped to "-0", which
  // would puzzle a reader.
  return shown == "-0" ? "0" : shown;
}

void NoRangePickedMessage(Console& console, double x1, double y1, double x2, double y2) {
  console.Message(
      "No range picked: no hn record of the exchange file gives a corner, so the box was drawn at "
      "(%s, %s) to (%s, %s). A result of the tool holds none: was the tool run again on its "
      "own result?\n",
      Coordinate(x1).c_str(), Coordinate(y1).c_str(), Coordinate(x2).c_str(),
      Coordinate(y2).c_str());
}

}  // namespace sb

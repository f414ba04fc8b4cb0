/*
 * Words the usage, the version line and the explanations of failed or unusual runs, and prints
 * them through the Console the caller passes in. For help, HelpRequested picks a request from the
 * option words and PrintHelp prints its text, the usage being composed from kOptionTable on every
 * call. The message functions look nothing up on disk: names, limits and flags such as `locked`
 * come in as arguments, and each call makes a single Console::Message. No state is kept between
 * calls, so the order of the lines is the caller's business.
 */
#include "driver/messages.h"

#include <algorithm>
#include <iterator>

#include "disk/file_names.h"
#include "driver/options.h"
#include "driver/settings.h"
#include "format/ascii.h"
#include "format/printf_format.h"
#include "shadowbox_version.h"

namespace sb {
namespace {

// What the tool does, for the usage.
std::string About() {
  // SHADOWBOX_VERSION is joined to the literals around it by the compiler, so it has to be a
  // string literal itself. kHostExchangeName is a variable, hence the std::string that the rest is
  // added to.
  return std::string("shadowbox " SHADOWBOX_VERSION
                     ": draws a box with a soft drop shadow and a frame, as an\n"
                     "external drawing command of a 2D CAD host.\n"
                     "\n"
                     "The host writes the exchange file ") +
         kHostExchangeName +
         " into the current folder,\n"
         "starts shadowbox in that folder with option words, and afterwards adds the\n"
         "records that shadowbox wrote back into the same file to the drawing.\n"
         "\n";
}

// The help and version words are spelled out here by hand, apart from kUsageWords and
// kVersionWords below. A word added to one of those tables has to be added to this text too.
constexpr const char* kWordRules =
    "A word may begin with / or -, and its letter may be upper case; a later word\n"
    "overrides an earlier one, and a number out of range leaves the setting as it\n"
    "was. Other words are ignored, each with a line on standard error.\n"
    "  --help, -help, /help, -h, -?, /?  print this text\n"
    "  --version, -version, /version, -v, /v  print the version\n"
    "These two take any letter case (/HELP, -V) and touch no file.\n";

constexpr size_t kUsageWidth = 79;
// Seven spaces, the width of an entry's head: two blanks, the slash, the letter, the N and two
// more blanks. Changing the head in Usage means changing this as well.
constexpr const char* kUsageIndent = "       ";

// `text` broken at spaces into lines of at most kUsageWidth characters, the
// lines after the first indented under the first one's text.
std::string Wrapped(const std::string& text) {
  // Cuts the text into pieces that each carry the blank before them, so joining pieces restores
  // the spacing exactly, double blanks included. `line` collects pieces until the next would
  // overflow, and is then moved to `wrapped`.
  std::string wrapped;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    // The search begins one past `start` because `start` rests on the blank that opens the piece;
    // searching from `start` itself would find that blank again and the loop would never advance.
    size_t end = text.find(' ', start + 1);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    // A line of exactly 79 characters still fits: 70 plus a piece of 9 stays, 70 plus 10 breaks.
    // The test for an empty line keeps an overlong first piece from putting out a blank line
    // before it. A word too long for any line is left whole and runs over the width.
    if (line.size() + piece.size() > kUsageWidth && !line.empty()) {
      wrapped += line + "\n";
      // Drops the piece's leading blank, which the indent replaces. The piece surely has one,
      // since a break needs a filled `line` and so never falls on the first piece.
      line = kUsageIndent + piece.substr(1);
    } else {
      line += piece;
    }
    start = end;
  }
  // The loop moves a line out only when the next piece overflows it, so the last one is still in
  // `line` here.
  return wrapped + line + "\n";
}

// The usage: what the tool does, then one entry per row of the option table.
std::string Usage() {
  std::string usage = About();
  usage += "usage: shadowbox";
  // The summary does not go through Wrapped. It starts at 16 characters and grows by six per row,
  // so it stays within kUsageWidth for up to ten rows.
  for (const OptionRow& row : kOptionTable) usage += std::string(" [/") + row.letter + "N]";
  usage += "\n";
  for (const OptionRow& row : kOptionTable) {
    // The range and the default are read from the same row, so the usage follows a change to the
    // table without an edit here.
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
  // The tables are taken by reference to array, which keeps their size N for std::begin and
  // std::end; as plain pointers they would have lost it.
  return std::any_of(std::begin(words), std::end(words),
                     [&](const char* w) { return SameNameIgnoringCase(word, w); });
}

}  // namespace

// A usage word outranks a version word wherever the two stand: {"-v", "-h"} and {"-h", "-v"} both
// give kUsage. With neither present the result is kNone.
HelpRequest HelpRequested(const std::vector<std::string>& words) {
  HelpRequest request = HelpRequest::kNone;
  for (const std::string& w : words) {
    if (IsOneOf(w, kUsageWords)) return HelpRequest::kUsage;
    // Only remembered, not returned, because a usage word may still follow.
    if (IsOneOf(w, kVersionWords)) request = HelpRequest::kVersion;
  }
  return request;
}

void PrintHelp(Console& console, HelpRequest request) {
  // The text is passed as an argument to "%s" rather than as the format, so a percent sign in it
  // would print as it is. The string from Usage() lives until the call ends, which keeps its
  // c_str() valid. Any request other than kVersion prints the usage.
  console.Trace("%s", request == HelpRequest::kVersion ? kVersion : Usage().c_str());
}

void NoExchangeFileHint(Console& console, const std::string& folder, const std::string& interrupted,
                        bool locked) {
  // An empty `interrupted` means there is no leftover file to name, and `locked` then makes no
  // difference.
  if (interrupted.empty()) {
    console.Message(
        "No exchange file %s in %s; the host writes it there before it starts the tool (see "
        "shadowbox --help).\n",
        kHostExchangeName, folder.c_str());
  } else if (locked) {  // no other run is at work: the lock keeps them out
    console.Message(
        "No exchange file %s in %s, but %s there holds the file of an interrupted run; rename "
        "it to %s and start the command again.\n",
        kHostExchangeName, folder.c_str(), interrupted.c_str(), kHostExchangeName);
  } else {  // what the look saw may have moved on since: another run may be at work
    // Without the lock the leftover may belong to a live run, so the text speaks in the past tense
    // and ties the rename to no run being at work. The advice of the locked case could take a
    // running tool's file away.
    console.Message(
        "No exchange file %s in %s as the tool looked, but %s there held a file: one that an "
        "interrupted run left, or, as this folder offers no lock, one that another run was at "
        "work on; when no run is at work, rename it to %s if it is still there, and start the "
        "command again.\n",
        kHostExchangeName, folder.c_str(), interrupted.c_str(), kHostExchangeName);
  }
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

// `what` brings its own colon and blank, as nothing is put between it and the name. The blank
// before the line end is part of the text.
void FailureLine(Console& console, const char* what, const std::string& name) {
  console.Message("%s%s \n", what, name.c_str());
}

// " (which the line above calls ALSO)", or nothing when `also` is empty.
std::string AlsoCalled(const std::string& also) {
  // Starts with its own blank, so callers set "%s%s" with no space between and an empty `also`
  // leaves no gap.
  return also.empty() ? "" : " (which the line above calls " + also + ")";
}

void FileInUseMessage(Console& console, const std::string& name, const std::string& also) {
  console.Message(
      "In use: another program is using %s%s; close it, or wait until it lets the file go, and "
      "start the command again.\n",
      name.c_str(), AlsoCalled(also).c_str());
}

void ReadOnlyFileMessage(Console& console, const char* name) {
  console.Message(
      "Read-only file: %s is marked read-only, so the tool refused it rather than failed to "
      "open it, and leaves it as it is; clear the mark and start the command again.\n",
      name);
}

void NotARegularFileMessage(Console& console, const char* name) {
  console.Message("Not a regular file: %s \n", name);
}

void NoFolderLockMessage(Console& console, const std::string& folder) {
  console.Message(
      "No lock: the tool cannot lock %s against a second run (its lock file %s there is "
      "another user's, or no plain file), so it leaves the exchange file as it is; when no run "
      "of the tool is at work there, remove %s and start the command again.\n",
      folder.c_str(), kLockName, kLockName);
}

// The line limit comes from the caller, but 254 is written into the text and has to be kept in
// step by hand with the length at which lines are split.
void OverLimitAdvice(Console& console, unsigned limit) {
  console.Message(
      "The exchange file is left as it was: the tool takes at most %u lines, and a line longer "
      "than 254 characters counts as several. Pick a smaller part of the drawing and start the "
      "command again.\n",
      limit);
}

// When the input was not given back, the line says only that the result was not delivered, not
// where the input is; StrandedMessage has the words for that.
void WorkFileReplacedMessage(Console& console, const char* work, bool input_given_back) {
  console.Message(
      "Changed file: another entry took the name %s while the tool wrote its result there, so "
      "%s; start the command again.\n",
      work, input_given_back ? "the exchange file keeps its input" : "the tool did not deliver it");
}

void ReadOnlyWorkFileMessage(Console& console, const char* work) {
  console.Message(
      "Read-only file: %s, left by an earlier run, is marked read-only, so the tool cannot "
      "replace it; delete it or clear the mark and start the command again.\n",
      work);
}

void CannotCreateMessage(Console& console, const std::string& folder, const std::string& name) {
  console.Message(
      "Access denied: the folder %s does not let the tool create %s; make the folder writable to "
      "you, or start the command in another folder.\n",
      folder.c_str(), name.c_str());
}

void CannotRemoveStaleMessage(Console& console, const std::string& folder,
                              const std::string& name) {
  console.Message(
      "Access denied: the folder %s does not let the tool remove %s, which an earlier run left "
      "there; delete it yourself or make the folder writable to you, and start the command "
      "again.\n",
      folder.c_str(), name.c_str());
}

void CannotRenameMessage(Console& console, const std::string& folder, const std::string& name) {
  console.Message(
      "Access denied: the folder %s does not let the tool rename %s; make the folder writable to "
      "you, or start the command in another folder.\n",
      folder.c_str(), name.c_str());
}

void AccessDeniedMessage(Console& console, const std::string& name, const std::string& also) {
  console.Message(
      "Access denied: the system does not let the tool open %s%s; check the file's permissions "
      "and start the command again.\n",
      name.c_str(), AlsoCalled(also).c_str());
}

void UnmovableLinkMessage(Console& console, const std::string& name) {
  console.Message(
      "Link: %s is a link that the tool cannot move by itself here, so it leaves it as it is; "
      "put the file it leads to in its place and start the command again.\n",
      name.c_str());
}

void TakenAwayMessage(Console& console, const std::string& host, const std::string& folder) {
  console.Message(
      "Taken away: another program moved %s away as the tool began, most likely another run of "
      "shadowbox in %s; the file is left to it. Start the command again when that run has "
      "ended.\n",
      host.c_str(), folder.c_str());
}

// Both transit names are literals in this text, unlike the lock and exchange names, so renaming
// either one means editing it here.
void TransitNamesTakenMessage(Console& console, const std::string& folder,
                              const std::string& host) {
  console.Message(
      "Transit names taken: VXK_x2x2.$$ and VXK_x2x2.$$$ in %s both hold files that interrupted "
      "runs left, so the tool leaves %s as it is; keep what you need of them, remove both, and "
      "start the command again.\n",
      folder.c_str(), host.c_str());
}

// `host` is the name the caller found, while the advice names kHostExchangeName, so the two can
// differ in one line.
void LeadsToOwnFileMessage(Console& console, const std::string& host, const std::string& own) {
  console.Message(
      "Refused file: %s leads to %s, a file that the tool itself writes, so the tool leaves it as "
      "it is; put a file of its own under the name %s and start the command again.\n",
      host.c_str(), own.c_str(), kHostExchangeName);
}

void ChangedWhileReadMessage(Console& console, const std::string& host) {
  console.Message(
      "Changed file: %s changed while the tool read it (is the host still writing it?), so the "
      "tool wrote no result and the file keeps what it holds; start the command again.\n",
      host.c_str());
}

void HomeNameTakenMessage(Console& console, const std::string& home, const char* work) {
  console.Message(
      "Changed file: another entry took the name %s while the tool worked, so the tool left it "
      "as it is and its result stays in %s; start the command again.\n",
      home.c_str(), work);
}

// Here the result is already in place and the claimed file is surplus, so the advice is to delete
// it. In StrandedMessage that file is the input still needed, and the advice is to rename it; the
// two must not be swapped.
void InputLeftMessage(Console& console, const std::string& home, const std::string& claim) {
  console.Message(
      "Input left: the result is in %s, but %s, which holds the exchange file as the host wrote "
      "it, could not be removed; delete it.\n",
      home.c_str(), claim.c_str());
}

void StrandedMessage(Console& console, const std::string& claim) {
  console.Message(
      "Input kept: the exchange file as the host wrote it is in %s; rename it to %s and start "
      "the command again.\n",
      claim.c_str(), kHostExchangeName);
}

// `host` fills the first and the last place and `taken_over` the middle one, so the rename goes
// from the name found to the name expected.
void UnderTakenOverNameMessage(Console& console, const char* host, const char* taken_over) {
  console.Message(
      "No %s here: the run worked on %s, the name the tool gives the exchange file on Windows "
      "(as in a folder copied from there), and left its result there; rename it to %s if the "
      "host looks for that name.\n",
      host, taken_over, host);
}

// A coordinate for a person: six decimals at most, without trailing zeros.
std::string Coordinate(double value) {
  char text[64];
  Format(text, sizeof text, "%.6f", value);
  std::string shown = text;
  // Strips zeros from the end only while a decimal point remains: 1.5 goes from "1.500000" to
  // "1.5", and 100 from "100.000000" to "100", whose own zeros stay because the point is gone by
  // then.
  while (shown.find('.') != std::string::npos && (shown.back() == '0' || shown.back() == '.')) {
    const bool dot = shown.back() == '.';
    shown.pop_back();
    if (dot) break;
  }
  // A tiny negative value rounds to "-0.000000" and is stripped to "-0", which is shown as plain
  // 0.
  return shown == "-0" ? "0" : shown;
}

void NoRangePickedMessage(Console& console, double x1, double y1, double x2, double y2) {
  // The corners are passed as strings, so the format takes %s. The temporaries from Coordinate
  // last until Message returns.
  console.Message(
      "No range picked: no hn record of the exchange file gives a corner, so the box was drawn at "
      "(%s, %s) to (%s, %s). A result of the tool holds none: was the tool run again on its "
      "own result?\n",
      Coordinate(x1).c_str(), Coordinate(y1).c_str(), Coordinate(x2).c_str(),
      Coordinate(y2).c_str());
}

}  // namespace sb

// What the option explorer asks of the tool: the option words that a choice
// of settings comes to, the exchange file of a plain box, one run of the
// tool in memory drawn as the preview draws it, and an exchange file drawn
// as it stands, with no run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/memory_run.h"
#include "driver/settings.h"

namespace sb::web {

// The letters of the option table that the page offers a control for, in
// the order the page shows them and writes their words.
inline constexpr char kPageLetters[] = "fcbdogh";

// The rows of those letters, in that order.
std::vector<const OptionRow*> PageOptions();

// One number per option word of PageOptions(), in its order.
using Choice = std::vector<int>;

// The box the page starts with and the sides it accepts, in drawing units.
constexpr double kDefaultWidth = 40;
constexpr double kDefaultHeight = 26;
constexpr double kSmallestSide = 1;
constexpr double kLargestSide = 1000;

// The largest exchange file the page hands to the tool, in bytes: a few
// copies of it must fit in the module's memory. The tool refuses a file of
// more than 50000 lines of at most 254 characters each, far less than this.
constexpr size_t kLargestFile = size_t{64} << 20;

// The words of the settings that differ from their defaults, such as "/f5";
// a value out of its range, or missing, gives no word.
std::vector<std::string> WordsOf(const Choice& choice);

// The command line the user types into the host: "shadowbox.exe" and the words.
std::string HostCommand(const std::vector<std::string>& words);

// The exchange file that the host writes for a box of `width` by `height`
// drawing units picked from the origin: the attributes in force, the range
// and its two picked points. Sides outside the accepted ones are brought to
// the nearest of them.
std::string BoxExchange(double width, double height);

// The range the user picks in the host, as the tool's scan reads it from the
// "hn" record of an exchange file: two corners in drawing units, in the
// order the record gives them. A file with no "hn" record whose fields read
// picks none: the scan's range stays 0 0 0 0, and the tool draws the
// enlarged box at the origin.
struct PickedRange {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool picked = false;
};

PickedRange PickedRangeOf(const std::string& exchange);

// The box that a run of the tool drew, as its shadow stage set it up from the
// picked range: the lower left and upper right corners, the box enlarged
// where the range was smaller than the smallest box the tool draws. The frame
// is drawn on these corners; with no frame (the default) nothing in the
// result marks them. `drawn` is false where the stage stopped before its
// set-up (more than two picked points, or a point's index above 2).
struct DrawnBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool drawn = false;
};

// The message record that the tool writes when it enlarged the box, as it
// stands in the result (code page 932), without its line end.
std::string EnlargedBoxNote();

// A line that the tool can print on standard error in a run of the page,
// by its name in the tool's catalogue of lines (driver/lines.h), under which
// the page glosses it in the page's language: the page runs only its own
// option words in a folder of its own, so that these are the lines an
// exchange file can bring about there. `opening` is the line's text before
// its first colon, the same whatever numbers and names follow.
struct ToolMessage {
  const char* name;
  std::string opening;
};

std::vector<ToolMessage> PageMessages();

// An exchange file drawn as it stands, as shadowbox-preview draws it, with no
// run of the tool: the host's input or a result.
struct Viewed {
  std::string svg;
  size_t shapes = 0;             // the shapes its drawing records draw
  int malformed = 0;             // records skipped because they did not read
  int first_malformed_line = 0;  // the line (from 1) of the first of them
  PickedRange picked;            // the range it picks, if any
  std::string notes;             // its message records ("h#", "he"), one a line
};

Viewed View(const std::string& exchange);

// One run of the tool and its picture.
struct Explored {
  std::string command;  // the host's command line for the choice
  std::string input;    // the exchange file the run started with
  RunResult run;
  std::string result_name;  // the exchange file's name as the run left it
  std::string result;       // its content: the result, or the input after a failure
  std::string svg;          // the preview's picture of the result; empty after a failure
  std::string notes;        // the result's message records ("h#", "he"), one a line
  PickedRange picked;       // the range the input picks, shown on the page over the picture
  DrawnBox box;             // the box the run drew, outlined on the page over the picture
};

// Runs the tool with the words of `choice` in a folder that holds `exchange`
// as the host's exchange file, and draws the result.
Explored Explore(const Choice& choice, std::string exchange);

}  // namespace sb::web

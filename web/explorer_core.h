// What the option explorer asks of the tool: the option words that a choice
// of settings comes to, the exchange file of a plain box, and one run of the
// tool in memory drawn as the preview draws it.
#pragma once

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

// One run of the tool and its picture.
struct Explored {
  std::string command;  // the host's command line for the choice
  std::string input;    // the exchange file the run started with
  MemoryRun run;
  std::string result_name;  // the exchange file's name as the run left it
  std::string result;       // its content: the result, or the input after a failure
  std::string svg;          // the preview's picture of the result; empty after a failure
  std::string notes;        // the result's message records ("h#", "he"), one a line
};

// Runs the tool with the words of `choice` in a folder that holds `exchange`
// as the host's exchange file, and draws the result.
Explored Explore(const Choice& choice, std::string exchange);

}  // namespace sb::web

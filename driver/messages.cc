#include "driver/messages.h"

#include "shadowbox_version.h"

namespace sb {
namespace {

constexpr const char* kUsage =
    "shadowbox " SHADOWBOX_VERSION
    ": draws a box with a soft drop shadow and a frame, as an external\n"
    "drawing command of a 2D CAD host.\n"
    "\n"
    "The host writes the exchange file vxk_temp.txt into the current folder,\n"
    "starts shadowbox in that folder with option words, and afterwards adds the\n"
    "records that shadowbox wrote back into the same file to the drawing.\n"
    "\n"
    "usage: shadowbox [/cN] [/bN] [/dN] [/oN] [/fN] [/gN] [/hN] [/tN]\n"
    "  /cN  grey level of the shadow, 0 (lightest) to 5 (darkest); default 3\n"
    "  /bN  blur, 1 (one solid grey) to 6; default 3\n"
    "  /dN  shadow depth, 1 to 5, in steps of 0.8 units; default 3\n"
    "  /oN  gap between box and shadow, 0 to 5, in steps of 0.2 units; default 2\n"
    "  /fN  frame style, 0 to 6: 0 none, 1 single, 2 rounded, 3 double, 4 triple,\n"
    "       5 double rounded, 6 mitred double; default 0\n"
    "  /gN  pen of the outer frame lines, 0 to 10; default 3\n"
    "  /hN  pen of the inner frame lines (styles 3, 4, 5), 0 to 10; default 1\n"
    "  /tN  test level, 0 to 6; 1 to 6 leave vxk_temp.txt as it was, put the\n"
    "       result into VXK_TEMP.$$$ and print traces; default 0\n"
    "A word may begin with / or -, and its letter may be upper case; a later word\n"
    "overrides an earlier one, and a number out of range leaves the default.\n"
    "  --help, -?, /?  print this text       --version  print the version\n";

constexpr const char* kVersion = "shadowbox " SHADOWBOX_VERSION "\n";

}  // namespace

HelpRequest HelpRequested(const std::vector<std::string>& words) {
  HelpRequest request = HelpRequest::kNone;
  for (const std::string& w : words) {
    if (w == "--help" || w == "-?" || w == "/?") return HelpRequest::kUsage;
    if (w == "--version") request = HelpRequest::kVersion;
  }
  return request;
}

void PrintHelp(Console& console, HelpRequest request) {
  console.Trace("%s", request == HelpRequest::kVersion ? kVersion : kUsage);
}

void NoExchangeFileHint(Console& console, const std::string& folder) {
  console.Message(
      "No exchange file vxk_temp.txt in %s; the host writes it there before it "
      "starts the tool (see shadowbox --help).\n",
      folder.c_str());
}

void OverLimitMessage(Console& console, const char* exchange, unsigned limit) {
  console.Message("Refused file: %s has more than %u lines \n", exchange, limit);
}

void NotARegularFileMessage(Console& console, const char* name) {
  console.Message("Not a regular file: %s \n", name);
}

}  // namespace sb

// shadowbox-preview: draws the records of an exchange file as an SVG picture,
// as the host would draw them, to see the tool's result without the host.
#include <iostream>
#include <string>
#include <vector>

#include "preview/command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // "-" reads and writes the same bytes as a named file does: the console's
  // text mode would add a CR to every line of the picture.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  return sb::preview::RunPreview(args, std::cin, std::cout, std::cerr);
}

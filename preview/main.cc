// shadowbox-preview: draws the records of an exchange file as an SVG picture,
// as the host would draw them, to see the tool's result without the host.
#include <iostream>
#include <string>
#include <vector>

#include "preview/command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return sb::preview::RunPreview(args, std::cout, std::cerr);
}

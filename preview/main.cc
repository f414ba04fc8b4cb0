// shadowbox-preview: draws the records of an exchange file as an SVG picture,
// as the host would draw them, to see the tool's result without the host.
#include <fstream>
#include <iostream>

#include "preview/records.h"
#include "preview/svg.h"

namespace {

constexpr char kUsage[] =
    "usage: shadowbox-preview EXCHANGE-FILE SVG-FILE\n"
    "Draws the drawing records of EXCHANGE-FILE (the tool's result) as an SVG picture.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "shadowbox-preview: cannot read " << argv[1] << "\n";
    return 1;
  }
  const sb::preview::Drawing drawing = sb::preview::ReadDrawing(in);
  if (in.bad()) {
    std::cerr << "shadowbox-preview: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  sb::preview::WriteSvg(drawing, out);
  out.close();
  if (!out) {
    std::cerr << "shadowbox-preview: cannot write " << argv[2] << "\n";
    return 1;
  }
  if (drawing.malformed > 0) {
    std::cerr << "shadowbox-preview: skipped " << drawing.malformed
              << " malformed record(s), the first on line " << drawing.first_malformed_line << "\n";
  }
  return 0;
}

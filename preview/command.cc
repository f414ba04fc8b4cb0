#include "preview/command.h"

#include <fstream>

#include "preview/records.h"
#include "preview/svg.h"

namespace sb::preview {
namespace {

constexpr char kUsage[] =
    "usage: shadowbox-preview EXCHANGE-FILE SVG-FILE\n"
    "       shadowbox-preview --help\n"
    "Draws the drawing records of EXCHANGE-FILE (the result of a shadowbox run)\n"
    "as an SVG picture. With - as SVG-FILE the picture goes to standard output.\n";

constexpr char kStandardOutputName[] = "-";

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

// A word that starts with a dash names an option, except the dash alone.
bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (IsHelpWord(word)) return true;
  }
  return false;
}

bool IsMisused(const std::vector<std::string>& args) {
  if (args.size() != 2) return true;
  for (const std::string& word : args) {
    if (IsOptionWord(word)) return true;
  }
  return false;
}

// A picture with nothing on it is mostly the host's input drawn by mistake:
// that file holds the picked range, which the tool turns into drawing records.
void HintAtEmptyPicture(const std::string& input_name, std::ostream& err) {
  err << "shadowbox-preview: " << input_name
      << " holds no drawing record; if it is the host's input, run shadowbox on it first"
         " (it replaces the file with its drawing records) and draw the result\n";
}

bool WriteSvgTo(const std::string& output_name, const Drawing& drawing, std::ostream& out) {
  if (output_name == kStandardOutputName) {
    WriteSvg(drawing, out);
    out.flush();
    return static_cast<bool>(out);
  }
  std::ofstream file(output_name, std::ios::binary);
  WriteSvg(drawing, file);
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int RunPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (AsksForHelp(args)) {
    out << kUsage;
    return kPreviewDone;
  }
  if (IsMisused(args)) {
    err << kUsage;
    return kPreviewMisused;
  }
  const std::string& input_name = args[0];
  const std::string& output_name = args[1];
  std::ifstream in(input_name, std::ios::binary);
  if (!in) {
    err << "shadowbox-preview: cannot read " << input_name << "\n";
    return kPreviewFailed;
  }
  const Drawing drawing = ReadDrawing(in);
  if (in.bad()) {
    err << "shadowbox-preview: cannot read " << input_name << "\n";
    return kPreviewFailed;
  }
  if (!WriteSvgTo(output_name, drawing, out)) {
    err << "shadowbox-preview: cannot write " << output_name << "\n";
    return kPreviewFailed;
  }
  if (drawing.malformed > 0) {
    err << "shadowbox-preview: skipped " << drawing.malformed
        << " malformed record(s), the first on line " << drawing.first_malformed_line << "\n";
  }
  if (drawing.shapes.empty()) HintAtEmptyPicture(input_name, err);
  return kPreviewDone;
}

}  // namespace sb::preview

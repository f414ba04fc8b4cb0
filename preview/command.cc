#include "preview/command.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "format/ascii.h"
#include "preview/records.h"
#include "preview/svg.h"
#include "shadowbox_version.h"

namespace sb::preview {
namespace {

constexpr char kUsage[] =
    "usage: shadowbox-preview EXCHANGE-FILE SVG-FILE\n"
    "       shadowbox-preview --help | --version\n"
    "Draws the drawing records of EXCHANGE-FILE (the result of a shadowbox run)\n"
    "as an SVG picture. With - as EXCHANGE-FILE the records come from standard\n"
    "input, with - as SVG-FILE the picture goes to standard output. SVG-FILE ends\n"
    "in .svg or has no extension.\n";

constexpr char kVersion[] = "shadowbox-preview " SHADOWBOX_VERSION "\n";

constexpr char kStandardStreamName[] = "-";
constexpr char kPictureExtension[] = ".svg";

enum class Request { kDraw, kUsage, kVersion, kMisused };

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }
bool IsVersionWord(const std::string& word) { return word == "--version"; }

// A word that starts with a dash names an option, except the dash alone.
bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// The help word wins over the version word wherever they stand; any other
// option word, or a count of names other than two, is a misuse.
Request RequestOf(const std::vector<std::string>& args) {
  Request request = args.size() == 2 ? Request::kDraw : Request::kMisused;
  bool version = false;
  for (const std::string& word : args) {
    if (IsHelpWord(word)) return Request::kUsage;
    version = version || IsVersionWord(word);
    if (IsOptionWord(word) && !IsVersionWord(word)) request = Request::kMisused;
  }
  return version ? Request::kVersion : request;
}

// The extension of the name's last part (".png"), empty when it has none; a
// leading dot (".hidden") starts no extension.
std::string ExtensionOf(const std::string& name) {
  const size_t part = name.find_last_of("/\\") + 1;  // npos + 1 is 0
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= part) return "";
  return name.substr(dot);
}

// A picture's name whose extension promises another format than SVG, such
// as "out.png", would hand a viewer SVG under a false name.
bool PromisesAnotherFormat(const std::string& output_name) {
  const std::string extension = ExtensionOf(output_name);
  return !extension.empty() && !SameNameIgnoringCase(extension, kPictureExtension);
}

// Why the last operation on a file failed, from errno where the system set
// it.
std::string Reason(int error, const char* otherwise) {
  if (error == 0) return otherwise;
  return std::error_code(error, std::generic_category()).message();
}

// A picture with nothing on it is mostly the host's input drawn by mistake:
// that file holds the picked range, which the tool turns into drawing records.
void HintAtEmptyPicture(const std::string& input_name, std::ostream& err) {
  err << "shadowbox-preview: " << input_name
      << " holds no drawing record; if it is the host's input, run shadowbox on it first"
         " (it replaces the file with its drawing records) and draw the result\n";
}

void ReportSkipped(const Drawing& drawing, std::ostream& err) {
  if (drawing.malformed == 0) return;
  err << "shadowbox-preview: skipped " << drawing.malformed
      << " malformed record(s), the first on line " << drawing.first_malformed_line << "\n";
}

struct Outcome {
  bool ok;
  std::string reason;  // when not ok
};

// Reads the drawing from the named file, or from `in` for "-".
Outcome ReadDrawingFrom(const std::string& input_name, std::istream& in, Drawing& drawing) {
  if (input_name == kStandardStreamName) {
    drawing = ReadDrawing(in);
    return {!in.bad(), "reading standard input failed"};
  }
  std::error_code status_error;
  if (std::filesystem::is_directory(input_name, status_error)) return {false, "it is a directory"};
  errno = 0;
  std::ifstream file(input_name, std::ios::binary);
  if (!file) return {false, Reason(errno, "it cannot be opened")};
  errno = 0;
  drawing = ReadDrawing(file);
  if (file.bad()) return {false, Reason(errno, "reading it failed")};
  return {true, ""};
}

// Writes the picture to the named file, or to `out` for "-".
Outcome WriteSvgTo(const std::string& output_name, const Drawing& drawing, std::ostream& out) {
  errno = 0;
  if (output_name == kStandardStreamName) {
    WriteSvg(drawing, out);
    out.flush();
    return {static_cast<bool>(out), Reason(errno, "writing standard output failed")};
  }
  std::ofstream file(output_name, std::ios::binary);
  if (!file) return {false, Reason(errno, "it cannot be created")};
  WriteSvg(drawing, file);
  file.close();
  return {static_cast<bool>(file), Reason(errno, "writing it failed")};
}

int Draw(const std::string& input_name, const std::string& output_name, std::istream& in,
         std::ostream& out, std::ostream& err) {
  if (PromisesAnotherFormat(output_name)) {
    err << "shadowbox-preview: " << output_name << ": the picture is SVG, and the extension "
        << ExtensionOf(output_name) << " promises another format; name it with .svg or no "
        << "extension, or give - for standard output\n";
    return kPreviewMisused;
  }
  Drawing drawing;
  if (const Outcome read = ReadDrawingFrom(input_name, in, drawing); !read.ok) {
    err << "shadowbox-preview: cannot read " << input_name << ": " << read.reason << "\n";
    return kPreviewFailed;
  }
  // A picture with nothing on it is of no use, and a file of that name would
  // pass for one: the run ends without writing any.
  if (drawing.shapes.empty()) {
    ReportSkipped(drawing, err);
    HintAtEmptyPicture(input_name, err);
    return kPreviewNothingToDraw;
  }
  if (const Outcome written = WriteSvgTo(output_name, drawing, out); !written.ok) {
    err << "shadowbox-preview: cannot write " << output_name << ": " << written.reason << "\n";
    return kPreviewFailed;
  }
  ReportSkipped(drawing, err);
  return kPreviewDone;
}

}  // namespace

int RunPreview(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
  switch (RequestOf(args)) {
    case Request::kUsage:
      out << kUsage;
      return kPreviewDone;
    case Request::kVersion:
      out << kVersion;
      return kPreviewDone;
    case Request::kMisused:
      err << kUsage;
      return kPreviewMisused;
    case Request::kDraw:
      break;
  }
  return Draw(args[0], args[1], in, out, err);
}

}  // namespace sb::preview

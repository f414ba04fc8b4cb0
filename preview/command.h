// The preview's command line, apart from the process so that tests can run it:
//
//   shadowbox-preview EXCHANGE-FILE SVG-FILE     ("-" as EXCHANGE-FILE: standard
//                                                 input; as SVG-FILE: standard output)
//   shadowbox-preview --help
//   shadowbox-preview --version
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace sb::preview {

// Exit statuses of a preview run.
constexpr int kPreviewDone = 0;
constexpr int kPreviewFailed = 1;  // a file could not be read or written
constexpr int kPreviewMisused = 2;
constexpr int kPreviewNothingToDraw = kPreviewFailed;  // no drawing record: no picture written

// Runs the preview on `args` (the words after the program name). The records
// come from the named file or from `in`, the SVG goes to the named file or to
// `out`; usage and version go to `out` when asked for, the usage to `err`
// when misused; every other message goes to `err`. A file with no drawing
// record gives no picture at all, neither a file nor standard output.
int RunPreview(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);

}  // namespace sb::preview

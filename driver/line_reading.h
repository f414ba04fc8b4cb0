// The tool's lines read back from what a run said on standard error in
// English: which line of the catalogue each one is and what its fields
// hold, a part or an option's meaning in each language, so that the line
// can be given in the other language. The page glosses the tool's lines by
// it, and the tests hold each language's lines to the other's by it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/lines.h"

namespace sb {

struct ReadLine {
  std::string text;           // as it was said, its line ends included
  std::optional<Line> line;   // the line of the catalogue it is; none where it is no such line
  std::vector<Field> fields;  // what its variable fields hold
};

// `said`, the lines of a run in English one after the other, each read as
// the line of the catalogue whose English text it is: a failure's first
// line, a second line, a note or a line about an option word. A text that
// is none of them stands alone up to its line end.
std::vector<ReadLine> ReadSaidLines(std::string_view said);

}  // namespace sb

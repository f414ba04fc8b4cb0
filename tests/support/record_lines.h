// What "one record per line" means for the tool's output, checked without the
// tool's own reader: the comment and "bz" records of the input come first,
// each echoed on a line of its own, then the records the stages wrote. Every
// line ends in CR LF. A CR or a NUL inside a line can only come from an echoed
// input record; a written record is a known kind with well-formed fields and
// holds no control character at all, so two records glued together or an
// empty line shows.
#pragma once

#include <string>

namespace sb {

// The pieces of `input` as the tool reads them (at most 254 characters, CR LF
// read as one newline, a UTF-8 byte-order mark at the start skipped) that
// survive into the output, as they are written.
std::string EchoedRecords(const std::string& input);

// Checks the records that the stages wrote. Returns "" when every line is one
// well-formed record, otherwise what is wrong and where.
std::string CheckWrittenRecords(const std::string& text);

// Checks a whole output of a completed run on `input`: the echoed records,
// then only well-formed written records.
std::string CheckRecordLines(const std::string& input, const std::string& output);

}  // namespace sb

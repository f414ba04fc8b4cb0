/*
 * Checks the tool's output against its input without a stored expected file. The output must begin
 * with the comment records of the input, echoed byte for byte, and everything after them must be
 * CR LF lines that each form one known record. The checks return an empty string on success,
 * otherwise a description of the first problem found.
 */
#include "tests/support/record_lines.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace sb {
namespace {

constexpr size_t kPieceMax = 254;

// Cuts the input into pieces that end after a newline or at 254 characters, with CR LF stored as a
// single '\n'. A line of 300 characters and its newline becomes pieces of 254 and 47; a line of
// exactly 254 leaves a second piece holding only the newline.
std::vector<std::string> Pieces(const std::string& input) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos < input.size()) {
    std::string piece;
    while (piece.size() < kPieceMax && pos < input.size()) {
      if (input.compare(pos, 2, "\r\n") == 0) {
        piece += '\n';
        pos += 2;
        break;
      }
      piece += input[pos++];
      if (piece.back() == '\n') break;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    if (end > pos) words.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// The whole word must be consumed: "1.5x" stops at the x and fails. An empty word also ends at the
// terminator, hence the separate test.
bool IsReal(const std::string& word) {
  char* end = nullptr;
  strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0';
}

bool IsInteger(const std::string& word, int base) {
  char* end = nullptr;
  strtol(word.c_str(), &end, base);
  return !word.empty() && *end == '\0';
}

bool AllReal(const std::vector<std::string>& words, size_t from) {
  for (size_t i = from; i < words.size(); ++i) {
    if (!IsReal(words[i])) return false;
  }
  return true;
}

bool CountIs(const std::vector<std::string>& words, std::initializer_list<size_t> counts) {
  for (size_t n : counts) {
    if (words.size() == n) return true;
  }
  return false;
}

// A pen record "lcN" or a packed colour "lc10 #RRGGBB".
bool IsPen(const std::vector<std::string>& w) {
  if (w.size() == 1) return IsInteger(w[0], 10);
  return w.size() == 2 && w[0] == "10" && w[1].size() == 7 && w[1][0] == '#' &&
         IsInteger(w[1].substr(1), 16);
}

// A text size class "cnN", or "cn0 W H D C".
bool IsTextSize(const std::vector<std::string>& w) {
  if (w.size() == 1) return IsInteger(w[0], 10);
  return w.size() == 5 && w[0] == "0" && AllReal(w, 1) && IsInteger(w[4], 10);
}

bool IsWellFormed(const std::string& line) {
  // Free text: messages and trace comments.
  if (line.compare(0, 2, "h#") == 0 || line.compare(0, 2, "he") == 0 || line[0] == '#') {
    return true;
  }
  if (line[0] == ' ') {
    const auto w = Words(line);
    return CountIs(w, {4}) && AllReal(w, 0);
  }
  const std::string tag = line.substr(0, 2);
  const auto w = Words(line.substr(2));
  if (tag == "lc") return IsPen(w);
  if (tag == "lt" || tag == "pn") return CountIs(w, {1}) && IsInteger(w[0], 10);
  if (tag == "lg" || tag == "ly") return CountIs(w, {1}) && IsInteger(w[0], 16);
  if (tag == "cn") return IsTextSize(w);
  // The tags above may have their value attached, as in "lc7"; those below need a blank after the
  // tag. A line of just two letters reads the string's terminating null here and is refused.
  if (line[2] != ' ') return false;
  if (tag == "pt") return CountIs(w, {2}) && AllReal(w, 0);
  if (tag == "sl") return CountIs(w, {4, 6, 8}) && AllReal(w, 0);
  if (tag == "sc" || tag == "se" || tag == "so") return CountIs(w, {8}) && AllReal(w, 0);
  if (tag == "ci") return CountIs(w, {3, 7}) && AllReal(w, 0);
  return false;
}

std::string Where(size_t line_number, const std::string& line) {
  return " in written line " + std::to_string(line_number) + ": \"" + line.substr(0, 80) + "\"";
}

}  // namespace

std::string EchoedRecords(const std::string& input) {
  // A UTF-8 byte-order mark at the very start is not part of the first record.
  const bool mark = input.compare(0, 3, "\xEF\xBB\xBF") == 0;
  std::string echoed;
  for (const std::string& piece : Pieces(mark ? input.substr(3) : input)) {
    // Each piece is judged by its own start, so the rest of an overlong comment is echoed only if
    // it happens to begin with one of these marks too.
    const bool comment = piece[0] == '#' || piece.compare(0, 2, "bz") == 0;
    if (!comment) continue;
    echoed += piece.back() == '\n' ? piece.substr(0, piece.size() - 1) : piece;
    echoed += "\r\n";
  }
  return echoed;
}

std::string CheckWrittenRecords(const std::string& text) {
  size_t pos = 0;
  for (size_t number = 1; pos < text.size(); ++number) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) return "no CR LF at the end" + Where(number, text.substr(pos));
    const std::string line = text.substr(pos, end - pos);
    if (line.empty()) return "an empty line" + Where(number, line);
    // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters. A CR
    // or LF that is not part of a CR LF pair is caught here as well.
    for (unsigned char c : line) {
      if (c < 0x20 || c == 0x7f) return "a control character" + Where(number, line);
    }
    if (!IsWellFormed(line)) return "not one well-formed record" + Where(number, line);
    pos = end + 2;
  }
  return "";
}

std::string CheckRecordLines(const std::string& input, const std::string& output) {
  const std::string echoed = EchoedRecords(input);
  // An output shorter than the echo fails here too, so the substr below never starts past its end.
  // The offset reported counts from 0: "#ab" against "#ax" differs from byte 2.
  if (output.compare(0, echoed.size(), echoed) != 0) {
    size_t at = 0;
    while (at < echoed.size() && at < output.size() && echoed[at] == output[at]) ++at;
    return "the echoed input records differ from byte " + std::to_string(at);
  }
  // Line numbers in the message start again at 1 after the echoed records.
  return CheckWrittenRecords(output.substr(echoed.size()));
}

}  // namespace sb

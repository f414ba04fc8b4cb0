#include "driver/line_reading.h"

#include <algorithm>

#include "driver/settings.h"

namespace sb {
namespace {

// A piece of a line's English text: a literal, or a variable field by name.
struct Piece {
  bool field;
  std::string text;
};

// The English text of `line`, its constants filled in, as pieces.
std::vector<Piece> PiecesOf(Line line) {
  const std::string text = Compose(line, Language::kEnglish, {});
  std::vector<Piece> pieces;
  for (size_t at = 0; at < text.size();) {
    const size_t open = text.find('{', at);
    if (open != at) pieces.push_back({false, text.substr(at, open - at)});
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open);
    pieces.push_back({true, text.substr(open + 1, close - open - 1)});
    at = close + 1;
  }
  return pieces;
}

const PartField* PartFieldOf(const std::string& name) {
  for (const PartField& part : kPartFields) {
    if (name == part.field) return &part;
  }
  return nullptr;
}

bool Matches(const std::vector<Piece>& pieces, size_t i, std::string_view text,
             std::vector<Field>& fields);

// What the field `name` holds where it reads `value`: the part or the
// option's meaning that reads so, with its words in Japanese; none where
// the field cannot read so.
// NOLINTNEXTLINE(misc-no-recursion): a part is read as a line is, one level down
std::optional<Field> ValueOf(const std::string& name, std::string_view value) {
  if (const PartField* part = PartFieldOf(name)) {
    if (value.empty())
      return part->may_be_empty ? std::optional<Field>(Field(name, "", "")) : std::nullopt;
    for (size_t i = 0; i < kLineCount; ++i) {
      const Line line = static_cast<Line>(i);
      if (TextOf(line).kind != part->kind) continue;
      std::vector<Field> inner;
      if (Matches(PiecesOf(line), 0, value, inner)) {
        return Field(name, std::string(value), Compose(line, Language::kJapanese, inner));
      }
    }
    return std::nullopt;
  }
  if (name == "meaning") {
    for (const OptionRow& row : kOptionTable) {
      if (value == row.english.meaning)
        return Field(name, row.english.meaning, row.japanese.meaning);
    }
    return std::nullopt;
  }
  return Field(name, std::string(value));
}

const Field* Bound(const std::vector<Field>& fields, const std::string& name) {
  for (const Field& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Whether `text` reads as `pieces` from the i-th on, with what each field
// holds added to `fields`. A field takes the shortest text that lets the
// rest read, and never a line end; a field given twice holds the same text
// both times.
// NOLINTNEXTLINE(misc-no-recursion): a reading backtracks, as deep as its line has pieces
bool Matches(const std::vector<Piece>& pieces, size_t i, std::string_view text,
             std::vector<Field>& fields) {
  if (i == pieces.size()) return text.empty();
  const Piece& piece = pieces[i];
  const Field* bound = piece.field ? Bound(fields, piece.text) : nullptr;
  if (!piece.field || bound != nullptr) {
    const std::string& literal = bound != nullptr ? bound->english : piece.text;
    return text.substr(0, literal.size()) == literal &&
           Matches(pieces, i + 1, text.substr(literal.size()), fields);
  }
  const bool last = i + 1 == pieces.size();
  const std::string* next = !last && !pieces[i + 1].field ? &pieces[i + 1].text : nullptr;
  for (size_t end = last ? text.size() : 0; end <= text.size(); ++end) {
    if (next != nullptr) {
      end = text.find(*next, end);
      if (end == std::string_view::npos) return false;
    }
    const std::string_view value = text.substr(0, end);
    if (value.find('\n') != std::string_view::npos) return false;
    std::optional<Field> field = ValueOf(piece.text, value);
    if (!field) continue;
    fields.push_back(std::move(*field));
    if (Matches(pieces, i + 1, text.substr(end), fields)) return true;
    fields.pop_back();
  }
  return false;
}

// The lines that a run says on their own.
bool SaidAlone(LineKind kind) {
  return kind == LineKind::kFirst || kind == LineKind::kReason || kind == LineKind::kNote ||
         kind == LineKind::kWord;
}

// The text from `at` through its `count`-th line end, or all the rest.
std::string_view Through(std::string_view said, size_t at, size_t count) {
  size_t end = at;
  for (size_t k = 0; k < count && end < said.size(); ++k) {
    const size_t line_end = said.find('\n', end);
    end = line_end == std::string_view::npos ? said.size() : line_end + 1;
  }
  return said.substr(at, end - at);
}

}  // namespace

std::vector<ReadLine> ReadSaidLines(std::string_view said) {
  std::vector<ReadLine> lines;
  for (size_t at = 0; at < said.size();) {
    ReadLine read;
    for (size_t i = 0; i < kLineCount && !read.line; ++i) {
      const Line line = static_cast<Line>(i);
      const std::string english = TextOf(line).english;
      if (!SaidAlone(TextOf(line).kind)) continue;
      const std::string_view text =
          Through(said, at, static_cast<size_t>(std::count(english.begin(), english.end(), '\n')));
      std::vector<Field> fields;
      if (Matches(PiecesOf(line), 0, text, fields))
        read = ReadLine{std::string(text), line, fields};
    }
    if (!read.line) read.text = std::string(Through(said, at, 1));
    at += read.text.size();
    lines.push_back(std::move(read));
  }
  return lines;
}

}  // namespace sb

// Reading lines in pieces of at most 254 characters with CR LF read as one
// newline, and writing every newline as CR LF.
#include "disk/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk/stream.h"
#include "tests/support/line_ends.h"

namespace sb {
namespace {

const std::string kBom = "\xEF\xBB\xBF";  // the UTF-8 byte-order mark

// The pieces that a LineReader reads from a file holding `contents`.
std::vector<std::string> Pieces(const std::string& contents) {
  StringSource source(contents);
  auto reader = std::make_unique<LineReader>(source);  // 32 KiB: not on the stack
  std::vector<std::string> pieces;
  // Every piece takes at least one byte of the file, so a reader that keeps
  // returning pieces beyond that is faulty: the loop stops there.
  while (pieces.size() <= contents.size()) {
    const Piece piece = reader->Next();
    if (piece.length == 0) break;
    EXPECT_EQ(piece.text[piece.length], '\0');
    pieces.emplace_back(piece.text, piece.length);
  }
  EXPECT_LE(pieces.size(), contents.size()) << "the reader does not reach the end";
  EXPECT_FALSE(reader->failed());
  return pieces;
}

// The file's bytes rebuilt from the pieces that Next reads in place: a piece
// that ended in CR LF contributes its bytes as they stand in the buffer once
// Restore has put them back, any other piece its text. Checks on the way
// that every piece is zero-terminated where it lies.
std::string RebuiltInPlace(const std::string& contents) {
  StringSource source(contents);
  auto reader = std::make_unique<LineReader>(source);
  std::string bytes;
  for (size_t count = 0; count <= contents.size(); ++count) {
    const Piece piece = reader->Next();
    if (piece.length == 0) break;
    EXPECT_EQ(piece.text[piece.length], '\0');
    if (!piece.crlf) {
      bytes.append(piece.text, piece.length);
      continue;
    }
    EXPECT_EQ(piece.text[piece.length - 1], '\n');
    reader->Restore();
    bytes.append(piece.text, piece.length + 1);
  }
  return bytes;
}

// The count CountPieces returns for `contents` with the piece limit `limit`,
// and the first piece Next reads after it.
std::pair<size_t, std::string> Counted(const std::string& contents, size_t limit) {
  StringSource source(contents);
  auto reader = std::make_unique<LineReader>(source);
  const size_t count = reader->CountPieces(limit);
  EXPECT_FALSE(reader->failed());
  const Piece next = reader->Next();
  return {count, std::string(next.text, next.length)};
}

// The piece at `index`, or "" past the end.
std::string PieceAt(const std::vector<std::string>& pieces, size_t index) {
  return index < pieces.size() ? pieces[index] : "";
}

// What a text-mode read with a 255-character buffer returns: a byte-order
// mark at the very start is dropped, CR LF becomes one newline, then each
// read takes up to and including the next newline, but at most 254 characters.
std::vector<std::string> ModelPieces(const std::string& contents) {
  const size_t first = contents.compare(0, kBom.size(), kBom) == 0 ? kBom.size() : 0;
  std::string text;
  for (size_t i = first; i < contents.size(); ++i) {
    if (!(contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')) {
      text += contents[i];
    }
  }
  std::vector<std::string> pieces;
  for (size_t start = 0; start < text.size();) {
    size_t nl = text.find('\n', start);
    size_t n = nl == std::string::npos ? text.size() - start : nl - start + 1;
    if (n > kPieceMax) n = kPieceMax;
    pieces.push_back(text.substr(start, n));
    start += n;
  }
  return pieces;
}

struct PieceCase {
  const char* name;
  std::string contents;
  std::vector<std::string> pieces;
};

// The reader takes the file in blocks of 32 KiB, the first one from the
// file's start.
constexpr size_t kBlock = size_t{1} << 15;

// A file whose line `line_start` + "\r" + `rest` puts that CR on the last
// byte of the reader's first block, after filler lines of 128 bytes (and one
// shorter one), and the pieces it reads as: the filler's, then `pieces`.
PieceCase CrAtTheBlockEnd(const char* name, const std::string& line_start, const std::string& rest,
                          std::vector<std::string> pieces) {
  PieceCase c{name, "", {}};
  size_t filler = kBlock - 1 - line_start.size();
  while (filler > 0) {
    const size_t line = filler >= 128 + 2 || filler == 128 ? 128 : filler;
    const std::string text(line - 2, 'f');
    c.contents += text + "\r\n";
    c.pieces.push_back(text + "\n");
    filler -= line;
  }
  c.contents += line_start + "\r" + rest;
  c.pieces.insert(c.pieces.end(), pieces.begin(), pieces.end());
  return c;
}

// "" when the pieces are those expected, otherwise the first that differs.
std::string FirstDifferentPiece(const std::vector<std::string>& read,
                                const std::vector<std::string>& expected) {
  for (size_t k = 0; k < read.size() && k < expected.size(); ++k) {
    if (read[k] != expected[k]) {
      return "piece " + std::to_string(k) + ": " + FirstDifference(read[k], expected[k]);
    }
  }
  if (read.size() == expected.size()) return "";
  return std::to_string(read.size()) + " pieces, not " + std::to_string(expected.size());
}

// Each file read piece by piece, and copied whole: the copy counts and
// writes the same pieces.
TEST(LineReader, NextCutsLinesAsATextModeReadDoes) {
  const std::string x252(252, 'x'), x253(253, 'x'), x254(254, 'x');
  const PieceCase cases[] = {
      {"empty file", "", {}},
      {"plain LF lines", "abc\ndef\n", {"abc\n", "def\n"}},
      {"CR LF read as LF", "abc\r\ndef\r\n", {"abc\n", "def\n"}},
      {"empty lines", "\n\r\n", {"\n", "\n"}},
      {"last line without newline", "abc\r\ndef", {"abc\n", "def"}},
      {"lone CR kept", "a\rb\r\n", {"a\rb\n"}},
      {"CR before CR LF kept", "\r\r\n", {"\r\n"}},
      {"CR at the end of the file kept", "a\r", {"a\r"}},
      {"253 characters and CR LF fit one piece", x253 + "\r\n", {x253 + "\n"}},
      {"254 characters and LF make two pieces", x254 + "\n", {x254, "\n"}},
      {"254 characters and CR LF make two pieces", x254 + "\r\n", {x254, "\n"}},
      {"lone CR at the cut", x253 + "\ry\n", {x253 + "\r", "y\n"}},
      {"300 characters",
       std::string(299, 'a') + "\n",
       {std::string(254, 'a'), std::string(45, 'a') + "\n"}},
      {"600 characters without newline",
       std::string(600, 'b'),
       {std::string(254, 'b'), std::string(254, 'b'), std::string(92, 'b')}},
      // A byte-order mark counts only at the very start of the file, and
      // takes nothing of the first piece's 254 characters.
      {"byte-order mark at the start skipped", kBom + "lc5\r\nlc7\n", {"lc5\n", "lc7\n"}},
      {"byte-order mark alone", kBom, {}},
      {"byte-order mark before a full piece", kBom + x253 + "\r\n", {x253 + "\n"}},
      {"byte-order mark on a later line kept", "a\n" + kBom + "b\n", {"a\n", kBom + "b\n"}},
      {"second byte-order mark kept", kBom + kBom + "c\n", {kBom + "c\n"}},
      {"incomplete byte-order mark kept",
       "\xEF\xBB" + std::string("d\n"),
       {"\xEF\xBB"
        "d\n"}},
      // A CR on the last byte of a block, its LF (or another byte) the first
      // of the next: the line end is still one newline, wherever the line
      // starts, and the line after it is read too.
      CrAtTheBlockEnd("CR LF across the block's end", "abc", "\nnext\n", {"abc\n", "next\n"}),
      CrAtTheBlockEnd("empty line across the block's end", "", "\nnext\n", {"\n", "next\n"}),
      CrAtTheBlockEnd("252 characters and CR LF across the block's end", x252, "\nz\n",
                      {x252 + "\n", "z\n"}),
      CrAtTheBlockEnd("253 characters and CR LF across the block's end", x253, "\nz\n",
                      {x253 + "\n", "z\n"}),
      CrAtTheBlockEnd("254 characters and CR LF across the block's end", x254, "\nz\n",
                      {x254, "\n", "z\n"}),
      CrAtTheBlockEnd("last line's CR LF across the block's end", "end", "\n", {"end\n"}),
      CrAtTheBlockEnd("lone CR on the block's last byte", "ab", "cd\n", {"ab\rcd\n"}),
      CrAtTheBlockEnd("CR on the block's last byte ends the file", "ab", "", {"ab\r"}),
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstDifferentPiece(Pieces(c.contents), c.pieces), "");
    // the model agrees with the table
    EXPECT_EQ(FirstDifferentPiece(ModelPieces(c.contents), c.pieces), "");
    // and the count takes as many pieces, and stops after each one at the
    // piece that follows it
    EXPECT_EQ(Counted(c.contents, c.pieces.size() + 1).first, c.pieces.size());
    for (size_t limit = 0; limit < c.pieces.size(); ++limit) {
      EXPECT_EQ(Counted(c.contents, limit).second, c.pieces[limit]) << "after " << limit;
    }
  }
}

// Lines of every length from 0 to 600 with both line ends, so that pieces,
// CR LF pairs and the reader's buffer refills fall on every alignment.
TEST(LineReader, NextOverALongFileMatchesTheTextModeModel) {
  std::string contents;
  for (int length = 0; length <= 600; ++length) {
    contents += std::string(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
    contents += length % 3 == 0 ? "\n" : "\r\n";
    if (length % 7 == 0) contents += "\r";
  }
  ASSERT_GT(contents.size(), sizeof(LineReader) * 2);  // more than two buffers full
  EXPECT_EQ(Pieces(contents), ModelPieces(contents));
}

// Lines of every length with both line ends, lone CRs, and a byte-order mark
// at the start, over several buffers.
std::string LongFile() {
  std::string contents = kBom;
  for (int length = 0; length <= 600; ++length) {
    contents += std::string(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
    contents += length % 3 == 0 ? "\n" : "\r\n";
    if (length % 7 == 0) contents += "\r";
  }
  return contents;
}

TEST(LineReader, NextReadsThePiecesInPlaceAndRestoreGivesBackTheFilesBytes) {
  const std::string contents = LongFile();
  ASSERT_GT(contents.size(), sizeof(LineReader) * 2);
  EXPECT_EQ(FirstDifference(RebuiltInPlace(contents), contents.substr(kBom.size())), "same");
}

// The count takes exactly the pieces that Next reads, and stops after the
// limit at the same place, whichever piece that is.
TEST(LineReader, CountPiecesCountsWhatAsManyReadsWould) {
  const std::string contents = LongFile();
  const std::vector<std::string> pieces = ModelPieces(contents);
  for (size_t limit : {size_t{0}, size_t{1}, size_t{2}, size_t{137}, size_t{138}, size_t{139},
                       pieces.size() / 2, pieces.size() - 1, pieces.size(), pieces.size() + 1}) {
    SCOPED_TRACE(limit);
    const auto counted = Counted(contents, limit);
    EXPECT_EQ(counted.first, std::min(limit, pieces.size()));
    EXPECT_EQ(counted.second, PieceAt(pieces, limit));
  }
  for (const char* small : {"", "a", "a\n", "a\r", "\r\n\n", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(small);
    EXPECT_EQ(Counted(small, 10).first, ModelPieces(small).size());
  }
}

// Runs of short CR LF lines, which the copy counts a chunk at a time, broken
// by every line that it must take piece by piece: a bare LF, an empty line, a
// lone CR, a line of 252, 253 or 254 characters and a longer one, at every
// place of a chunk and of the read buffer; stopped at limits inside the runs.
TEST(LineReader, CountPiecesCountsRunsOfShortLinesAsTheirPiecesOneByOne) {
  const std::string breaks[] = {"x\n",
                                "\r\n",
                                "\n",
                                "a\rb\r\n",
                                std::string(252, 'l') + "\r\n",
                                std::string(253, 'm') + "\r\n",
                                std::string(254, 'n') + "\r\n",
                                std::string(300, 'o') + "\r\n"};
  std::string contents;
  for (int i = 0; contents.size() < 150000; ++i) {
    contents +=
        "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), '.') + "\r\n";
    if (i % 97 == 0) contents += breaks[static_cast<size_t>(i / 97) % std::size(breaks)];
  }
  const std::vector<std::string> pieces = ModelPieces(contents);
  for (size_t limit : {size_t{1}, size_t{5}, size_t{100}, size_t{1001}, pieces.size() / 3,
                       pieces.size() - 1, pieces.size()}) {
    SCOPED_TRACE(limit);
    const auto counted = Counted(contents, limit);
    EXPECT_EQ(counted.first, std::min(limit, pieces.size()));
    EXPECT_EQ(counted.second, PieceAt(pieces, limit));
  }
}

// A source whose reads fail after the first `good_reads`.
class FailingSource : public ByteSource {
 public:
  FailingSource(const std::string& bytes, long good_reads)
      : bytes_(bytes), good_reads_(good_reads) {}
  long Read(void* buf, size_t n) override {
    if (good_reads_-- <= 0) return -1;
    return bytes_.Read(buf, n);
  }

 private:
  StringSource bytes_;
  long good_reads_;
};

// A sink whose `failing_write`-th write fails (counted from 1; 0 for none).
class FailingSink : public StringSink {
 public:
  explicit FailingSink(int failing_write) : failing_write_(failing_write) {}
  bool Write(const void* buf, size_t n) override {
    if (++writes_ == failing_write_) return false;
    return StringSink::Write(buf, n);
  }

 private:
  int failing_write_;
  int writes_ = 0;
};

TEST(LineReader, AReadErrorEndsTheFileAsAFailureAfterWhatWasRead) {
  const std::string file = "abc\r\ndef\n";
  FailingSource source(file, 1);  // the whole file, then an error in place of its end
  auto reader = std::make_unique<LineReader>(source);
  std::vector<std::string> pieces;
  while (pieces.size() < 3) {
    const Piece piece = reader->Next();
    if (piece.length == 0) break;
    pieces.emplace_back(piece.text, piece.length);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc\n", "def\n"}));
  EXPECT_TRUE(reader->failed());

  FailingSource counted_source(file, 1);
  auto counter = std::make_unique<LineReader>(counted_source);
  EXPECT_EQ(counter->CountPieces(10), 2u);
  EXPECT_TRUE(counter->failed());

  FailingSource unread_source(file, 0);
  auto unread = std::make_unique<LineReader>(unread_source);
  const Piece none = unread->Next();
  EXPECT_EQ(none.length, 0u);
  EXPECT_STREQ(none.text, "");
  EXPECT_TRUE(unread->failed());
}

// Writes `text` through a TextWriter and returns what reached the sink.
std::string Written(const std::string& text) {
  StringSink sink;
  auto writer = std::make_unique<TextWriter>(sink);  // 32 KiB: not on the stack
  writer->Write(text.data(), text.size());
  EXPECT_TRUE(writer->Finish());
  EXPECT_FALSE(writer->failed());
  return sink.bytes;
}

TEST(TextWriter, WritesEveryNewlineAsCrLf) {
  EXPECT_EQ(Written("a\nb\r\n\nc"), "a\r\nb\r\r\n\r\nc");  // a CR of the text stays as it is
}

// A text of `length` characters with one newline at `newline_at` (none when
// that lies beyond its end).
std::string TextWithNewlineAt(size_t length, size_t newline_at) {
  std::string text(length, 'x');
  if (newline_at < length) text[newline_at] = '\n';
  return text;
}

// Texts longer than the writer's chunk of 512 characters, each written in
// one call: texts that double in their CR LF form, texts without a newline,
// and newlines on either side of a chunk's end.
TEST(TextWriter, WritesTextsLongerThanItsBuffer) {
  std::string every_fifth;
  for (int i = 0; i < 100000; ++i) every_fifth += i % 5 == 0 ? '\n' : 'z';
  const std::string texts[] = {
      every_fifth,              // longer than the writer's buffer
      std::string(1500, '\n'),  // every character doubles
      std::string(1500, 'y'),   // no newline at all
      TextWithNewlineAt(1025, 511),
      TextWithNewlineAt(1025, 512),
      TextWithNewlineAt(1025, 513),
      TextWithNewlineAt(512, 511),
      TextWithNewlineAt(513, 512),
      "\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(FirstDifference(Written(text), CrLf(text)), "same");
  }
}

// Nothing reaches the sink before the buffer is full or Finish is called,
// and then every byte does, in whole blocks but the last.
TEST(TextWriter, HandsTheSinkWholeBlocksUntilFinish) {
  StringSink sink;
  auto writer = std::make_unique<TextWriter>(sink);
  const std::string text(40000, 'b');
  writer->Write(text.data(), text.size());
  EXPECT_EQ(sink.bytes.size(), size_t{1} << 15);
  EXPECT_TRUE(writer->Finish());
  EXPECT_EQ(sink.bytes.size(), text.size());
}

// A write that fails once fails the whole text, even though every later
// write gets through.
TEST(TextWriter, FinishReportsAWriteThatFailed) {
  const std::string text(100000, 'q');  // handed over in several blocks
  FailingSink sink(1);
  auto writer = std::make_unique<TextWriter>(sink);
  writer->Write(text.data(), text.size());
  EXPECT_FALSE(writer->Finish());
  EXPECT_TRUE(writer->failed());
  EXPECT_LT(sink.bytes.size(), text.size());
}

}  // namespace
}  // namespace sb

// Reading lines in pieces of at most 254 characters with CR LF read as one
// newline, and writing every newline as CR LF.
#include "exchange/textfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace sb {
namespace {

std::vector<std::string> Pieces(const std::string& contents) {
  ScratchFile file(contents);
  auto reader = std::make_unique<LineReader>();
  reader->f = file.get();
  std::vector<std::string> pieces;
  char buf[kPieceMax + 1];
  while (size_t n = ReadPiece(*reader, buf)) pieces.emplace_back(buf, n);
  EXPECT_FALSE(reader->failed);
  return pieces;
}

// What a text-mode read with a 255-character buffer returns: CR LF becomes
// one newline first, then each read takes up to and including the next
// newline, but at most 254 characters.
std::vector<std::string> ModelPieces(const std::string& contents) {
  std::string text;
  for (size_t i = 0; i < contents.size(); ++i) {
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

// Resets the run, so that the reads and writes go through the real disk.
class TextFileTest : public StageTest {};

struct PieceCase {
  const char* name;
  std::string contents;
  std::vector<std::string> pieces;
};

TEST_F(TextFileTest, ReadPieceCutsLinesAsATextModeReadDoes) {
  const std::string x253(253, 'x'), x254(254, 'x');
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
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(c.contents), c.pieces);
    EXPECT_EQ(ModelPieces(c.contents), c.pieces);  // the model agrees with the table
  }
}

// Lines of every length from 0 to 600 with both line ends, so that pieces,
// CR LF pairs and the reader's buffer refills fall on every alignment.
TEST_F(TextFileTest, ReadPieceOverALongFileMatchesTheTextModeModel) {
  std::string contents;
  for (int length = 0; length <= 600; ++length) {
    contents += std::string(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
    contents += length % 3 == 0 ? "\n" : "\r\n";
    if (length % 7 == 0) contents += "\r";
  }
  ASSERT_GT(contents.size(), sizeof(LineReader::data) * 2);
  EXPECT_EQ(Pieces(contents), ModelPieces(contents));
}

TEST_F(TextFileTest, WriteTextWritesEveryNewlineAsCrLf) {
  ScratchFile file;
  EXPECT_TRUE(WriteText(file.get(), "a\nb\r\n\nc", 7));
  EXPECT_EQ(file.Text(), "a\r\nb\r\r\n\r\nc");  // a CR of the text stays as it is
}

TEST_F(TextFileTest, WriteTextWritesTextsLongerThanItsBuffer) {
  std::string text, expected;
  for (int i = 0; i < 3000; ++i) {
    text += i % 5 == 0 ? '\n' : 'z';
    expected += i % 5 == 0 ? "\r\n" : "z";
  }
  ScratchFile file;
  EXPECT_TRUE(WriteText(file.get(), text.data(), text.size()));
  EXPECT_EQ(file.Text(), expected);
}

}  // namespace
}  // namespace sb

// TextWriter at the edges of its chunks: texts that double in their CR LF
// form, texts without a newline, and newlines on either side of a chunk's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "disk/stream.h"
#include "disk/text_file.h"
#include "tests/test_support.h"

namespace sb {
namespace {

std::string Text(size_t length, size_t newline_at) {
  std::string text(length, 'x');
  if (newline_at < length) text[newline_at] = '\n';
  return text;
}

TEST(TextWriterChunks, WritesEveryTextWhole) {
  const std::string cases[] = {
      std::string(1500, '\n'),  // every character doubles
      std::string(1500, 'y'),   // no newline at all
      Text(1025, 511),         Text(1025, 512), Text(1025, 513),
      Text(512, 511),          Text(513, 512),  "\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    StringSink sink;
    auto writer = std::make_unique<TextWriter>(sink);
    writer->Write(text.data(), text.size());
    EXPECT_TRUE(writer->Finish());
    EXPECT_EQ(sink.bytes, CrLf(text));
  }
}

}  // namespace
}  // namespace sb

// How wide UTF-8 text stands in a console or a plain-text window: a wide
// character of the CJK blocks, or a full-width form, takes two columns and
// every other character one. The usage wraps by it, and the guides' tests
// hold the zip's text files to their width by it.
#pragma once

#include <cstddef>
#include <string_view>

namespace sb {

// The bytes of the UTF-8 character that begins with the byte `lead`.
size_t Utf8Length(unsigned char lead);

// The columns that `utf8` takes.
size_t ConsoleColumns(std::string_view utf8);

}  // namespace sb

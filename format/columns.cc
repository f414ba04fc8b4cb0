#include "format/columns.h"

#include <cstdint>

namespace sb {
namespace {

bool Wide(uint32_t code) {
  return (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
         (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
         (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
         (code >= 0xffe0 && code <= 0xffe6);
}

}  // namespace

size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

size_t ConsoleColumns(std::string_view utf8) {
  size_t columns = 0;
  for (size_t at = 0; at < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    const size_t length = Utf8Length(lead);
    uint32_t code = length == 1 ? lead : lead & (0x3fu >> (length - 1));
    for (size_t k = 1; k < length && at + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3fu);
    }
    columns += Wide(code) ? 2 : 1;
    at += length;
  }
  return columns;
}

}  // namespace sb

// Formatting text the way the C library's printf does, with the tool's own
// exact number formatter behind every "%.Nf" (number_format.h), so that the
// records are the same bytes on every platform.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "base/number_format.h"

namespace sb {

// Appends the formatted text to `out`.
void AppendFormatV(std::string& out, const char* format, va_list args) SB_PRINTF(2, 0);

}  // namespace sb

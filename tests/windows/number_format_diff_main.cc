// Runs the differential check of FormatFixed and Format against this
// platform's C library, without a test framework, so that it also runs as a
// Windows program (mingw-w64, built with __USE_MINGW_ANSI_STDIO=1 for the
// conforming printf) under Wine:
//
//   number_format_diff [VALUES] [--nan | --no-nan]
//
// VALUES is the count of random values (default 10000000). NaNs are left out
// by default on Windows, whose conforming printf writes "nan" whatever the
// sign bit; --nan or --no-nan choose. Prints the count of comparisons and
// exits 1 on the first difference, which it describes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/number_format_diff.h"

namespace {

bool ParseArguments(int argc, char** argv, sb::FormatDiffOptions* options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--nan") == 0) {
      options->include_nan = true;
    } else if (std::strcmp(argv[i], "--no-nan") == 0) {
      options->include_nan = false;
    } else {
      char* end = nullptr;
      const unsigned long long count = std::strtoull(argv[i], &end, 10);
      if (end == argv[i] || *end != '\0') return false;
      options->random_values = count;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  sb::FormatDiffOptions options;
#if defined(_WIN32)
  options.include_nan = false;
#endif
  if (!ParseArguments(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s [VALUES] [--nan | --no-nan]\n", argv[0]);
    return 2;
  }
  const sb::FormatDiffResult result = sb::RunFormatDiff(options);
  std::printf("compared %llu texts with snprintf (NaN %s): %llu differences\n",
              static_cast<unsigned long long>(result.compared),
              options.include_nan ? "included" : "left out",
              static_cast<unsigned long long>(result.mismatches));
  if (result.mismatches == 0) return 0;
  std::printf("first: %s\n", sb::DescribeMismatch(result.first).c_str());
  return 1;
}

// FormatFixed and Format against the C library's snprintf: the differential
// run over ten million random values (two million under AddressSanitizer;
// the environment variable SHADOWBOX_FORMAT_DIFF_VALUES sets another count),
// and tables of printf's features.
#include "format/printf_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/number_format_diff.h"

namespace sb {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define SB_NUMBER_FORMAT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SB_NUMBER_FORMAT_UNDER_ASAN 1
#endif
#endif

// Ten million random values; two million under AddressSanitizer, whose
// snprintf is several times slower. SHADOWBOX_FORMAT_DIFF_VALUES overrides.
uint64_t DiffValueCount() {
  const char* text = std::getenv("SHADOWBOX_FORMAT_DIFF_VALUES");
  if (text != nullptr) return std::strtoull(text, nullptr, 10);
#if defined(SB_NUMBER_FORMAT_UNDER_ASAN)
  return 2000000;
#else
  return 10000000;
#endif
}

// Runs the shards on all cores; the result is the same as one thread's.
FormatDiffResult RunInParallel(const FormatDiffOptions& options) {
  constexpr int kShards = 64;
  std::vector<FormatDiffResult> results(kShards);
  std::atomic<int> next{0};
  const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (int shard = next++; shard < kShards; shard = next++) {
        results[static_cast<size_t>(shard)] = RunFormatDiffShard(options, shard, kShards);
      }
    });
  }
  for (std::thread& thread : pool) thread.join();
  FormatDiffResult total;
  for (const FormatDiffResult& part : results) total.Merge(part);
  return total;
}

TEST(NumberFormatDiffTest, FormatFixedAndFormatPrintWhatSnprintfPrints) {
  FormatDiffOptions options;
  options.random_values = DiffValueCount();
  const FormatDiffResult result = RunInParallel(options);
  EXPECT_GE(result.compared, options.random_values);
  EXPECT_EQ(result.mismatches, 0u) << "first of them: " << DescribeMismatch(result.first);
  std::printf("compared %llu texts\n", static_cast<unsigned long long>(result.compared));
}

constexpr size_t kGuard = 8;

// Compares Format with snprintf at buffer sizes from 0 up past the text:
// the return value and every byte of the buffer and beyond.
template <typename Theirs, typename Ours>
void ExpectSameAsSnprintf(const char* format, Theirs theirs, Ours ours) {
  const int full = theirs(nullptr, 0);
  ASSERT_GE(full, 0) << format;
  const size_t length = static_cast<size_t>(full);
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{2}, length / 2, length, length + 1, length + kGuard}) {
    std::string expected(size + kGuard, '@');
    std::string actual(size + kGuard, '@');
    EXPECT_EQ(theirs(&expected[0], size), ours(&actual[0], size)) << format << " size " << size;
    EXPECT_EQ(expected, actual) << format << " size " << size;
  }
}

// The format is a literal at both calls, so the compiler checks both.
#define EXPECT_SAME_AS_SNPRINTF(format, ...)                                                 \
  ExpectSameAsSnprintf(                                                                      \
      format,                                                                                \
      [&](char* buf, size_t size) { return std::snprintf(buf, size, format, __VA_ARGS__); }, \
      [&](char* buf, size_t size) { return Format(buf, size, format, __VA_ARGS__); })

TEST(FormatTest, IntegersAsSnprintf) {
  EXPECT_SAME_AS_SNPRINTF("%d|%i|%u|%d", INT_MIN, INT_MAX, UINT_MAX, 0);
  EXPECT_SAME_AS_SNPRINTF("[%5d][%-5d][%05d][%+5d][% d][%+d][% 05d]", 42, 42, -42, 42, 42, 0, 7);
  EXPECT_SAME_AS_SNPRINTF("[%.0d][%.3d][%8.3d][%-8.3d][%+.0d][% .0d]", 0, 7, -7, 7, 0, 0);
  EXPECT_SAME_AS_SNPRINTF("[%x][%X][%#x][%#x][%#X][%06x][%#08x][%-#8x][%.0x][%#.0x][%#5.3x]",
                          0xdeadbeefu, 0xdeadbeefu, 0u, 255u, 255u, 0xabcu, 255u, 255u, 0u, 0u, 1u);
// printf defines these, though the compiler warns: '0' gives way to a
// precision, and '+' and ' ' have no effect on unsigned conversions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  EXPECT_SAME_AS_SNPRINTF("[%08.3d][%+u][% u][%+x]", 7, 5u, 5u, 5u);
#pragma GCC diagnostic pop
  EXPECT_SAME_AS_SNPRINTF("[%*d][%*d][%-*d][%.*d][%.*d][%*.*d]", 6, 42, -6, 42, 6, 42, 4, 42, -1,
                          42, 8, 5, -42);
}

TEST(FormatTest, LengthModifiersAsSnprintf) {
  EXPECT_SAME_AS_SNPRINTF("%ld|%lu|%lx|%li", LONG_MIN, ULONG_MAX, ULONG_MAX, LONG_MAX);
  EXPECT_SAME_AS_SNPRINTF("%lld|%llu|%llX", LLONG_MIN, ULLONG_MAX, ULLONG_MAX);
  EXPECT_SAME_AS_SNPRINTF("%zu|%zd|%zx", SIZE_MAX, static_cast<ptrdiff_t>(-5), size_t{48879});
  EXPECT_SAME_AS_SNPRINTF("%jd|%ju|%td|%tu", INTMAX_MIN, UINTMAX_MAX, static_cast<ptrdiff_t>(-9),
                          static_cast<ptrdiff_t>(9));
  // An int is narrowed as printf narrows it (clang warns of the int).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  EXPECT_SAME_AS_SNPRINTF("%hd|%hu|%hx|%hhd|%hhu|%hhx", 70000, 70000, 70000, 300, 300, 300);
#pragma GCC diagnostic pop
}

TEST(FormatTest, CharactersAndStringsAsSnprintf) {
  const std::string long_text(1000, 'x');
  const char unterminated[3] = {'a', 'b', 'c'};
  const char* volatile null_text = nullptr;
  EXPECT_SAME_AS_SNPRINTF("[%c][%5c][%-5c][%c]", 'x', 'y', 'z', 0);
  EXPECT_SAME_AS_SNPRINTF("[%s][%10s][%-10s][%.2s][%10.2s][%-*s][%.*s]", "abc", "abc", "abc", "abc",
                          "abc", 6, "ab", 1, "ab");
  EXPECT_SAME_AS_SNPRINTF("<%s>%d", long_text.c_str(), 5);
  // Format reads no further than the precision (under ASan this shows; its
  // own snprintf reads past it, so this one has no comparison).
  char text[8];
  EXPECT_EQ(Format(text, sizeof text, "[%.3s][%.0s]", unterminated, unterminated), 7);
  EXPECT_STREQ(text, "[abc][]");
  EXPECT_SAME_AS_SNPRINTF("[%s][%.6s][%.5s][%8s]", null_text, null_text, null_text, null_text);
  EXPECT_SAME_AS_SNPRINTF("100%% of %d%%", 3);
}

constexpr double kPi = 3.14159265358979323846;

TEST(FormatTest, FixedAsSnprintf) {
  const double nan = std::nan("");
  EXPECT_SAME_AS_SNPRINTF("[%f][%10.3f][%-10.3f][%010.3f][%+f][% f][%+010.2f]", kPi, kPi, kPi, -kPi,
                          kPi, kPi, -0.0);
  EXPECT_SAME_AS_SNPRINTF("[%#.0f][%.0f][%#.0f][%#.2f][%lf][%.*f][%*.*f]", 3.0, 2.5, -0.0, 1.0, 0.1,
                          3, 2.0005, -12, 2, 1.005);
  EXPECT_SAME_AS_SNPRINTF("[%f][%F][%08f][%-8f][%+f][% f][%+F][%08.3F][%#f]", INFINITY, -INFINITY,
                          INFINITY, -INFINITY, nan, -nan, nan, -nan, INFINITY);
  EXPECT_SAME_AS_SNPRINTF("[%.1100f]", -1e-300);
  EXPECT_SAME_AS_SNPRINTF("[%.2000f]", DBL_TRUE_MIN);
  EXPECT_SAME_AS_SNPRINTF("[%0*.1500f]", 1600, -0.1);
  EXPECT_SAME_AS_SNPRINTF("[%.0f][%.2f]", DBL_MAX, -DBL_MAX);
}

// The lines the tool writes.
TEST(FormatTest, RecordsAsSnprintf) {
  EXPECT_SAME_AS_SNPRINTF("sl %.12f %.12f %.12f %.12f\n", 15.27, 103.4, -2000000.05, 1e-13);
  EXPECT_SAME_AS_SNPRINTF("ci %.12f %.12f %.12f 0 %.10f %.10f %.2f\n", 1.0 / 3, -2.0 / 3, 5.0,
                          kPi / 2, -kPi, 0.125);
  EXPECT_SAME_AS_SNPRINTF("so %.10f %.10f %.10f %.2f\n", 10.5, 20.25, 3.0, 359.995);
  EXPECT_SAME_AS_SNPRINTF("lc10 #%06x\n", 0x12ab);
  EXPECT_SAME_AS_SNPRINTF("lg%x\n", 15);
  EXPECT_SAME_AS_SNPRINTF("ch %.6f %.6f 3 0 \"%s %.2f\n", 12.0, -7.25, "label text", 1.5);
  EXPECT_SAME_AS_SNPRINTF("#     PX[%d]=%.1f PY[%d]=%.1f \n", 3, 0.05, 3, -0.25);
  EXPECT_SAME_AS_SNPRINTF("#  jd_x=%u/%u\n", 7u, 4000000000u);
}

std::string Formatted(const char* format, ...) SB_PRINTF(1, 2);
std::string Formatted(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  const int n = FormatV(text, sizeof text, format, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(std::strlen(text)));
  return text;
}

// Conversions Format does not print are copied as written, and the ones
// after them still get their own arguments.
TEST(FormatTest, UnsupportedConversionsAreCopiedAndTheirArgumentsSkipped) {
  int stored = 17;
  const long double wide = 1.5L;
  EXPECT_EQ(Formatted("a%gb%dc", 1.5, 7), "a%gb7c");
  EXPECT_EQ(Formatted("%10.3e|%s|%E|%G|%a|%A", 1.5, "x", 2.5, 3.5, 4.5, 5.5),
            "%10.3e|x|%E|%G|%a|%A");
  EXPECT_EQ(Formatted("%p|%d", static_cast<void*>(&stored), 9), "%p|9");
  EXPECT_EQ(Formatted("%o|%lo|%llo|%d", 8u, 8ul, 8ull, 5), "%o|%lo|%llo|5");
  EXPECT_EQ(Formatted("%Lf|%d", wide, 6), "%Lf|6");
  EXPECT_EQ(Formatted("%ls|%lc|%d", L"w", static_cast<wint_t>(L'w'), 4), "%ls|%lc|4");
  EXPECT_EQ(Formatted("%d%n|%d", 1, &stored, 2), "1%n|2");
  EXPECT_EQ(stored, 17);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
  EXPECT_EQ(Formatted("%y|%d", 3), "%y|3");  // no conversion: no argument
  EXPECT_EQ(Formatted("50%"), "50%");
#pragma GCC diagnostic pop
}

TEST(FormatTest, LengthPastIntMaxIsAnError) {
  const volatile int huge = INT_MAX;  // out of sight of the compiler's length checks
  EXPECT_EQ(Format(nullptr, 0, "%*d%*d", huge, 1, huge, 1), -1);
  char text[4];
  EXPECT_EQ(Format(text, sizeof text, "%*d", huge, 1), INT_MAX);
  EXPECT_STREQ(text, "   ");
}

}  // namespace
}  // namespace sb

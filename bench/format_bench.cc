// Values per second of the tool's number formatter against the C library's
// snprintf, for the two precisions of most record fields ("%.12f" for
// coordinates, "%.10f" for angles), on values of the drawings' scale, and for
// a whole "sl" record of four fields through Format and snprintf.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "format/exact_digits.h"
#include "format/printf_format.h"

namespace sb {
namespace {

// Coordinates as the exchange files carry them (a few decimals, up to two
// million in size) and what the stages compute from them.
std::vector<double> DrawingValues() {
  std::vector<double> values = {15.27, 103.4, -2000000.05, 0.0, 1.0 / 3, 359.995};
  uint64_t state = 12345;
  while (values.size() < 4096) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double k = static_cast<double>(static_cast<int64_t>(state >> 33) % 4000000000) - 2e9;
    const double x = k / 1000.0;
    values.push_back(values.size() % 2 == 0 ? x : (x + 0.8 * 3) + 0.2 * 7);
  }
  return values;
}

void BM_FormatFixed(benchmark::State& state) {
  const std::vector<double> values = DrawingValues();
  const int decimals = static_cast<int>(state.range(0));
  char text[kMaxFixedLength];
  size_t i = 0;
  for (auto _ : state) {
    char* end = FormatFixed(text, values[i++ % values.size()], decimals);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatFixed)->Arg(12)->Arg(10);

void BM_Snprintf(benchmark::State& state) {
  const std::vector<double> values = DrawingValues();
  const int decimals = static_cast<int>(state.range(0));
  char text[kMaxFixedLength];
  size_t i = 0;
  for (auto _ : state) {
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, values[i++ % values.size()]);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Snprintf)->Arg(12)->Arg(10);

// One record of four coordinates: records per second.
void BM_FormatRecord(benchmark::State& state) {
  const std::vector<double> values = DrawingValues();
  char text[4 * kMaxFixedLength];
  size_t i = 0;
  for (auto _ : state) {
    const double* v = &values[(i += 4) % values.size()];
    const int n = Format(text, sizeof text, "sl %.12f %.12f %.12f %.12f\n", v[0], v[1], v[2], v[3]);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatRecord);

void BM_SnprintfRecord(benchmark::State& state) {
  const std::vector<double> values = DrawingValues();
  char text[4 * kMaxFixedLength];
  size_t i = 0;
  for (auto _ : state) {
    const double* v = &values[(i += 4) % values.size()];
    const int n =
        std::snprintf(text, sizeof text, "sl %.12f %.12f %.12f %.12f\n", v[0], v[1], v[2], v[3]);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SnprintfRecord);

}  // namespace
}  // namespace sb

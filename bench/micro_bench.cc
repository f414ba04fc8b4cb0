// Micro-benchmarks of the two passes that grow with the input and the output:
// the scan (records per second, one record at a time and over a whole file
// held in memory) and the emitters (records written per second to a scratch
// file). The whole-process figures come from bench/run.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "disk/stream.h"
#include "disk/text_file.h"
#include "driver/memory_run.h"
#include "driver/run.h"
#include "exchange/emit.h"
#include "exchange/record_writer.h"
#include "exchange/scan.h"
#include "format/console.h"

namespace sb {
namespace {

// The records of a host's exchange file, as the line reader hands them over
// (CR LF already turned into a newline): the picked range and attributes
// first, then every common kind in turn (the files of bench/run.sh), or
// nothing but comment lines.
std::string MixedRecord(int i) {
  static const char* const kHead[] = {"# drawn by the host\n",
                                      "hn 10 20 110 70\n",
                                      "hp1 10 20\n",
                                      "hp2 110 70\n",
                                      "lc5\n",
                                      "lt1\n",
                                      "ly3\n",
                                      "pn2\n"};
  if (i < 8) return kHead[i];
  char text[128];
  const double x = (i * 37) % 1000 / 10.0;
  const double y = (i * 53) % 1000 / 10.0;
  switch ((i - 8) % 12) {
    case 0:
      snprintf(text, sizeof text, "# comment %d of the host\n", i);
      break;
    case 1:
      snprintf(text, sizeof text, " %.3f %.3f %.3f %.3f\n", x, y, y, x);
      break;
    case 2:
      snprintf(text, sizeof text, "ci %.3f %.3f 5.000 0 90 -2 0\n", x, y);
      break;
    case 3:
      snprintf(text, sizeof text, "ch %.3f %.3f 3 0 \"label%d\n", x, y, i);
      break;
    case 4:
      snprintf(text, sizeof text, "lc%d\n", i % 10);
      break;
    case 5:
      snprintf(text, sizeof text, "lt%d\n", i % 5);
      break;
    case 6:
      snprintf(text, sizeof text, "pt %.3f %.3f\n", x, y);
      break;
    case 7:
      return "pl\n";
    case 8:
      snprintf(text, sizeof text, "ly%x\n", i % 16);
      break;
    case 9:
      return "hcw 2 2.5 3 3.5 4 5 6 7 8 10\n";
    case 10:
      return "bz\n";
    default:
      snprintf(text, sizeof text, "z%d\n", i % 4);
      break;
  }
  return text;
}

std::string CommentRecord(int i) {
  char text[128];
  snprintf(text, sizeof text, "# comment line %d of the host drawing, echoed unchanged\n", i);
  return text;
}

constexpr int kFileLines = 50000;

std::vector<std::string> Records(bool comments_only) {
  std::vector<std::string> records;
  for (int i = 0; i < kFileLines; ++i) {
    records.push_back(comments_only ? CommentRecord(i + 1) : MixedRecord(i));
  }
  return records;
}

// The exchange file as the host writes it, with CR LF line ends.
std::string ExchangeFile(const std::vector<std::string>& records) {
  std::string file;
  for (const std::string& record : records) {
    file.append(record, 0, record.size() - 1);
    file += "\r\n";
  }
  return file;
}

// A sink that swallows everything written to it, so that a long benchmark
// measures the formatting, not a growing file.
class DiscardingSink : public ByteSink {
 public:
  bool Write(const void*, size_t) override { return true; }
};

// The work file of a benchmark: every record goes to the sink.
struct SinkOutput {
  DiscardingSink sink;
  TextWriter writer{sink};
  StringConsole console;
  RecordWriter out{writer, console};
};

// ScanRecord over records held in memory; state.range(0) 1 for comment lines
// only (every one echoed), 0 for the mixed file.
void BM_ScanRecord(benchmark::State& state) {
  const std::vector<std::string> records = Records(state.range(0) == 1);
  SinkOutput out;
  ScanResult result;
  const ScanTarget into{
      result.scan, result.snapshots,        result.traces, result.grammar, out.out,
      false,       RecordValues::kReadLater};
  for (auto _ : state) {
    for (const std::string& record : records) {
      ScanRecord(record.c_str(), static_cast<unsigned>(record.size()), into);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_ScanRecord)->ArgName("comments")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ScanExchange over a whole exchange file in memory: the line reader, the
// dispatch, the field readers and the echo together.
void BM_ScanExchange(benchmark::State& state) {
  const std::string input = ExchangeFile(Records(state.range(0) == 1));
  SinkOutput out;
  for (auto _ : state) {
    StringSource source(input);
    LineReader reader(source);
    benchmark::DoNotOptimize(
        ScanExchange(reader, out.out, false, kFileLines, kLineLimit, RecordValues::kReadLater));
  }
  state.SetItemsProcessed(state.iterations() * kFileLines);
}
BENCHMARK(BM_ScanExchange)->ArgName("comments")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole typical run in memory: the host's 20 records, /f2 /c3.
void BM_RunInMemory(benchmark::State& state) {
  std::string file;
  for (int i = 0; i < 20; ++i) file += MixedRecord(i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunInMemory({"/f2", "/c3"}, {{kHostExchangeName, file}}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunInMemory)->Unit(benchmark::kMicrosecond);

// One record of one kind, with figures that vary with `i` as a drawing's do.
using Emitter = void (*)(RecordWriter& out, int i);

double Coordinate(int i) { return 10.0 + (i % 1000) * 0.137; }

void EmitSegment(RecordWriter& out, int i) {
  const double x = Coordinate(i);
  WriteSegment(out, x, x + 1.25, x + 100.5, x - 3.75);
}
void EmitFilledQuad(RecordWriter& out, int i) {
  const double x = Coordinate(i);
  WriteFilledQuad(out, FillFigures::kFull, x, 19.6, x, 17.2, x + 91.13, 17.2, x + 91.13, 19.6);
}
void EmitFilledSector(RecordWriter& out, int i) {
  const double x = Coordinate(i);
  WriteFilledSector(out, x, 19.6, 2.4, 1.0, 0.0, kPi, kPi / 2, 0.01);
}
void EmitArc(RecordWriter& out, int i) {
  const double x = Coordinate(i);
  WriteArc(out, x, 66.0, 4.0, 0.0, 90.0, -2.0, 0.0);
}
void EmitPen(RecordWriter& out, int i) { WritePen(out, i % 11); }
void EmitColour(RecordWriter& out, int i) { WriteColour(out, kGreyPalette[i % 16]); }
void EmitRestore(RecordWriter& out, int) { RestoreAttributes(out, AttributeSnapshots{}); }

void BM_Emit(benchmark::State& state, Emitter emit) {
  SinkOutput out;
  int i = 0;
  for (auto _ : state) {
    emit(out.out, i);
    if (++i == 1000) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Emit, WriteSegment, EmitSegment);
BENCHMARK_CAPTURE(BM_Emit, WriteFilledQuad, EmitFilledQuad);
BENCHMARK_CAPTURE(BM_Emit, WriteFilledSector, EmitFilledSector);
BENCHMARK_CAPTURE(BM_Emit, WriteArc, EmitArc);
BENCHMARK_CAPTURE(BM_Emit, WritePen, EmitPen);
BENCHMARK_CAPTURE(BM_Emit, WriteColour, EmitColour);
BENCHMARK_CAPTURE(BM_Emit, RestoreAttributes, EmitRestore);

}  // namespace
}  // namespace sb

/*
 * Turns a choice of settings and an exchange file into what the page shows: a command line, a run
 * in memory, a picture, message records and the corners to outline. Explore carries the main path,
 * from the choice to option words, through RunInMemory to the result, then to the drawing and a
 * second scan of the input for the range and box. View takes the same drawing and scan helpers to
 * a file without running anything. The functions share no mutable state; each call builds its own
 * streams, sinks and consoles.
 */
#include "web/explorer_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "disk/file_names.h"
#include "disk/stream.h"
#include "disk/text_file.h"
#include "driver/lines.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "exchange/emit.h"
#include "exchange/record_writer.h"
#include "exchange/scan.h"
#include "format/ascii.h"
#include "format/console.h"
#include "preview/records.h"
#include "preview/svg.h"
#include "shadow/shadow.h"

namespace sb::web {
namespace {

// NaN would pass through std::clamp unchanged, so it is caught first. Infinity takes the same way
// out and gives 1, not 1000, whereas a finite 1e300 is clamped to 1000.
double Side(double side) {
  if (!std::isfinite(side)) return kSmallestSide;
  return std::clamp(side, kSmallestSide, kLargestSide);
}

// A side as the host writes a number: no trailing zeros, no exponent.
std::string Number(double value) {
  // Ten significant digits keep 12.000001 whole, and %g turns to an exponent only from 1e10 up or
  // below 0.0001, which sides held between 1 and 1000 never reach.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

preview::Drawing DrawingOf(const std::string& records) {
  std::istringstream in(records);
  return preview::ReadDrawing(in);
}

std::string Picture(const preview::Drawing& drawing) {
  std::ostringstream svg;
  preview::WriteSvg(drawing, svg);
  return svg.str();
}

// The message records of `records`, each ending in a line feed.
std::string MessageRecords(const std::string& records) {
  std::string notes;
  std::istringstream in(records);
  for (std::string line; std::getline(in, line);) {
    // getline takes off only the line feed, so the carriage return of a host line goes here and
    // the notes end their lines uniformly.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("h#", 0) == 0 || line.rfind("he", 0) == 0) notes += line + "\n";
  }
  return notes;
}

// The scan's own pass over `exchange`, so that the range is the one the tool
// draws on; its echoes go to a sink nobody reads.
ScanState ScanOf(const std::string& exchange) {
  StringSource source(exchange);
  LineReader reader(source);
  StringSink discarded;
  TextWriter echoes(discarded);
  StringConsole console;
  RecordWriter out(echoes, console);
  return ScanExchange(reader, out, false, 0, std::numeric_limits<unsigned>::max(),
                      RecordValues::kReadLater)
      .scan;
}

PickedRange RangeOf(const ScanState& scan) {
  return PickedRange{scan.PNX1, scan.PNY1, scan.PNX2, scan.PNY2, scan.range_picked};
}

// The shadow stage's own set-up of the box on `scan` with the settings of
// `words`, as the run had it; the records it writes go to a sink nobody reads.
DrawnBox BoxOf(const ScanState& scan, const std::vector<std::string>& words) {
  StringConsole console;
  Speaker speaker(console, Language::kEnglish);
  const RunSettings settings = ReadOptionWords(words, speaker);
  StringSink discarded;
  TextWriter records(discarded);
  RecordWriter out(records, console);
  const ShadowResult shadow =
      DrawShadow(scan, ShadowPart(settings), DiagnosticsPart(settings), out);
  // A stage that stopped before its set-up has no corners to hand on, so the default box, with
  // drawn false, stands for it.
  if (!shadow.set_up()) return DrawnBox{};
  const Corners& c = shadow.box.corners;
  return DrawnBox{c.x1, c.y1, c.x2, c.y2, true};
}

// The line by the page's name for it, and its text before the first colon.
ToolMessage MessageOf(Line line) {
  const std::string opening = OpeningOf(line);
  // With no colon, find gives npos and substr keeps the whole text.
  return ToolMessage{TextOf(line).name, opening.substr(0, opening.find(':'))};
}

}  // namespace

std::vector<const OptionRow*> PageOptions() {
  std::vector<const OptionRow*> rows;
  // WordsOf dereferences each row, so a letter added to kPageLetters needs a row in the option
  // table.
  for (const char* letter = kPageLetters; *letter != '\0'; ++letter) {
    rows.push_back(OptionRowOf(*letter));
  }
  return rows;
}

std::vector<std::string> WordsOf(const Choice& choice) {
  const std::vector<const OptionRow*> rows = PageOptions();
  std::vector<std::string> words;
  // The shorter of the two lists ends the loop. With defaults 0 3 3 3 2 3 1, the choice 5 2 4 3 2
  // 3 1 gives /f5 /c2 /b4, and a lone 2 gives /f2.
  for (size_t i = 0; i < rows.size() && i < choice.size(); ++i) {
    const OptionRow& row = *rows[i];
    const int value = choice[i];
    if (value == row.fallback || value < row.low || value > row.high) continue;
    words.push_back(std::string("/") + row.letter + std::to_string(value));
  }
  return words;
}

std::string HostCommand(const std::vector<std::string>& words) {
  std::string command = "shadowbox.exe";
  for (const std::string& word : words) command += " " + word;
  return command;
}

std::string BoxExchange(double width, double height) {
  const std::string w = Number(Side(width));
  const std::string h = Number(Side(height));
  // A box of 0.25 by 5000 comes out as "hn 0 0 1 1000" with its second point at "hp2 1 1000".
  return "lc5\r\nlt1\r\nhn 0 0 " + w + " " + h + "\r\nhp1 0 0\r\nhp2 " + w + " " + h + "\r\n";
}

PickedRange PickedRangeOf(const std::string& exchange) { return RangeOf(ScanOf(exchange)); }

std::string EnlargedBoxNote() {
  StringSink note;
  TextWriter writer(note);
  StringConsole console;
  RecordWriter out(writer, console);
  EnlargedBoxMessage(out);
  // The sink's bytes are read only after the writer has finished.
  writer.Finish();
  std::string record = note.bytes;
  while (!record.empty() && (record.back() == '\n' || record.back() == '\r')) record.pop_back();
  return record;
}

std::vector<ToolMessage> PageMessages() {
  return {MessageOf(Line::kNoRangePicked), MessageOf(Line::kOverLimit),
          MessageOf(Line::kOverLimitAdvice)};
}

Viewed View(const std::string& exchange) {
  const preview::Drawing drawing = DrawingOf(exchange);
  Viewed viewed;
  viewed.svg = Picture(drawing);
  viewed.shapes = drawing.shapes.size();
  viewed.malformed = drawing.malformed;
  viewed.first_malformed_line = drawing.first_malformed_line;
  viewed.picked = PickedRangeOf(exchange);
  viewed.notes = MessageRecords(exchange);
  return viewed;
}

Explored Explore(const Choice& choice, std::string exchange) {
  Explored explored;
  const std::vector<std::string> words = WordsOf(choice);
  explored.command = HostCommand(words);
  // Copied before the next statement moves exchange away; the scan below reads this copy.
  explored.input = exchange;
  explored.run = RunInMemory(words, {{kHostExchangeName, std::move(exchange)}});
  for (const auto& [name, content] : explored.run.files) {
    // The run may leave the file under another spelling of its name, so case is ignored and the
    // name found is kept for the page.
    if (!SameNameIgnoringCase(name, kHostExchangeName)) continue;
    explored.result_name = name;
    explored.result = content;
  }
  // After a failure the result is already filled in, while the picture, notes, range and box keep
  // their empty defaults.
  if (explored.run.status != 0) return explored;
  explored.svg = Picture(DrawingOf(explored.result));
  explored.notes = MessageRecords(explored.result);
  // The input is scanned, not the result, because the result no longer holds the picked range. One
  // scan serves both the range and the box.
  const ScanState scan = ScanOf(explored.input);
  explored.picked = RangeOf(scan);
  explored.box = BoxOf(scan, words);
  return explored;
}

}  // namespace sb::web

#include "exchange/scan.h"

#include <cstdint>
#include <cstring>

#include "disk/text_file.h"
#include "exchange/fields.h"

namespace sb {
namespace {

// The dispatch tests no character beyond the fourth ("hp", "hh"), and the
// latest fields start at the fifth ("hc"), which a length of four still
// places right.
constexpr size_t kDispatchWidth = 4;

// One record as the dispatch sees it: a zero-terminated text whose character
// positions count from 1. A position beyond the end holds no character. A NUL
// byte ends the text, as it ends the C library's strings.
struct Record {
  const char* text;
  size_t length;  // counted up to kDispatchWidth, which is all the dispatch asks

  char At(size_t position) const { return position <= length ? text[position - 1] : '\0'; }
  // A field reader starting at `position`, or at the end when the record is shorter.
  FieldReader From(size_t position) const {
    return FieldReader{text + (position <= length ? position - 1 : length)};
  }
};

// The first value of an attribute decides its snapshot; 20 leaves it open.
void Capture(int& snapshot, int value) {
  if (snapshot == kNotCaptured) snapshot = value;
}

void ReadReals(FieldReader r, double* values, int count) {
  for (int i = 0; i < count; ++i) ReadReal(r, values[i]);
}

// Comments and "bz" records survive the run. A piece without a line end of
// its own (the last line of a file without one, or a piece cut from a longer
// line) gets one, so that the next record written is not glued onto it.
void Echo(const char* buf, size_t length, RecordWriter& out) {
  out.Text(buf, length);
  if (length == 0 || buf[length - 1] != '\n') out.Text("\n", 1);
}

void ScanLineSegment(const Record& rec, const ScanTarget& t) {
  RecordGrammarState& grammar = t.grammar;
  FieldReader r = rec.From(2);
  ReadReal(r, grammar.ILINEx1);
  ReadReal(r, grammar.ILINEy1);
  ReadReal(r, grammar.ILINEx2);
  ReadReal(r, grammar.ILINEy2);
  if (grammar.ILINEx1 != grammar.ILINEx2 || grammar.ILINEy1 != grammar.ILINEy2) {
    ++grammar.iLine_cnt;
    t.traces.stepcnt = 3;
  }
}

// "cn": a text-size class, or "cn0" with an explicit size W H D C.
void ScanTextSize(const Record& rec, const ScanTarget& t) {
  RecordGrammarState& grammar = t.grammar;
  ScanState& scan = t.scan;
  AttributeSnapshots& snapshots = t.snapshots;
  const char form = rec.At(3);
  if (form == '"') return;
  if (form != '0') {
    FieldReader r = rec.From(3);
    ReadInt(r, scan.MOJIS);
    Capture(snapshots.MOJISi, scan.MOJIS);
    return;
  }
  scan.MOJIS = 0;
  FieldReader r = rec.From(4);
  ReadReal(r, grammar.MOJI_W[0]);
  ReadReal(r, grammar.MOJI_H[0]);
  ReadReal(r, grammar.MOJI_D[0]);
  ReadInt(r, grammar.MOJI_C[0]);
  if (snapshots.MOJISi == kNotCaptured) {
    snapshots.MOJIWi = grammar.MOJI_W[0];
    snapshots.MOJIHi = grammar.MOJI_H[0];
    snapshots.MOJIDi = grammar.MOJI_D[0];
    snapshots.MOJICi = grammar.MOJI_C[0];
    snapshots.MOJISi = 0;
  }
}

// "ci": a circle, or an arc when the angles are given.
void ScanCircle(const Record& rec, const ScanTarget& t) {
  RecordGrammarState& grammar = t.grammar;
  if (t.values == RecordValues::kReadLater) {
    ++grammar.iCi_cnt;
    return;
  }
  grammar.SK = 0.0;
  grammar.EK = 360.0;
  grammar.HP = -2.0;
  grammar.JK = 0.0;
  FieldReader r = rec.From(3);
  for (double* field : {&grammar.CX, &grammar.CY, &grammar.CR, &grammar.SK, &grammar.EK,
                        &grammar.HP, &grammar.JK}) {
    ReadReal(r, *field);
  }
  ++grammar.iCi_cnt;
}

// Text record: x y, two numbers, then a double quote and the text, of which
// the first word is kept.
void ScanText(const Record& rec, const ScanTarget& t) {
  if (t.values == RecordValues::kReadLater) return;
  RecordGrammarState& grammar = t.grammar;
  FieldReader r = rec.From(3);
  for (double* field : {&grammar.ChX, &grammar.ChY, &grammar.ChDX, &grammar.ChDY})
    ReadReal(r, *field);
  if (MatchChar(r, '"')) ReadWord(r, grammar.ChSTR, sizeof grammar.ChSTR);
}

void ScanC(const Record& rec, const ScanTarget& t) {
  ScanState& scan = t.scan;
  AttributeSnapshots& snapshots = t.snapshots;
  switch (rec.At(2)) {
    case 'c': {
      FieldReader r = rec.From(3);
      ReadInt(r, scan.MOJIK);
      Capture(snapshots.MOJIKi, scan.MOJIK);
      break;
    }
    case 'n':
      ScanTextSize(rec, t);
      break;
    case 'i':
      ScanCircle(rec, t);
      break;
    default:
      ScanText(rec, t);
      break;
  }
}

// "hcw", "hch", "hcd", "hcc": the text-size tables for the classes 1 to 10.
// The fourth character is skipped, whatever it is.
void ScanSizeTable(const Record& rec, const ScanTarget& t) {
  if (t.values == RecordValues::kReadLater) return;
  RecordGrammarState& grammar = t.grammar;
  double* reals = nullptr;
  switch (rec.At(3)) {
    case 'w':
      reals = grammar.MOJI_W;
      break;
    case 'h':
      reals = grammar.MOJI_H;
      break;
    case 'd':
      reals = grammar.MOJI_D;
      break;
    case 'c': {
      FieldReader r = rec.From(5);
      for (int i = 1; i <= 10; ++i) ReadInt(r, grammar.MOJI_C[i]);
      return;
    }
    default:
      return;
  }
  ReadReals(rec.From(5), reals + 1, 10);
}

// "hp": a picked point. The fourth character is the form: blank, "+", "/" or
// "-"; the forms differ only in their trace.
void ScanPickedPoint(const Record& rec, const ScanTarget& t) {
  ScanState& scan = t.scan;
  const char form = rec.At(4);
  if (form != ' ' && form != '+' && form != '/' && form != '-') return;
  ++scan.iPOINTcnt;
  FieldReader index = rec.From(3);
  ReadInt(index, scan.iPOINT);
  const int k = scan.iPOINT;
  if (k < 0 || k > kMostPointIndex) return;
  FieldReader r = rec.From(form == ' ' ? 4 : 5);
  ReadReal(r, scan.PX[k]);
  ReadReal(r, scan.PY[k]);
  if (!t.trace_points) return;
  switch (form) {
    case ' ':
      t.out.Trace("##  hp%d   %.2f %.2f \n", k, scan.PX[k], scan.PY[k]);
      break;
    case '/':
      t.out.Trace("##  hp%d/  %.2f %.2f \n", k, scan.PX[k], scan.PY[k]);
      break;
    case '-':
      t.out.Trace("##  hp%d-  %.2f %.2f \n", k, scan.PX[k], scan.PY[k]);
      break;
    default:  // the "+" form has no trace
      break;
  }
}

void ScanH(const Record& rec, const ScanTarget& t) {
  RecordGrammarState& grammar = t.grammar;
  ScanState& scan = t.scan;
  switch (rec.At(2)) {
    case 'c':
      ScanSizeTable(rec, t);
      break;
    case 'h':
      if (rec.At(4) == '1') t.traces.stepcnt = 2;
      break;
    case 'n': {
      // A corner that is no place on the drawing (nan, inf) stops the
      // record as a field that is no number does: "hn nan 5 10 10" picks
      // nothing, and the box is not drawn at NaN.
      FieldReader r = rec.From(3);
      for (double* field : {&scan.PNX1, &scan.PNY1, &scan.PNX2, &scan.PNY2}) {
        if (ReadFiniteReal(r, *field)) scan.range_picked = true;
      }
      break;
    }
    case 'p':
      ScanPickedPoint(rec, t);
      break;
    case 'q':
      t.traces.stepcnt = 1;
      break;
    case 's':  // the third character is skipped, whatever it is
      if (t.values == RecordValues::kAll) ReadReals(rec.From(4), grammar.G_SCALE, 16);
      break;
    default:
      break;
  }
}

void ScanL(const Record& rec, const ScanTarget& t) {
  ScanState& scan = t.scan;
  AttributeSnapshots& snapshots = t.snapshots;
  FieldReader r = rec.From(3);
  switch (rec.At(2)) {
    case 'g':
      ReadHex(r, scan.GROUP);
      Capture(snapshots.GROUPi, scan.GROUP);
      break;
    case 'y':
      ReadHex(r, scan.LAYER);
      Capture(snapshots.LAYERi, scan.LAYER);
      break;
    case 't':
      ReadInt(r, scan.TYPE);
      Capture(snapshots.TYPEi, scan.TYPE);
      break;
    case 'c':
      ReadInt(r, scan.COLOR);
      Capture(snapshots.COLORi, scan.COLOR);
      break;
    default:
      break;
  }
}

void ScanP(const Record& rec, const ScanTarget& t) {
  RecordGrammarState& grammar = t.grammar;
  ScanState& scan = t.scan;
  AttributeSnapshots& snapshots = t.snapshots;
  FieldReader r = rec.From(3);
  switch (rec.At(2)) {
    case 'n':
      ReadHex(r, scan.TENS);
      Capture(snapshots.TENSi, scan.TENS);
      break;
    case 't':
      if (t.values == RecordValues::kReadLater) break;
      ReadReal(r, grammar.KX[1]);
      ReadReal(r, grammar.KY[1]);
      break;
    case 'l':
      ResetPolylineCounters(grammar);
      grammar.iPL = 1;
      grammar.iPLcounter = 0;
      ++grammar.iPLcnt;
      break;
    default:
      break;
  }
}

// The length of the zero-terminated `text` of `size` characters, as far as
// the dispatch looks. Most records hold no NUL byte among their first four,
// which one test of the four at once shows.
size_t DispatchLength(const char* text, size_t size) {
  static_assert(kDispatchWidth == sizeof(uint32_t), "the four bytes are tested as one word");
  if (size >= kDispatchWidth) {
    uint32_t word;
    memcpy(&word, text, sizeof word);
    if (((word - 0x01010101u) & ~word & 0x80808080u) == 0) return kDispatchWidth;
  }
  size_t length = 0;
  while (length < kDispatchWidth && text[length] != '\0') ++length;
  return length;
}

// Takes one record (`length` characters) into the scan's state; true when it
// is echoed (a comment or a "bz" record).
bool TakeRecord(const char* buf, size_t length, const ScanTarget& into) {
  RecordGrammarState& grammar = into.grammar;
  ScanState& scan = into.scan;
  const Record rec{buf, DispatchLength(buf, length)};
  switch (rec.At(1)) {
    case ' ':
      ScanLineSegment(rec, into);
      break;
    case '#':
      ResetPolylineCounters(grammar);
      return true;
    case 'b':
      if (rec.At(2) != 'z') break;
      grammar.isZUSUN = 1;
      return true;
    case 'c':
      ScanC(rec, into);
      break;
    case 'h':
      ScanH(rec, into);
      break;
    case 'l':
      ScanL(rec, into);
      break;
    case 'p':
      ScanP(rec, into);
      break;
    case 'z': {
      FieldReader r = rec.From(2);
      ReadInt(r, scan.ZOKU);
      break;
    }
    default:
      break;
  }
  return false;
}

// A run of echoed lines that lie one after the other in the reader's buffer,
// each ending in CR LF there: the file's bytes of the run are exactly what
// echoing its lines one by one writes, so they go out in one write.
class EchoRun {
 public:
  explicit EchoRun(RecordWriter& out) : out_(out) {}
  EchoRun(const EchoRun&) = delete;
  EchoRun& operator=(const EchoRun&) = delete;

  // Echoes `piece`: adds it to the run when it continues it, and otherwise
  // writes the run and starts another one with it (or, when the piece has no
  // CR LF of its own, echoes it alone).
  void Add(const Piece& piece) {
    if (piece.crlf && piece.text == end_) {
      end_ += piece.length + 1;
      return;
    }
    Flush();
    if (piece.crlf) {
      begin_ = piece.text;
      end_ = piece.text + piece.length + 1;
    } else {
      Echo(piece.text, piece.length, out_);
    }
  }
  // Writes the run. Its last line's bytes must be the file's again (see
  // LineReader::Restore).
  void Flush() {
    if (end_ != begin_) out_.Verbatim(begin_, static_cast<size_t>(end_ - begin_));
    begin_ = end_ = nullptr;
  }

 private:
  RecordWriter& out_;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
};

}  // namespace

void ResetPolylineCounters(RecordGrammarState& grammar) {
  grammar.iPL = 0;
  grammar.iPLcounter = 0;
  grammar.iKtensu = 0;
  grammar.KYleng = 0.0;
  grammar.iLengK = Period;
}

void ScanRecord(const char* buf, unsigned length, const ScanTarget& into) {
  if (TakeRecord(buf, length, into)) Echo(buf, length, into.out);
}

ScanResult ScanExchange(LineReader& input, RecordWriter& out, bool trace_scan, unsigned line_count,
                        unsigned line_limit, RecordValues values) {
  ScanResult result;
  const ScanTarget into{result.scan, result.snapshots, result.traces, result.grammar,
                        out,         trace_scan,       values};
  EchoRun echoes(out);
  for (unsigned jd_x = 0; jd_x != line_limit; ++jd_x) {
    if (input.NextMovesBuffer()) {
      input.Restore();
      echoes.Flush();
    }
    const Piece piece = input.Next();
    if (piece.length == 0) break;
    if (trace_scan) {
      out.Trace("## ---- VX_PATTERN()  vxk_temp.txt processing --------\n");
      out.Trace("##  jd_x=%u/%u : jd_x/jd_xmax  jd_limit=%u\n", jd_x, line_count, line_limit);
      out.Trace("##  buf=(%s)\n", piece.text);
    }
    if (TakeRecord(piece.text, piece.length, into)) echoes.Add(piece);
  }
  input.Restore();
  echoes.Flush();
  result.read_failed = input.failed();
  return result;
}

}  // namespace sb

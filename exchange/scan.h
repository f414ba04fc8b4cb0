// The input scan: one pass over the exchange file that captures what the host
// reported (picked range and points, attributes in force, tables, markers)
// and copies the comment and "bz" records to the work file.
#pragma once

#include "disk/text_file.h"
#include "exchange/constants.h"
#include "exchange/record_writer.h"

namespace sb {

constexpr int kChStrSize = 128;   // ChSTR: at most 127 characters
constexpr double Period = 150.0;  // start value of the scan's iLengK
constexpr int kNotCaptured = 20;  // the snapshots' start value

// The first value of each host attribute found in the exchange file, written
// back at the end of the output. 20 (and -20.0 for MOJIWi) means "not captured".
struct AttributeSnapshots {
  int COLORi = 20;
  int TYPEi = 20;
  int LAYERi = 20;
  int GROUPi = 20;
  int TENSi = 20;
  int MOJISi = 20;
  double MOJIWi = -20.0;
  double MOJIHi = 20.0;
  double MOJIDi = 20.0;
  int MOJICi = 20;
  int MOJIKi = 20;
};

// What the stages after the scan read: the picked range, the picked points
// and the attributes in force.
struct ScanState {
  // Picked points by index 0..kMostPointIndex, and the picked range.
  double PX[kMostPointIndex + 1] = {};
  double PY[kMostPointIndex + 1] = {};
  int iPOINT = 0;     // index of the last "hp" record
  int iPOINTcnt = 0;  // number of "hp" records
  double PNX1 = 0.0, PNY1 = 0.0, PNX2 = 0.0, PNY2 = 0.0;
  bool range_picked = false;  // an "hn" record set a corner of the range

  // Attributes in force.
  int COLOR = 1;
  int TYPE = 1;
  int LAYER = 0;
  int GROUP = 0;
  int TENS = 1;
  int MOJIS = 1;
  int MOJIK = 0;
  int ZOKU = 0;
};

// What the scan keeps only for the traces at the end of a run.
struct ScanTraces {
  int stepcnt = 0;  // 1 "hq", 2 "hh 1", 3 a line segment of non-zero length
};

// What the record grammar fills and nothing after the scan reads: the values
// of the tables, circles, texts, segments and polylines that the host reports.
struct RecordGrammarState {
  // Text-size tables: entry 0 from "cn0", entries 1..10 from "hcw/hch/hcd/hcc".
  double MOJI_W[11] = {};
  double MOJI_H[11] = {};
  double MOJI_D[11] = {};
  int MOJI_C[11] = {};
  double G_SCALE[16] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                        1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

  double CX = 0.0, CY = 0.0, CR = 0.0, SK = 0.0, EK = 0.0, HP = 0.0, JK = 0.0;
  int iCi_cnt = 0;
  double ChX = 0.0, ChY = 0.0, ChDX = 0.0, ChDY = 0.0;
  char ChSTR[kChStrSize] = {};
  double KX[10] = {};
  double KY[10] = {};
  double ILINEx1 = 0.0, ILINEy1 = 0.0, ILINEx2 = 0.0, ILINEy2 = 0.0;
  int iLine_cnt = 0;
  int isZUSUN = 1;

  // Polyline counters.
  int iPL = 0;
  int iPLcounter = 0;
  int iPLcnt = 0;
  int iKtensu = 0;
  double KYleng = 0.0;
  double iLengK = 0.0;
};

// What the scan captured, and whether the exchange file could be read to its end.
struct ScanResult {
  ScanState scan;
  AttributeSnapshots snapshots;
  ScanTraces traces;
  RecordGrammarState grammar;
  bool read_failed = false;
};

// Which values the scan reads from the records. The fields of circles, texts,
// "pt" points and the "hc" and "hs" tables go only into the record grammar's
// state, which nothing after the scan reads, so a run leaves them unread
// (kReadLater): their records still count, reset and mark what they always
// do. kAll reads every field into the grammar's state as well.
enum class RecordValues { kReadLater, kAll };

// Where one record goes: the state it fills, the work file for the echoes,
// whether picked points are traced (test level 3), and which values are read.
struct ScanTarget {
  ScanState& scan;
  AttributeSnapshots& snapshots;
  ScanTraces& traces;
  RecordGrammarState& grammar;
  RecordWriter& out;
  bool trace_points;
  RecordValues values;
};

// Reads the exchange file through `input` to its end, or to `line_limit` lines (the
// driver gives kLineLimit), echoing into `out`. `line_count` (the file's line
// count) only shows in the trace of every line read, printed when
// `trace_scan` is set.
ScanResult ScanExchange(LineReader& input, RecordWriter& out, bool trace_scan, unsigned line_count,
                        unsigned line_limit, RecordValues values);

// Clears the polyline counters.
void ResetPolylineCounters(RecordGrammarState& grammar);

// Takes one record (a piece of at most 254 characters, zero-terminated) into
// the scan's state and echoes it when it is a comment or a "bz" record.
void ScanRecord(const char* buf, unsigned length, const ScanTarget& into);

}  // namespace sb

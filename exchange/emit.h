// Every record the tool writes, in one place: the drawing records (one
// emitter per record kind), the messages for the user, and the attribute
// restore that ends every completed run. Each writes through the run's
// RecordWriter `out`, whose newlines reach the work file as CR LF.
#pragma once

#include "exchange/record_writer.h"
#include "exchange/scan.h"

namespace sb {

// --- Drawing records -------------------------------------------------------

// Line segment, point, pen and line type.
void WriteSegment(RecordWriter& out, double x1, double y1, double x2, double y2);
void WritePoint(RecordWriter& out, double x, double y);
void WritePen(RecordWriter& out, int pen);
void WriteLineType(RecordWriter& out, int line_type);
// Pen 10 with a packed colour 0xRRGGBB.
void WriteColour(RecordWriter& out, int rgb);
// The decimals of a filled quadrilateral's coordinates: twelve, or two, which
// makes the records of test level 1 readable.
enum class FillFigures { kFull, kShort };
// Filled quadrilateral.
void WriteFilledQuad(RecordWriter& out, FillFigures figures, double x1, double y1, double x2,
                     double y2, double x3, double y3, double x4, double y4);
// Filled sector: centre, radius, two fixed fields, start angle and extent in
// radians, and an eighth field.
void WriteFilledSector(RecordWriter& out, double cx, double cy, double r, double f4, double f5,
                       double start, double extent, double f8);
// Arc with angles in degrees and two trailing fields.
void WriteArc(RecordWriter& out, double cx, double cy, double r, double start, double end,
              double f6, double f7);

// --- Messages for the user ("h#" and "he" records, Japanese text in code
// page 932, written byte for byte) -----------------------------------------

// The range was smaller than the minimum box and was enlarged: says that the
// frame was made larger than the range given, and that a larger range would
// have been better.
void EnlargedBoxMessage(RecordWriter& out);
// The exchange file holds more than `limit` lines: says that the element
// count is over its maximum. The only record of a refused run.
void OverLimitLine(RecordWriter& out, unsigned limit);
// The shadow's grey index left the palette.
void GreyErrorMessage(RecordWriter& out);

// --- The restore -----------------------------------------------------------

// Writes the records that set the host's attributes back to the snapshots
// that the scan captured.
void RestoreAttributes(RecordWriter& out, const AttributeSnapshots& snapshots);

}  // namespace sb

// The writers of every output record: one function per record kind, each a
// single formatted write appended to the work file `streams.fpw`, whose
// newline reaches the file as CR LF. The attribute restore `IniZokusei` and the
// length helper `LengSen` belong to the same family.
#pragma once

#if defined(__MINGW32__)
#define SB_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define SB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace sb {

// Formats one record (or any text line of the stages: messages, trace
// comments) into the work file. Returns the character count, negative when
// the write failed; a failed write is also remembered in `streams.fpw_failed`.
int WriteRecord(const char* format, ...) SB_PRINTF(1, 2);
// Formats a trace line on standard output (`streams.out`).
void Trace(const char* format, ...) SB_PRINTF(1, 2);

// Line segment, point, pen and line type.
int Sen(double x1, double y1, double x2, double y2);
int Ten(double x, double y);
int Lcout(int pen);
int Ltout(int line_type);
// Pen 10 with a packed colour 0xRRGGBB.
int S16RGBout(int rgb);
int SRGBout(int red, int green, int blue);
// Filled polygons of two, three and four points.
int SL2out(double x1, double y1, double x2, double y2);
int SL3out(double x1, double y1, double x2, double y2, double x3, double y3);
int SL4out(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// Filled sectors: centre, radius, two fixed fields, start angle and extent in
// radians, and an eighth field.
int SCout(double cx, double cy, double r, double f4, double f5, double start, double extent,
          double f8);
int SEout(double cx, double cy, double r, double f4, double f5, double start, double extent,
          double f8);
int SOout(double cx, double cy, double r, double f4, double f5, double start, double extent,
          double f8);
// Text size, and text records at a position.
int Cnout(int size_class);
int MojiOutS(double x, double y, const char* text);
int MojiOutSD(double x, double y, double value, const char* text);
int MojiOutD1(double x, double y, int value);
int MojiOutD2(double x, double y, int value1, int value2);
// Full circle; arc with angles in degrees and two trailing fields.
int Kci(double cx, double cy, double r);
int Kdci(double cx, double cy, double r, double start, double end, double f6, double f7);

// Distance of two points.
double LengSen(double x1, double y1, double x2, double y2);

// Writes the records that set the host's attributes back to the snapshots
// that the scan captured.
int IniZokusei();

}  // namespace sb

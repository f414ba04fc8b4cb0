// What a test level (/t1 to /t6) adds to a run, decoded once from the level
// number into the behaviours that the stages look at.
#pragma once

#include "exchange/emit.h"

namespace sb {

struct Diagnostics {
  // 1 to 6: the exchange file keeps its input; the result stays in the work file.
  bool keep_input = false;
  // 3 to 6: the option trace after each option word.
  bool trace_options = false;
  // 2: the run's set-up on standard output (options read, input copied, the
  // box size, the solid grey).
  bool trace_set_up = false;
  // 3: every line read, each picked point, and the end of the scan, on
  // standard output.
  bool trace_scan = false;
  // 1 to 6: the picked points and the options, and the square shadow's
  // box-over check, on standard output and as comment records.
  bool trace_box = false;
  // 2 to 6: the shadow geometry on standard output, marker records, and the
  // round shadow's corner point.
  bool mark_geometry = false;
  // 1: a record per shadow step, and the driver's two end records.
  bool trace_steps = false;
  // 1: filled polygons with two decimals.
  FillFigures fill_figures = FillFigures::kFull;
};

constexpr Diagnostics DiagnosticsFor(int test_level) {
  Diagnostics d;
  d.keep_input = test_level != 0;
  d.trace_options = test_level > 2;
  d.trace_set_up = test_level == 2;
  d.trace_scan = test_level == 3;
  d.trace_box = test_level > 0;
  d.mark_geometry = test_level > 1;
  d.trace_steps = test_level == 1;
  d.fill_figures = test_level == 1 ? FillFigures::kShort : FillFigures::kFull;
  return d;
}

}  // namespace sb

// Every option-controlled setting of a run, with the value a run without
// option words works with, and the part of it that each stage reads.
#pragma once

#include "frame/frame.h"
#include "shadow/diagnostics.h"
#include "shadow/shadow.h"

namespace sb {

// Made once from the option words (options.cc), never changed afterwards.
struct RunSettings {
  int iGRAY = 3;    // /c 0..5: grey level of the shadow
  int iBACK = 3;    // /d 1..5: shadow depth, in units of 0.8
  int iBOKE = 3;    // /b 1..6: blur; 1 gives a solid shadow
  int iOFFSET = 2;  // /o 0..5: gap between box and shadow, in units of 0.2
  int iDECO = 0;    // /f 0..6: frame style; 2 and 5 have round corners
  int iPEN1 = 3;    // /g 0..10: pen of the outer frame lines
  int iPEN2 = 1;    // /h 0..10: pen of the inner frame lines
  int isTest = 0;   // /t 0..6: test level, 0 for a normal run
  // Accepted and stored, read by nothing but the option trace (wSCLR).
  int wSCLR = 0;    // /a
  int exiro = 0;    // /e, tens
  int exsyu = 0;    // /e, units
  int iMode = 0;    // /m
  int isNUM = 0;    // /n
  int isSunpo = 0;  // /s
  int iMOJI_w = 5;  // /w
};

inline ShadowSettings ShadowPart(const RunSettings& s) {
  return ShadowSettings{s.iGRAY, s.iBACK, s.iBOKE, s.iOFFSET, s.iDECO};
}

inline FrameSettings FramePart(const RunSettings& s) {
  return FrameSettings{s.iDECO, s.iPEN1, s.iPEN2};
}

inline Diagnostics DiagnosticsPart(const RunSettings& s) { return DiagnosticsFor(s.isTest); }

}  // namespace sb

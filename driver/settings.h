// Every setting of a run, the fixed tables and the start values of the
// attribute snapshots. The run-wide records live for the whole process; a test
// resets one with a single assignment, e.g. `settings = RunSettings{};`.
#pragma once

namespace sb {

// Option-controlled settings (the option words in options.cc change them).
// The defaults are what a run without option words works with.
struct RunSettings {
  int iGRAY = 3;    // /c 0..5: grey level of the shadow; the shadow stage adds 10
  int iBACK = 3;    // /d 1..5: shadow depth, in units of 0.8
  int iBOKE = 3;    // /b 1..6: blur; the shadow stage lowers it by 1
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
inline RunSettings settings;

constexpr double PAI = 3.141592653589793;  // the double nearest to pi
constexpr double R_MEN = 4.0;              // corner radius of the round styles
constexpr int HPmax = 3;                   // largest picked-point index stored
constexpr double Period = 150.0;           // start value of the scan's iLengK
constexpr unsigned jd_limit = 50000;       // most lines an exchange file may hold

// Grey shades of the shadow, packed 0xRRGGBB, from near white to black.
inline constexpr int inGRAY[16] = {
    0xF8F8F8, 0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB, 0xAAAAAA, 0x999999, 0x888888,
    0x777777, 0x666666, 0x555555, 0x444444, 0x333333, 0x222222, 0x111111, 0x000000,
};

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
inline AttributeSnapshots snapshots;

constexpr int kNotCaptured = 20;

}  // namespace sb

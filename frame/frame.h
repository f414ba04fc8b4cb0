// The decorative frame round the box, in one of seven styles (iDECO 0..6).
#pragma once

namespace sb {

// Writes the frame's records on the corners scan.PX[1], scan.PY[1] and
// scan.PX[2], scan.PY[2]. Returns 0.
int DECO_WAKU1();

}  // namespace sb

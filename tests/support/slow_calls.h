// The system's calls for the POSIX folder, each call that names an entry or
// reaches a lock made after a pause, so that a run lasts long enough for a
// test to reach it at any moment of its hand-over: while it holds its claim,
// above all.
#pragma once

#include "disk/posix_folder.h"

namespace sb {

// `calls` with a pause of `microseconds` before each call that names an
// entry or reaches a lock.
PosixCalls Slowed(PosixCalls calls, unsigned microseconds);

}  // namespace sb

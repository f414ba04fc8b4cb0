// The system's calls for the platform's folder, each call that names an
// entry or reaches a lock made after a pause, so that a run lasts long
// enough for a test to reach it at any moment of its hand-over: while it
// holds its claim, above all.
#pragma once

#ifdef _WIN32
#include "disk/win32_calls.h"
#else
#include "disk/posix_calls.h"
#endif

namespace sb {

#ifdef _WIN32
// `calls` with a pause of `microseconds` (in whole milliseconds, at least
// one) before each call but GetLastError.
Win32Calls Slowed(Win32Calls calls, unsigned microseconds);
#else
// `calls` with a pause of `microseconds` before each call that names an
// entry or reaches a lock.
PosixCalls Slowed(PosixCalls calls, unsigned microseconds);
#endif

}  // namespace sb

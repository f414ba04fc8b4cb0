// The POSIX folder's system calls for one run of two, each call that the
// table marks as reaching an entry or a lock (Reach in posix_folder.h)
// waiting for the run's turn on a RunGate: the search over the orders of two
// runs' calls then reaches the steps inside one Folder call (the delivery's
// close, exchange and check, say), on the real file system. The calls that
// reach only what the run holds itself (reads, writes, the looks at an open
// handle) go straight through, within the turn of the call before them.
#pragma once

#include "disk/posix_calls.h"
#include "tests/support/gated_folder.h"

namespace sb {

// `real` with its calls gated by `gate`; a call made after the schedule was
// cut off fails with EIO.
PosixCalls GatedCalls(PosixCalls real, RunGate& gate);

// The files of the current folder by name, for the pictures of a schedule
// on the real disk; an entry that is not a regular file shows as
// "<not a file>".
std::map<std::string, std::string> CurrentFolderFiles();

}  // namespace sb

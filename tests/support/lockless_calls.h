// The system's calls for the POSIX folder with the lock taken away: every
// call of the table that takes a lock fails with ENOLCK, as on a file system
// without locks (NFS mounted with nolock, some NAS exports), so that two runs
// in one folder do not see each other.
#pragma once

#include "disk/posix_folder.h"

namespace sb {

// `calls` with every lock call failing with ENOLCK.
PosixCalls WithoutLocks(PosixCalls calls);

}  // namespace sb

// The system's calls for the POSIX folder as a FUSE file system on the
// high-level libfuse API without use_ino gives them (sshfs, a fusepy
// pass-through): renameat2 refuses RENAME_NOREPLACE with EINVAL, so the
// folder renames and delivers by link and unlink, and the file system
// numbers its nodes by path, so each name of one file shows an inode number
// of its own. A name keeps its number while it stands; a new name, by a link
// or a creation, gets a new one; an open file keeps the number of the name
// it was opened by.
#pragma once

#include <memory>

#include "disk/posix_calls.h"

namespace sb {

// The numbers by name that several runs on one such folder share.
class PathNumbers;
std::shared_ptr<PathNumbers> NewPathNumbers();

// `calls` as on that file system, numbering names in `numbers`.
PosixCalls AsFuseWithoutUseIno(PosixCalls calls, std::shared_ptr<PathNumbers> numbers);

}  // namespace sb

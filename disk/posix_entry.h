// What the parts of the POSIX folder share: why a system call failed, the
// identity of the file an entry names, whether an entry is a given file, and
// the folder's path.
#pragma once

#include <sys/stat.h>

#include <string>

#include "disk/disk.h"
#include "disk/posix_calls.h"

namespace sb {

// Why a call failed, from its errno.
DiskCause CauseOf(int error);
// The failure of `op` on `name` with errno `error`.
DiskStatus Failed(DiskOp op, int error, const std::string& name);

FileIdentity IdentityOf(const struct stat& st);

// Whether the entry `name` itself (a link not followed) is the regular file
// `identity`: 0 when it is, -1 when another entry or nothing stands there,
// and the errno when the system cannot say.
int EntryIs(const PosixCalls& calls, const std::string& name, const FileIdentity& identity);

// The current folder's path, for messages; "." when the system cannot say.
std::string FolderPath(const PosixCalls& calls);

}  // namespace sb

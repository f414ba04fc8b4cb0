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

// Whether link(2) failed with `error` because the file system makes no hard
// links at all (FAT, exFAT, many FUSE file systems).
bool MakesNoHardLinks(int error);

// Moves `from` to `to` where the file system offers no call that refuses to
// replace (renameat2 refuses RENAME_NOREPLACE and link(2) makes no hard
// links, as on fusefat and exfat-fuse): `to` is checked free, then
// rename(2) moves the entry. Returns 0, EEXIST when an entry stands under
// `to`, or the errno of the failure.
//
// rename(2) replaces, so an entry made under `to` between the check and the
// move would be lost. The folder takes this path only while it holds the
// folder's lock, `locked`, and fails with `refusal` (the errno that link(2)
// gave) otherwise. The lock keeps every run of the tool that reaches the
// folder out (on such a disk every run does, since locks are kept by this
// machine's kernel for a disk no other machine mounts), and the names a run
// renames to are made only by a run that holds a claim: the transit names,
// the work file, and the home name while the input stands under a transit
// name (the host waits for the run it started). A run without the lock here
// makes no claim at all, its first rename refused. So only a program that
// is no run of the tool, naming a file of the tool's own in the moment
// between two calls, could lose an entry.
int RenameIntoCheckedName(const PosixCalls& calls, bool locked, int refusal,
                          const std::string& from, const std::string& to);

}  // namespace sb

// The promises of every Folder (disk/disk.h), as one table of cases that runs
// against each implementation: the POSIX folder and the in-memory folder
// under GoogleTest (disk_contract_test.cc), the Windows folder under Wine with
// a plain runner (disk_contract_win32_main.cc). The in-memory folder stands
// in for the real disks in most tests, so it must keep the same promises.
//
// A case sets entries up in the folder under test, makes the Folder act on
// them, and looks at the folder again without the Folder. A case that needs
// what a folder cannot hold (a link in memory, a FIFO entry on Windows) says
// so, and does not run on that folder. Where the folder ignores letter case
// (Windows, a FAT stick, the in-memory folder made so), the cases expect what
// such a folder does; the fixture's Look tells which rule holds. A new
// operation of the seam gets its rows by adding cases to DiskContract().
#pragma once

#include <map>
#include <string>
#include <vector>

#include "disk/disk.h"

namespace sb {

// What a folder can hold beyond files and directories, and how it numbers
// files, as bits.
enum FolderHolds : unsigned {
  kLinks = 1,         // symbolic links
  kFifoEntries = 2,   // FIFOs under names of the folder
  kCaseVariants = 4,  // two names that differ only in letter case, side by side
  // Numbers names, not files: two hard links of one file show two
  // identities (a FUSE file system on the high-level libfuse API without
  // inode numbers), so no case can tell a file moved from a copy.
  kNumbersNames = 8,
};

// The folder that a Folder under test works on.
class ContractFolder {
 public:
  virtual ~ContractFolder() = default;

  // The Folder under test, on this folder.
  virtual Folder& folder() = 0;
  virtual void PutFile(const std::string& name, const std::string& bytes) = 0;
  // Appends `bytes` to the file `name` in place, as a host still writing it.
  virtual void AppendTo(const std::string& name, const std::string& bytes) = 0;
  // Moves the time of the last change of the file `name` on by a second, as
  // a host that writes the same bytes into it again a moment later.
  virtual void ChangeLater(const std::string& name) = 0;
  // A regular file that no one may write (by its permission bits, or its
  // read-only attribute).
  virtual void PutReadOnlyFile(const std::string& name, const std::string& bytes) = 0;
  virtual void PutDirectory(const std::string& name) = 0;
  // Each makes an entry and returns the name under which the Folder reaches
  // it, or "" when it could not be made. A FIFO or pipe never has a writer;
  // it stands under `name` itself where the folder holds kFifoEntries.
  // PutLink is called only where the folder holds kLinks.
  virtual std::string PutFifo(const std::string& name) = 0;
  virtual std::string PutDevice(const std::string& name) = 0;
  virtual std::string PutLink(const std::string& name, const std::string& target) = 0;
  // Takes the folder's lock as another run of the tool would, and holds it
  // for the rest of the case; false where the fixture cannot.
  virtual bool HoldLockAsAnotherRun() = 0;
  // What stands under `name`, as the folder itself finds it: a file's bytes,
  // or "<absent>", "<directory>", "<special>", "<link to TARGET>". By default
  // the entry of exactly that spelling; a folder that ignores letter case
  // answers to every spelling.
  virtual std::string Look(const std::string& name);
  // Every entry under the spelling it is stored in, described as by Look.
  virtual std::map<std::string, std::string> Entries() = 0;
  // The FolderHolds bits of this folder.
  virtual unsigned Holds() = 0;
  bool Holds(FolderHolds what) { return (Holds() & what) != 0; }
  // The folder's path as Folder::Path must name it.
  virtual std::string ExpectedPath() = 0;
};

// What a case found: the promises it saw broken.
class Verdict {
 public:
  // Notes `promise` as broken unless `kept`; returns `kept`.
  bool Expect(bool kept, const std::string& promise);
  // Expects two texts to be equal; long texts are told apart by their sizes
  // and first differing offset, never printed whole.
  bool ExpectSame(const std::string& got, const std::string& want, const std::string& what);
  // Expects `status` to be `want` (DiskCause::kNone: ok) and, on a failure,
  // to name `op` and `name`.
  bool ExpectStatus(const DiskStatus& status, DiskCause want, DiskOp op, const std::string& name,
                    const std::string& what);

  const std::vector<std::string>& broken() const { return broken_; }

 private:
  std::vector<std::string> broken_;
};

// A DiskStatus in words, for messages: "ok" or "op cause on name".
std::string Described(const DiskStatus& status);

struct ContractCase {
  const char* name;
  unsigned needs;  // FolderHolds bits
  void (*check)(ContractFolder& folder, Verdict& verdict);
};

// Every case of the contract.
std::vector<ContractCase> DiskContract();
// The cases that a folder holding `holds` (FolderHolds bits) can run.
std::vector<ContractCase> DiskContractFor(unsigned holds);

}  // namespace sb

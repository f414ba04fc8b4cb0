/*
 * Defines the promises a Folder has to keep, as a table of cases that can run against different
 * folders. A case sets the scene through the ContractFolder fixture, acts through folder.folder(),
 * the Folder under test, and as a rule checks the outcome through the fixture's Entries() or
 * Look(), so that the folder is not its own witness. Broken promises collect in the Verdict and a
 * case goes on after one, returning early where the next steps would mean nothing. Cases compare
 * the whole listing, so they need a folder that starts out empty. DiskContractFor picks the cases
 * a fixture can stage.
 */
#include "tests/disk/disk_contract.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "format/ascii.h"

namespace sb {
namespace {

// Look gives this text in place of a file's bytes, so no case should put a file with exactly this
// content.
constexpr char kAbsent[] = "<absent>";
// Has to be the very text the fixture's Entries() gives for a directory, since the listings are
// compared as text.
constexpr char kDirectory[] = "<directory>";

// A text for a message: short ones in quotes, long ones by their size only.
std::string Shown(const std::string& text) {
  // 60 bytes are still quoted in full; 61 come out as "61 bytes".
  if (text.size() > 60) return std::to_string(text.size()) + " bytes";
  return '"' + text + '"';
}

// The value of the enum is the index, so the names have to stand in the order of DiskOp, and a new
// operation needs its name at the matching place.
const char* OpName(DiskOp op) {
  static const char* const kNames[] = {"none",   "lock",    "look-up", "open",  "create",
                                       "read",   "write",   "flush",   "close", "rename",
                                       "remove", "deliver", "state"};
  return kNames[static_cast<int>(op)];
}

// Indexed by the enum's value like OpName. The names also end up in the texts that
// ReadThroughFolder returns and cases compare with, such as "<not opened: missing>", so a changed
// word here changes what those cases expect.
const char* CauseName(DiskCause cause) {
  static const char* const kNames[] = {"none",    "missing",     "taken",   "not-a-file",
                                       "denied",  "held",        "changed", "locked-by-run",
                                       "no-lock", "unsupported", "failed",  "unchecked"};
  // This counts up to kUnchecked, so it holds its meaning only while that is the last cause. It
  // catches a missing name at compile time, but not two names in swapped places.
  static_assert(std::size(kNames) == static_cast<size_t>(DiskCause::kUnchecked) + 1,
                "a name for every cause");
  return kNames[static_cast<int>(cause)];
}

// Everything a file yields up to its end, or "<read error>". Bounded, so that
// a file that never reports the end fails the case instead of hanging it.
std::string ReadAll(File& file) {
  // On a read error the bytes gathered so far are dropped, so a caller that compares the text sees
  // the error and not a plausible beginning of the file.
  std::string bytes;
  char block[4096];
  // 4096 reads of at most 4096 bytes allow 16 MiB, and one of the reads has to report the end. The
  // longest file made here, a little over 100000 bytes, takes 25 full or partial blocks and one
  // more read for the end.
  for (int reads = 0; reads < 4096; ++reads) {
    const long got = file.Read(block, sizeof block);
    if (got < 0) return "<read error>";
    if (got == 0) return bytes;
    bytes.append(block, static_cast<size_t>(got));
  }
  return "<no end>";
}

// Opens `name`, reads it whole and closes it; "<not opened: CAUSE>" when it
// cannot be opened.
std::string ReadThroughFolder(Folder& folder, const std::string& name) {
  // Failures come back as marker texts in place of the bytes, so that a case can check opening,
  // reading and closing with a single ExpectSame.
  Opened opened = folder.OpenForReading(name);
  if (!opened.status.ok())
    return std::string("<not opened: ") + CauseName(opened.status.cause) + ">";
  std::string bytes = ReadAll(opened.file);
  // A failed close spoils the text on purpose: the bytes may all be right and the comparison still
  // has to fail.
  if (!opened.file.Close().ok()) bytes += "<close failed>";
  return bytes;
}

// The identity of the file `name` reaches, as an open file of the folder
// under test tells it; zero when it cannot be opened.
FileIdentity IdentityThroughFolder(Folder& folder, const std::string& name) {
  Opened opened = folder.OpenForReading(name);
  // Asked without looking at the status first: a File that was not opened also has to answer, with
  // the zero identity. A caller that compares two of these should make sure that they are not both
  // zero.
  const FileIdentity identity = opened.file.Identity();
  (void)opened.file.Close();  // only the identity is wanted
  return identity;
}

// Creates `name` through the folder with `bytes` in it, left open.
Opened Written(Folder& folder, const std::string& name, const std::string& bytes) {
  // One status covers both steps, so callers check once. A failed write leaves the File open but
  // the status not ok.
  Opened opened = folder.CreateNew(name);
  // The write is tried only after a successful create; a refused create keeps its own status, with
  // the cause the cases look for.
  if (opened.status.ok() && !opened.file.Write(bytes.data(), bytes.size())) {
    opened.status = DiskStatus::Failure(DiskOp::kWrite, DiskCause::kFailed, name);
  }
  return opened;
}

// Creates `name` through the folder with `bytes` in it and closes it.
DiskStatus WriteThroughFolder(Folder& folder, const std::string& name, const std::string& bytes) {
  // Gives the first failure of create, write and close, and ok only when all three went well.
  // Cases that expect a refusal rely on it: a create that wrongly succeeds would put the bytes
  // into the folder, where the listing shows them.
  Opened opened = Written(folder, name, bytes);
  if (!opened.status.ok()) return opened.status;
  return opened.file.Close();
}

// Joins the entries into one line, such as {a="1", b="2"}, or {} for none. The map keeps the names
// sorted, so equal entries give equal texts no matter in which order they were made.
std::string Listed(const std::map<std::string, std::string>& entries) {
  std::string text;
  for (const auto& [name, what] : entries)
    text += (text.empty() ? "" : ", ") + name + "=" + Shown(what);
  return "{" + text + "}";
}

// Compares the complete listing: an entry too many fails it just as a missing one does. That is
// how the cases notice stray files, such as one made at the far end of a dangling link.
bool ExpectEntries(Verdict& v, ContractFolder& folder,
                   const std::map<std::string, std::string>& want, const std::string& what) {
  return v.ExpectSame(Listed(folder.Entries()), Listed(want), what);
}

// Expects the folder to have made an entry under `name` itself.
bool Made(Verdict& v, const std::string& reached, const std::string& name, const char* kind) {
  // The fixture's Put calls for links and FIFOs return the name under which the entry can be
  // reached, which need not be the one asked for. Cases that need the entry inside the folder,
  // under that name, check it here and stop otherwise.
  return v.Expect(reached == name, std::string("the folder makes a ") + kind + " under " + name);
}

// True where the folder answers to another spelling of `name`, an entry that
// the case has put there (Windows, a FAT stick): it ignores letter case.
bool IgnoresCase(ContractFolder& folder, const std::string& name) {
  // The entry has to stand before the call, and the case must not have put the flipped spelling
  // there itself; otherwise the answer says nothing about the folder's rule.
  return folder.Look(CaseFlipped(name)) != kAbsent;
}

// The bytes of a file longer than the text writer's buffer, in no simple pattern.
std::string LongText() {
  // The text is the same on each call, so a case may call this again for the expected bytes
  // instead of keeping a copy.
  std::string text;
  // The product is meant to wrap around, which is well defined for unsigned. With 32 bits the
  // lines begin 0, 2654435761, 1013904226. A line has at most 12 bytes with its line end, so the
  // size lies between 100000 and 100011.
  for (unsigned i = 0; text.size() < 100000; ++i) text += std::to_string(i * 2654435761u) + "\r\n";
  return text;
}

// Keeps the order of the look, so that one comparison with a list of names checks both which
// entries were found and how they are sorted.
std::string NamesOf(const FolderLook& look) {
  std::string names;
  for (const FolderEntry& entry : look.entries) names += (names.empty() ? "" : " ") + entry.name;
  return names;
}

// Matches the exact spelling, unlike the look itself. The pointer goes into look.entries, so the
// look has to outlive it; null means no such entry, and the cases test for that before they read a
// field.
const FolderEntry* EntryNamed(const FolderLook& look, const std::string& name) {
  for (const FolderEntry& entry : look.entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Checks that OpenForReading refuses what stands under `name` with `cause`.
void ExpectRefusedForReading(ContractFolder& folder, Verdict& v, const std::string& name,
                             DiskCause cause, const char* what) {
  // A refusal has two sides, and both are checked: no File may be left open, and the status has to
  // carry the open operation, the cause and the name that was asked for.
  Opened opened = folder.folder().OpenForReading(name);
  v.Expect(!opened.file.is_open(), std::string("no open file for ") + what);
  v.ExpectStatus(opened.status, cause, DiskOp::kOpen, name,
                 std::string("OpenForReading of ") + what);
}

// --- LookUp ---

void LookUpFindsTheAskedNamesUnderAnySpelling(ContractFolder& folder, Verdict& v) {
  // The stored spellings differ from the asked ones, so a comparison that counts letter case would
  // miss them. The .bak file begins with an asked name and would be caught by a match on the
  // beginning alone.
  folder.PutFile("VXK_TEMP.TXT", "input");
  folder.PutFile("VXK_x2x2.$$", "x");
  folder.PutFile("vxk_temp.txt.bak", "unrelated");
  folder.PutFile("other.txt", "unrelated");
  const FolderLook look = folder.folder().LookUp({"vxk_temp.txt", "VXK_TEMP.$$$", "vxk_x2x2.$$"});
  v.ExpectStatus(look.status, DiskCause::kNone, DiskOp::kLookUp, "", "LookUp");
  // VXK_TEMP.TXT comes before VXK_x2x2.$$ because strcmp puts the capital T before the small x.
  v.ExpectSame(NamesOf(look), "VXK_TEMP.TXT VXK_x2x2.$$",
               "the entries that match an asked name, in strcmp order, and no other");
  // A name that nobody uses is an answer and not a failure: the status stays ok and the list is
  // empty.
  const FolderLook none = folder.folder().LookUp({"VXK_TEMP.$$$"});
  v.Expect(none.status.ok() && none.entries.empty(), "LookUp of a free name: ok, no entry");
}

// Needs a folder that can hold names differing in letter case alone, so the table lists it under
// kCaseVariants.
void LookUpFindsEveryCaseVariant(ContractFolder& folder, Verdict& v) {
  // Made in reverse strcmp order, so that neither the order of making nor its
  // reverse gives the right answer by accident.
  for (const char* name : {"vxk_temp.TXT", "Vxk_Temp.Txt", "VXK_TEMP.TXT"})
    folder.PutFile(name, name);
  // This spelling is none of the three made above, so an exact match cannot help the look.
  const FolderLook look = folder.folder().LookUp({"vXk_temp.txt"});
  // Capitals sort before small letters: VXK and Vxk differ at the second letter, and vxk follows
  // both because of its first.
  v.ExpectSame(NamesOf(look), "VXK_TEMP.TXT Vxk_Temp.Txt vxk_temp.TXT",
               "every variant, in strcmp order");
  v.Expect(look.tells_case_apart, "a folder that holds three variants tells letter cases apart");
  // Vxk_Temp.Txt is the second of the three in strcmp order, so finding it first shows that
  // Matching really moved it to the front.
  const std::vector<FolderEntry> matching = look.Matching("Vxk_Temp.Txt");
  v.Expect(matching.size() == 3 && matching[0].name == "Vxk_Temp.Txt",
           "Matching puts the exact spelling first");
}

// The list of wanted kinds grows with what the fixture can stage, and the names to ask for are
// taken from that same list, so the two cannot drift apart.
void LookUpTellsTheKindSeenThroughALink(ContractFolder& folder, Verdict& v) {
  folder.PutFile("file", "x");
  folder.PutDirectory("dir");
  std::vector<std::pair<std::string, EntryKind>> want = {{"file", EntryKind::kRegularFile},
                                                         {"dir", EntryKind::kDirectory}};
  // A pipe or device outside the folder (on Windows) stands under no name of it.
  if (folder.Holds(kFifoEntries) && folder.PutFifo("fifo") == "fifo")
    want.push_back({"fifo", EntryKind::kSpecial});
  if (folder.PutDevice("device") == "device") want.push_back({"device", EntryKind::kSpecial});
  // Links are judged by what they reach: the link to a file counts as a regular file and the one
  // to a directory as a directory.
  if (folder.Holds(kLinks)) {
    folder.PutLink("to-file", "file");
    folder.PutLink("to-dir", "dir");
    folder.PutLink("dangling", "missing");
    want.push_back({"to-file", EntryKind::kRegularFile});
    want.push_back({"to-dir", EntryKind::kDirectory});
    want.push_back({"dangling", EntryKind::kAbsent});  // listed: the name is taken
  }
  std::vector<std::string> names;
  for (const auto& seen : want) names.push_back(seen.first);
  const FolderLook look = folder.folder().LookUp(names);
  v.Expect(look.status.ok(), "LookUp: " + Described(look.status));
  for (const auto& [name, kind] : want) {
    // The look may give its entries in another order than they were asked for, so each is fetched
    // by name.
    const FolderEntry* entry = EntryNamed(look, name);
    // The entry is tested for null here and again in the message, since the message is built even
    // when the promise is kept.
    v.Expect(entry && entry->kind == kind,
             "the kind of " + name + ": got " +
                 (entry ? std::to_string(static_cast<int>(entry->kind)) : "no entry") + ", want " +
                 std::to_string(static_cast<int>(kind)));
  }
}

// Each name is asked for in another letter case than it is stored in, so the mark has to come from
// the entry found and not from a query under the asked spelling.
void LookUpMarksReadOnlyFiles(ContractFolder& folder, Verdict& v) {
  folder.PutReadOnlyFile("VXK_TEMP.TXT", "input");
  folder.PutFile("vxk_temp.$$$", "x");
  folder.PutDirectory("vxk_x2x2.$$");
  const FolderLook look = folder.folder().LookUp({"vxk_temp.txt", "VXK_TEMP.$$$", "VXK_x2x2.$$"});
  const FolderEntry* read_only = EntryNamed(look, "VXK_TEMP.TXT");
  const FolderEntry* writable = EntryNamed(look, "vxk_temp.$$$");
  const FolderEntry* directory = EntryNamed(look, "vxk_x2x2.$$");
  v.Expect(read_only && read_only->read_only, "a file no one may write is read-only");
  v.Expect(writable && !writable->read_only, "a writable file is not read-only");
  // Read-only is a statement about files here; a directory never carries the mark in this
  // contract, whatever its permissions are.
  v.Expect(directory && !directory->read_only, "a directory is not read-only");
}

// Just one spelling stands in the folder, so the rule cannot be read off from variants lying side
// by side as in LookUpFindsEveryCaseVariant; the look has to find it out some other way.
void LookUpTellsTheCaseRule(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "x");
  // The expected rule is measured on the folder at hand and not derived from the system, because a
  // volume that ignores case can be mounted on a system that otherwise counts it.
  const bool ignores = IgnoresCase(folder, "vxk_temp.txt");
  const FolderLook look = folder.folder().LookUp({"VXK_TEMP.TXT"});
  v.Expect(look.tells_case_apart == !ignores,
           std::string("tells_case_apart is ") + (ignores ? "false" : "true") +
               " where the folder " + (ignores ? "answers" : "does not answer") +
               " to another spelling");
}

// A quick look sees the spellings it is given: where letter cases count,
// exactly those that stand, with their kind and mark, and the folder's case
// rule as told; where they do not, the entry under any of them, and the rule
// that says so. A look that reads the whole listing may see more.
void ProbeSeesTheSpellingsGiven(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutReadOnlyFile("VXK_x2x2.$$", "x");
  folder.PutDirectory("VXK_TEMP.$$$");
  folder.PutFile("unrelated.txt", "x");
  const bool ignores = IgnoresCase(folder, "vxk_temp.txt");
  // Two spellings of the host's file are asked for, of which one stands, along with the stored
  // spellings of a read-only file and a directory, and one name that is free.
  const FolderLook look = folder.folder().Probe(
      {"vxk_temp.txt", "VXK_TEMP.TXT", "VXK_x2x2.$$", "VXK_TEMP.$$$", "vxk_x2x2.$$$"});
  v.ExpectStatus(look.status, DiskCause::kNone, DiskOp::kLookUp, "", "Probe");
  v.Expect(look.tells_case_apart == !ignores,
           std::string("tells_case_apart is ") + (ignores ? "false" : "true"));
  // Matching gathers the host's file under whichever spelling the look reports, so this check
  // holds for both case rules.
  const std::vector<FolderEntry> host = look.Matching("vxk_temp.txt");
  v.Expect(!host.empty() && host[0].kind == EntryKind::kRegularFile && !host[0].read_only,
           "the host's file, writable");
  // Where case is ignored, both asked spellings may lead to the same file, and the number of
  // entries and their spelling are left open.
  if (!ignores) {
    v.Expect(host.size() == 1 && host[0].name == "vxk_temp.txt",
             "where letter cases count, the host's file under its own spelling alone");
  }
  // These two were asked for exactly as stored, so they have to be found by exact name under
  // either rule.
  const FolderEntry* transit = EntryNamed(look, "VXK_x2x2.$$");
  const FolderEntry* work = EntryNamed(look, "VXK_TEMP.$$$");
  v.Expect(transit && transit->read_only, "the read-only transit file");
  v.Expect(work && work->kind == EntryKind::kDirectory, "the directory under the work name");
  // This bounds the freedom to see more: further spellings of asked names may turn up, but not a
  // name nobody asked about.
  v.Expect(!EntryNamed(look, "unrelated.txt"), "no entry it was not asked for");
}

// Both looks give each entry the identity of the file its name reaches: a
// file's own, a link's target's, and zero for a link that reaches nothing.
void TheLooksGiveTheIdentityEachNameReaches(ContractFolder& folder, Verdict& v) {
  // The identities expected are taken from open files, so the looks are checked against the same
  // source that RemoveIfIs is later given its identities from.
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutFile("VXK_TEMP.$$$", "an old result");
  const FileIdentity input = IdentityThroughFolder(folder.folder(), "vxk_temp.txt");
  const FileIdentity old = IdentityThroughFolder(folder.folder(), "VXK_TEMP.$$$");
  std::map<std::string, FileIdentity> want = {{"vxk_temp.txt", input}, {"VXK_TEMP.$$$", old}};
  if (folder.Holds(kLinks)) {
    // A link that could not be made would turn the identities wanted below into false demands, so
    // the case ends here if one is missing.
    if (!Made(v, folder.PutLink("VXK_x2x2.$$", "vxk_temp.txt"), "VXK_x2x2.$$", "link")) return;
    if (!Made(v, folder.PutLink("VXK_x2x2.$$$", "nothing"), "VXK_x2x2.$$$", "link")) return;
    // The link shares the identity of the input, while its own name still stands as a separate
    // entry in the look.
    want["VXK_x2x2.$$"] = input;
    // The map would have given a zero identity by default as well; written out, it says that zero
    // is the answer wanted for a link that leads nowhere.
    want["VXK_x2x2.$$$"] = FileIdentity{};
  }
  // Checked before the loop: had both opens failed, both identities would be zero, and the
  // comparisons below could agree without showing anything.
  v.Expect(input != FileIdentity{} && input != old, "two files, two identities that are not zero");
  std::vector<std::string> names;
  for (const auto& entry : want) names.push_back(entry.first);
  // Both looks get the same names and the same expectations, so a difference between the quick and
  // the thorough one shows up under its own label.
  for (const bool quick : {false, true}) {
    const FolderLook look = quick ? folder.folder().Probe(names) : folder.folder().LookUp(names);
    const std::string which = quick ? "Probe" : "LookUp";
    v.Expect(look.status.ok(), which + ": " + Described(look.status));
    for (const auto& [name, identity] : want) {
      const FolderEntry* entry = EntryNamed(look, name);
      v.Expect(entry && entry->identity == identity, which + ": the identity " + name + " reaches");
    }
  }
}

// --- OpenForReading ---

void ReadsARegularFile(ContractFolder& folder, Verdict& v) {
  // The line end is part of the test: a file opened in text mode on Windows would lose the
  // carriage return.
  folder.PutFile("in.txt", "hn 0 0 30 20\r\n");
  v.ExpectSame(ReadThroughFolder(folder.folder(), "in.txt"), "hn 0 0 30 20\r\n",
               "the file's bytes");
}

// Opening follows the folder's own case rule, whereas LookUp finds a name under any spelling. A
// caller who wants the file on a folder that counts case has to open it by the spelling LookUp
// gave.
void OpenForReadingTakesTheNameAsTheFolderDoes(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "lc 1\r\n");
  const bool ignores = IgnoresCase(folder, "VXK_TEMP.TXT");
  v.ExpectSame(ReadThroughFolder(folder.folder(), "vxk_temp.txt"),
               ignores ? "lc 1\r\n" : "<not opened: missing>",
               "another spelling: the file where the folder ignores case, nothing where not");
}

void ReadsTwoFilesAtOnce(ContractFolder& folder, Verdict& v) {
  folder.PutFile("a", "AAAA");
  folder.PutFile("b", "BB");
  Opened a = folder.folder().OpenForReading("a");
  Opened b = folder.folder().OpenForReading("b");
  // Without two open files the moves and reads below would test nothing, so the case stops here.
  if (!v.Expect(a.file.is_open() && b.file.is_open(), "two files open at once")) return;
  File moved = std::move(a.file);  // the handle goes with the File
  v.Expect(!a.file.is_open() && moved.is_open(), "a moved File leaves no open file behind");
  // Two bytes of a are read, then all of b, then the remaining two of a. A reading position or
  // buffer shared between the files would mix them up.
  char first[2];
  v.Expect(moved.Read(first, 2) == 2, "the first two bytes of a");
  v.ExpectSame(ReadAll(b.file), "BB", "b, read while a is open");
  v.ExpectSame(ReadAll(moved), "AA", "the rest of a");
  v.Expect(moved.Close().ok() && b.file.Close().ok(), "both close");
}

// The folder is not empty, so the refusal has to come from the name and not from a bare folder.
void RefusesAMissingFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("other.txt", "x");
  ExpectRefusedForReading(folder, v, "missing.txt", DiskCause::kMissing, "a missing file");
}

// Opening a directory for reading can succeed on POSIX systems and fail only at the first read, so
// the refusal has to come from a look at the kind.
void RefusesADirectory(ContractFolder& folder, Verdict& v) {
  folder.PutDirectory("vxk_temp.txt");
  ExpectRefusedForReading(folder, v, "vxk_temp.txt", DiskCause::kNotAFile, "a directory");
}

// On POSIX a plain open of a FIFO for reading waits until a writer comes. The refusal has to
// arrive without that wait; otherwise the case hangs here.
void RefusesAFifo(ContractFolder& folder, Verdict& v) {
  // The fixture may have to put the pipe elsewhere, so the name it returns is opened and not the
  // one asked for. An empty name means that it made none.
  const std::string name = folder.PutFifo("vxk_temp.txt");
  if (!v.Expect(!name.empty(), "the folder makes a FIFO or pipe")) return;
  ExpectRefusedForReading(folder, v, name, DiskCause::kNotAFile, "a FIFO or pipe");
}

// Like the FIFO case, this goes by the returned name, since a device need not stand in the folder
// itself.
void RefusesADevice(ContractFolder& folder, Verdict& v) {
  const std::string name = folder.PutDevice("vxk_temp.txt");
  if (!v.Expect(!name.empty(), "the folder reaches a device")) return;
  ExpectRefusedForReading(folder, v, name, DiskCause::kNotAFile, "a device");
}

// Reading goes through a link to its target, in contrast to CreateNew, which stops at the link.
void FollowsALinkToARegularFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("real.txt", "pn 2\r\n");
  if (!Made(v, folder.PutLink("vxk_temp.txt", "real.txt"), "vxk_temp.txt", "link")) return;
  v.ExpectSame(ReadThroughFolder(folder.folder(), "vxk_temp.txt"), "pn 2\r\n",
               "the link target's bytes");
}

// The cause describes the far end of the link: a directory is not a file, and a target that does
// not exist is missing, although the link itself is there.
void RefusesALinkToADirectoryOrNothing(ContractFolder& folder, Verdict& v) {
  folder.PutDirectory("dir");
  if (!Made(v, folder.PutLink("to-dir", "dir"), "to-dir", "link")) return;
  if (!Made(v, folder.PutLink("dangling", "nothing-here"), "dangling", "link")) return;
  ExpectRefusedForReading(folder, v, "to-dir", DiskCause::kNotAFile, "a link to a directory");
  ExpectRefusedForReading(folder, v, "dangling", DiskCause::kMissing, "a dangling link");
}

// --- CreateNew and the File ---

void CreatesAnEmptyFile(ContractFolder& folder, Verdict& v) {
  Opened created = folder.folder().CreateNew("VXK_TEMP.$$$");
  if (!v.ExpectStatus(created.status, DiskCause::kNone, DiskOp::kCreate, "", "CreateNew")) return;
  v.ExpectSame(created.file.name(), "VXK_TEMP.$$$", "the File's name");
  // The empty text differs from what Look gives for an absent name, so this shows that the file
  // stands in the folder as soon as CreateNew returns.
  v.ExpectSame(folder.Look("VXK_TEMP.$$$"), "", "the new file, before any write");
  // Taken while the file is open, to be compared after Close below.
  const FileIdentity identity = created.file.Identity();
  v.Expect(identity != FileIdentity{}, "a new file has an identity");
  v.Expect(created.file.Write("h# 1\r\n", 6), "Write");
  v.ExpectStatus(created.file.Close(), DiskCause::kNone, DiskOp::kClose, "", "Close");
  // Callers depend on this: DeliverNeverReplaces removes the work file by the identity of a File
  // that the delivery has already closed.
  v.Expect(created.file.Identity() == identity, "the identity, kept after Close");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "h# 1\r\n"}}, "the folder after the write");
}

// A file and a directory give the same cause, since what counts is that the name is in use and not
// what uses it.
void CreateNewRefusesAFileOrADirectory(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.$$$", "an old result");
  folder.PutDirectory("VXK_TEMP.TXT");
  for (const char* name : {"VXK_TEMP.$$$", "VXK_TEMP.TXT"}) {
    Opened created = folder.folder().CreateNew(name);
    v.Expect(!created.file.is_open(), std::string("no open file over ") + name);
    v.ExpectStatus(created.status, DiskCause::kTaken, DiskOp::kCreate, name,
                   std::string("CreateNew over ") + name);
  }
  // The old content is checked too: a create that truncated the file before refusing would leave
  // it empty.
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "an old result"}, {"VXK_TEMP.TXT", kDirectory}},
                "the folder, unchanged");
}

// The counterpart to RefusesAFifo: for reading a FIFO is not a file, for creating it is simply a
// name already taken.
void CreateNewRefusesAFifo(ContractFolder& folder, Verdict& v) {
  if (!Made(v, folder.PutFifo("VXK_TEMP.$$$"), "VXK_TEMP.$$$", "FIFO")) return;
  v.ExpectStatus(folder.folder().CreateNew("VXK_TEMP.$$$").status, DiskCause::kTaken,
                 DiskOp::kCreate, "VXK_TEMP.$$$", "CreateNew over a FIFO");
  v.ExpectSame(folder.Look("VXK_TEMP.$$$"), "<special>", "the FIFO, left standing");
}

// One link reaches a file and the other nothing. A create that follows links would overwrite
// target.txt through the first and make elsewhere.txt through the second; the final listing would
// show either.
void CreateNewRefusesALinkOfAnyKind(ContractFolder& folder, Verdict& v) {
  folder.PutFile("target.txt", "keep");
  if (!Made(v, folder.PutLink("VXK_TEMP.$$$", "target.txt"), "VXK_TEMP.$$$", "link")) return;
  if (!Made(v, folder.PutLink("VXK_TEMP.TXT", "elsewhere.txt"), "VXK_TEMP.TXT", "link")) return;
  for (const char* name : {"VXK_TEMP.$$$", "VXK_TEMP.TXT"}) {
    // Written through to the close and not just created, so that a create that wrongly succeeds
    // leaves the new bytes where the listing finds them.
    v.ExpectStatus(WriteThroughFolder(folder.folder(), name, "new"), DiskCause::kTaken,
                   DiskOp::kCreate, name, std::string("CreateNew over the link ") + name);
  }
  ExpectEntries(v, folder,
                {{"VXK_TEMP.$$$", "<link to target.txt>"},
                 {"VXK_TEMP.TXT", "<link to elsewhere.txt>"},
                 {"target.txt", "keep"}},
                "both links and the target untouched, nothing made at the dangling link's target");
}

void CreateNewTakesTheNameAsTheFolderDoes(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.$$$", "old");
  // The same create is a collision in one folder and an ordinary new file in the other, so the
  // wanted result is chosen by the measured case rule.
  if (IgnoresCase(folder, "vxk_temp.$$$")) {
    // The failure names the name given, or the entry as the folder stores
    // it where the system tells (Windows).
    const DiskStatus created = folder.folder().CreateNew("VXK_TEMP.$$$").status;
    // Accepts two names in the failure: the stored spelling is compared with itself and passes,
    // while any other name is held against the one given.
    v.ExpectStatus(created, DiskCause::kTaken, DiskOp::kCreate,
                   created.name == "vxk_temp.$$$" ? created.name : "VXK_TEMP.$$$",
                   "CreateNew under another spelling");
    ExpectEntries(v, folder, {{"vxk_temp.$$$", "old"}}, "the folder, unchanged");
  } else {
    v.ExpectStatus(WriteThroughFolder(folder.folder(), "VXK_TEMP.$$$", "new"), DiskCause::kNone,
                   DiskOp::kCreate, "", "CreateNew of a new spelling");
    ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "new"}, {"vxk_temp.$$$", "old"}},
                  "two entries, one of each spelling");
  }
}

// Long enough to go through buffers several times, so that lost, doubled or reordered pieces would
// show.
void KeepsEveryByteOfALongFile(ContractFolder& folder, Verdict& v) {
  const std::string text = LongText();
  Opened created = folder.folder().CreateNew("long.txt");
  if (!v.Expect(created.status.ok(), "CreateNew")) return;
  bool written = true;
  // The pieces of 7919 bytes do not line up with common buffer sizes. A text of just over 100000
  // bytes takes 13 of them, the last one under 5000 bytes, which is why its length is cut with
  // min.
  for (size_t at = 0; at < text.size(); at += 7919) {  // odd pieces
    // written stands last in the condition so that Write still runs after an earlier piece has
    // failed.
    written =
        created.file.Write(text.data() + at, std::min<size_t>(7919, text.size() - at)) && written;
  }
  v.Expect(written, "every Write");
  v.Expect(created.file.Close().ok(), "Close");
  // Read once past the folder and once through it: a change made in writing and undone in reading
  // would pass the second check but not this one.
  v.ExpectSame(folder.Look("long.txt"), text, "the file as written");
  v.ExpectSame(ReadThroughFolder(folder.folder(), "long.txt"), text,
               "the file read back through the folder");
}

// A second Close has to be answered with an ordinary failure that still carries the file's name,
// so the File keeps its name after closing.
void ASecondCloseFails(ContractFolder& folder, Verdict& v) {
  folder.PutFile("in.txt", "x");
  Opened opened = folder.folder().OpenForReading("in.txt");
  if (!v.Expect(opened.status.ok(), "OpenForReading")) return;
  v.Expect(opened.file.Close().ok(), "the first Close");
  v.ExpectStatus(opened.file.Close(), DiskCause::kFailed, DiskOp::kClose, "in.txt",
                 "a second Close");
  char byte;
  // The answer is -1 and not 0, so that a closed file cannot be taken for one that has reached its
  // end; ReadAll tells the two apart in the same way.
  v.Expect(opened.file.Read(&byte, 1) == -1, "a closed file gives no more bytes");
}

// The contract leaves open which call reports the mistake, because a buffered write may be
// accepted at first and fail only when the file is closed.
void AFileOpenForReadingTakesNoWrites(ContractFolder& folder, Verdict& v) {
  folder.PutFile("in.txt", "abc");
  Opened opened = folder.folder().OpenForReading("in.txt");
  if (!v.Expect(opened.status.ok(), "OpenForReading")) return;
  const bool written = opened.file.Write("xyz", 3);
  const bool closed = opened.file.Close().ok();
  v.Expect(!(written && closed), "Write or Close reports that the file takes no writes");
  v.ExpectSame(folder.Look("in.txt"), "abc", "the file, unchanged");
}

// The write comes first, so there are bytes in the file that a wrongly permitted read could
// return.
void AFileCreatedForWritingGivesNoBytes(ContractFolder& folder, Verdict& v) {
  Opened created = Written(folder.folder(), "out.txt", "abc");
  if (!v.Expect(created.status.ok(), "CreateNew and Write")) return;
  char bytes[8];
  v.Expect(created.file.Read(bytes, sizeof bytes) == -1,
           "Read of a file created for writing fails");
  v.Expect(created.file.Close().ok(), "Close");
}

// Both files hold the same single byte, so an identity worked out from the content or the size
// would confuse them. All three stay open while they are compared.
void TheIdentityTellsFilesApart(ContractFolder& folder, Verdict& v) {
  folder.PutFile("a", "1");
  folder.PutFile("b", "1");
  Opened a = folder.folder().OpenForReading("a");
  Opened again = folder.folder().OpenForReading("a");
  Opened b = folder.folder().OpenForReading("b");
  if (!v.Expect(a.status.ok() && again.status.ok() && b.status.ok(), "three opens")) return;
  v.Expect(a.file.Identity() == again.file.Identity(), "one file opened twice: one identity");
  v.Expect(a.file.Identity() != b.file.Identity(), "two files with the same bytes: two identities");
}

void AnOpenFileKeepsWhatItOpened(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "the input");
  Opened opened = folder.folder().OpenForReading("vxk_temp.txt");
  if (!v.Expect(opened.status.ok(), "OpenForReading")) return;
  char first[4];
  // Moves the position past "the ", so that what is left to read is "input".
  v.Expect(opened.file.Read(first, 4) == 4, "the first bytes");
  // Where an open file cannot be removed (Windows), the promise holds trivially.
  if (!folder.folder().RemoveIfIs("vxk_temp.txt", opened.file.Identity()).ok()) return;
  // A File that went back to the name would now give bytes of the new file, "her file" from the
  // same position, and not the rest of the old one.
  folder.PutFile("vxk_temp.txt", "another file");
  v.ExpectSame(ReadAll(opened.file), "input", "the rest of the file opened, not of the new one");
}

// --- Rename ---

void RenameMovesAFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  // No operation or name is compared when ok is wanted; ExpectStatus uses them only for failures.
  v.ExpectStatus(folder.folder().Rename("vxk_temp.txt", "VXK_x2x2.$$"), DiskCause::kNone,
                 DiskOp::kRename, "", "Rename");
  ExpectEntries(v, folder, {{"VXK_x2x2.$$", "input"}}, "the file under its new name alone");
}

void RenameOfAMissingFileFails(ContractFolder& folder, Verdict& v) {
  folder.PutFile("other", "x");
  // The failure names the source here, because that is the name that is missing. When the target
  // is in the way, as in RenameNeverReplaces, the failure names the target.
  v.ExpectStatus(folder.folder().Rename("vxk_temp.txt", "VXK_x2x2.$$"), DiskCause::kMissing,
                 DiskOp::kRename, "vxk_temp.txt", "Rename of a missing file");
  ExpectEntries(v, folder, {{"other", "x"}}, "the folder, unchanged");
}

// The POSIX rename call silently replaces an existing file, so a folder built on it has to prevent
// that itself. Both a file and a directory are tried as the obstacle.
void RenameNeverReplaces(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutFile("VXK_x2x2.$$", "left by an interrupted run");
  folder.PutDirectory("VXK_x2x2.$$$");
  for (const char* to : {"VXK_x2x2.$$", "VXK_x2x2.$$$"}) {
    v.ExpectStatus(folder.folder().Rename("vxk_temp.txt", to), DiskCause::kTaken, DiskOp::kRename,
                   to, std::string("Rename onto ") + to);
  }
  ExpectEntries(v, folder,
                {{"VXK_x2x2.$$", "left by an interrupted run"},
                 {"VXK_x2x2.$$$", kDirectory},
                 {"vxk_temp.txt", "input"}},
                "the folder, unchanged");
}

// Where the folder ignores case, the new spelling already answers, but it is the file itself that
// does. Such a rename must not be refused as taken, and the listing has to show the new spelling.
void RenameChangesTheLetterCaseAlone(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  v.ExpectStatus(folder.folder().Rename("vxk_temp.txt", "VXK_TEMP.TXT"), DiskCause::kNone,
                 DiskOp::kRename, "", "Rename to the upper-case spelling");
  ExpectEntries(v, folder, {{"VXK_TEMP.TXT", "input"}}, "the file under the new spelling alone");
  v.ExpectStatus(folder.folder().Rename("VXK_TEMP.TXT", "vxk_temp.txt"), DiskCause::kNone,
                 DiskOp::kRename, "", "Rename back to the host's spelling");
  ExpectEntries(v, folder, {{"vxk_temp.txt", "input"}}, "the file under the host's spelling");
}

// The counterpart to RenameChangesTheLetterCaseAlone: here the other spelling is a file of its
// own, so the rename would destroy it and has to be refused.
void RenameNeverReplacesACaseVariant(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutFile("VXK_TEMP.TXT", "an old file");
  v.ExpectStatus(folder.folder().Rename("vxk_temp.txt", "VXK_TEMP.TXT"), DiskCause::kTaken,
                 DiskOp::kRename, "VXK_TEMP.TXT", "Rename onto a variant of another letter case");
  ExpectEntries(v, folder, {{"VXK_TEMP.TXT", "an old file"}, {"vxk_temp.txt", "input"}},
                "the folder, unchanged");
}

void RenameRefusesAnotherEntryAnsweringToTheName(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutFile("w", "result");
  // Measured before the rename, because afterwards an entry VXK_TEMP.TXT may stand there in its
  // own right and the question would always be answered with yes.
  const bool ignores = IgnoresCase(folder, "vxk_temp.txt");
  const DiskStatus renamed = folder.folder().Rename("w", "VXK_TEMP.TXT");
  // Unlike a mere change of case, the entry that answers to the target is not the one being moved,
  // so the target counts as taken although no entry is spelled that way.
  if (ignores) {
    v.ExpectStatus(renamed, DiskCause::kTaken, DiskOp::kRename, "VXK_TEMP.TXT",
                   "Rename onto another entry's spelling where the folder ignores case");
    ExpectEntries(v, folder, {{"vxk_temp.txt", "input"}, {"w", "result"}}, "the folder, unchanged");
  } else {
    v.ExpectStatus(renamed, DiskCause::kNone, DiskOp::kRename, "",
                   "Rename to a free spelling where the folder tells case apart");
    ExpectEntries(v, folder, {{"VXK_TEMP.TXT", "result"}, {"vxk_temp.txt", "input"}},
                  "two entries, one of each spelling");
  }
}

// Rename moves a link itself, or refuses it where the system would reach
// through it.
void RenameMovesALinkItself(ContractFolder& folder, Verdict& v) {
  folder.PutFile("real.txt", "keep");
  if (!Made(v, folder.PutLink("vxk_temp.txt", "real.txt"), "vxk_temp.txt", "link")) return;
  const DiskStatus renamed = folder.folder().Rename("vxk_temp.txt", "VXK_x2x2.$$");
  // Refusing is allowed with this one cause and with the folder unchanged. Any other failure goes
  // on to the check for ok below and is reported there.
  if (renamed.cause == DiskCause::kNotAFile) {
    ExpectEntries(v, folder, {{"real.txt", "keep"}, {"vxk_temp.txt", "<link to real.txt>"}},
                  "the folder, unchanged");
    return;
  }
  v.ExpectStatus(renamed, DiskCause::kNone, DiskOp::kRename, "", "Rename of a link");
  ExpectEntries(v, folder, {{"VXK_x2x2.$$", "<link to real.txt>"}, {"real.txt", "keep"}},
                "the link under its new name, its target untouched");
}

// --- State, Rewind ---

void TheStateTellsAChangeWhileTheFileIsOpen(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  Opened opened = folder.folder().OpenForReading("vxk_temp.txt");
  if (!v.Expect(opened.status.ok(), "OpenForReading")) return;
  const Observed first = opened.file.State();
  v.ExpectStatus(first.status, DiskCause::kNone, DiskOp::kState, "", "State of an open file");
  v.Expect(first.state.identity == opened.file.Identity(), "the state's identity is the file's");
  // Five bytes for "input".
  v.Expect(first.state.size == 5, "the state's size: " + std::to_string(first.state.size));
  v.ExpectSame(ReadAll(opened.file), "input", "the file read to its end");
  // Anything that reading alone alters, such as a time of last access, therefore has no place in
  // the state.
  v.Expect(opened.file.State().state == first.state, "reading changes no state");
  folder.AppendTo("vxk_temp.txt", " and more");
  const Observed grown = opened.file.State();
  // The open file has to notice what was appended by way of the name: " and more" adds 9 bytes to
  // the 5, which makes 14.
  v.Expect(grown.state != first.state && grown.state.size == 14,
           "the state after the host appended: size " + std::to_string(grown.state.size));
  v.Expect(grown.state.identity == first.state.identity, "the same file, grown");
  // The size stays at 14 this time, so another part of the state has to give the change away.
  folder.ChangeLater("vxk_temp.txt");
  const Observed later = opened.file.State();
  v.Expect(later.state != grown.state && later.state.size == grown.state.size,
           "the state after the host wrote the file again, its size the same");
}

void RewindReadsTheSameFileAgain(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", LongText());
  Opened opened = folder.folder().OpenForReading("vxk_temp.txt");
  if (!v.Expect(opened.status.ok(), "OpenForReading")) return;
  // Reading up to the end matters: Rewind has to work from the state in which the file has already
  // reported its end.
  v.ExpectSame(ReadAll(opened.file), LongText(), "the first reading");
  v.ExpectStatus(opened.file.Rewind(), DiskCause::kNone, DiskOp::kRead, "", "Rewind");
  v.ExpectSame(ReadAll(opened.file), LongText(), "the second reading, from the first byte");
  Opened work = Written(folder.folder(), "VXK_TEMP.$$$", "result");
  if (!v.Expect(work.status.ok(), "the work file written")) return;
  // Asked before Close: the 6 bytes of "result" have to be counted even if some of them are still
  // waiting in a buffer.
  v.Expect(work.file.State().state.size == 6, "a written file's state counts what it was given");
  (void)opened.file.Close();  // a reading file's close changes nothing
  // A failed Rewind is reported as a read failure with the file's name, in line with the success
  // check above.
  v.ExpectStatus(opened.file.Rewind(), DiskCause::kFailed, DiskOp::kRead, "vxk_temp.txt",
                 "Rewind of a closed file");
}

// --- RemoveIfIs ---

void RemoveIfIsRemovesTheFileGiven(ContractFolder& folder, Verdict& v) {
  // The name has to be free at once after the removal, so a new file is made under it straight
  // away.
  folder.PutFile("VXK_TEMP.$$$", "an old result");
  const FileIdentity old = IdentityThroughFolder(folder.folder(), "VXK_TEMP.$$$");
  v.ExpectStatus(folder.folder().RemoveIfIs("VXK_TEMP.$$$", old), DiskCause::kNone, DiskOp::kRemove,
                 "", "RemoveIfIs of the file itself");
  v.ExpectStatus(WriteThroughFolder(folder.folder(), "VXK_TEMP.$$$", "new"), DiskCause::kNone,
                 DiskOp::kCreate, "", "CreateNew under the name just freed");
  // A name with nothing under it gives kMissing, which is kept apart from kChanged, the answer
  // when something else stands there.
  v.ExpectStatus(folder.folder().RemoveIfIs("missing", old), DiskCause::kMissing, DiskOp::kRemove,
                 "missing", "RemoveIfIs of a missing name");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "new"}}, "the new file alone");
}

// Another file, a directory or a FIFO under the name stays, whatever
// identity the removal is given.
void RemoveIfIsRefusesAnotherEntry(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutFile("VXK_TEMP.$$$", "another file");
  folder.PutDirectory("VXK_x2x2.$$$");
  // A real identity, but of a file under a different name: the removal has to compare it with the
  // entry it is about to remove and not merely check that it is valid.
  const FileIdentity input = IdentityThroughFolder(folder.folder(), "vxk_temp.txt");
  std::map<std::string, std::string> want = {
      {"VXK_TEMP.$$$", "another file"}, {"VXK_x2x2.$$$", kDirectory}, {"vxk_temp.txt", "input"}};
  std::vector<std::string> names = {"VXK_TEMP.$$$", "VXK_x2x2.$$$"};
  // Where no FIFO can be made the case goes on with the file and the directory; the short circuit
  // keeps Made from recording a broken promise there.
  if (folder.Holds(kFifoEntries) && Made(v, folder.PutFifo("VXK_x2x2.$$"), "VXK_x2x2.$$", "FIFO")) {
    names.push_back("VXK_x2x2.$$");
    // The expected text is taken from the fixture before the removals are tried, so this case need
    // not know how a FIFO is shown.
    want["VXK_x2x2.$$"] = folder.Look("VXK_x2x2.$$");
  }
  for (const std::string& name : names) {
    // The zero identity is tried as well. It stands for a file that could not be opened, and it
    // must not match an entry that has no identity to offer.
    for (const FileIdentity& identity : {input, FileIdentity{}}) {
      v.ExpectStatus(folder.folder().RemoveIfIs(name, identity), DiskCause::kChanged,
                     DiskOp::kRemove, name, "RemoveIfIs of " + name + ", another entry");
    }
  }
  ExpectEntries(v, folder, want, "the folder, unchanged");
}

// A link that reaches the file goes itself, its target stays; a link that
// reaches another file, a directory or nothing stays.
void RemoveIfIsRemovesALinkNotItsTarget(ContractFolder& folder, Verdict& v) {
  folder.PutFile("target.txt", "keep");
  folder.PutFile("other.txt", "other");
  folder.PutDirectory("dir");
  // Four links, one for each kind of target: the file whose identity is given, another file, a
  // directory and nothing.
  for (const auto& [name, target] :
       std::map<std::string, std::string>{{"VXK_TEMP.$$$", "target.txt"},
                                          {"VXK_TEMP.TXT", "other.txt"},
                                          {"VXK_x2x2.$$", "dir"},
                                          {"VXK_x2x2.$$$", "nothing.txt"}}) {
    if (!Made(v, folder.PutLink(name, target), name, "link")) return;
  }
  const FileIdentity kept = IdentityThroughFolder(folder.folder(), "target.txt");
  // The link to nothing also gives kChanged and not kMissing, because an entry does stand under
  // the name even though it leads nowhere.
  for (const char* name : {"VXK_TEMP.TXT", "VXK_x2x2.$$", "VXK_x2x2.$$$"}) {
    v.ExpectStatus(folder.folder().RemoveIfIs(name, kept), DiskCause::kChanged, DiskOp::kRemove,
                   name, std::string("RemoveIfIs of the link ") + name + " elsewhere");
  }
  // The identity is that of the target, but what goes is the entry under the name. The listing
  // below still has to show target.txt with its content.
  v.ExpectStatus(folder.folder().RemoveIfIs("VXK_TEMP.$$$", kept), DiskCause::kNone,
                 DiskOp::kRemove, "", "RemoveIfIs of a link to the file");
  ExpectEntries(v, folder,
                {{"VXK_TEMP.TXT", "<link to other.txt>"},
                 {"VXK_x2x2.$$", "<link to dir>"},
                 {"VXK_x2x2.$$$", "<link to nothing.txt>"},
                 {"dir", kDirectory},
                 {"other.txt", "other"},
                 {"target.txt", "keep"}},
                "the one link gone, every target and the other links untouched");
}

// --- Deliver ---

// The work file written under `work_name` and left open, as a run leaves it.
File WorkFile(ContractFolder& folder, Verdict& v, const std::string& work_name,
              const std::string& bytes) {
  // A failed step is recorded here, but the File comes back all the same. Callers check is_open()
  // and return, so that one failure does not bring on a row of others.
  Opened work = Written(folder.folder(), work_name, bytes);
  v.ExpectStatus(work.status, DiskCause::kNone, DiskOp::kCreate, "", "the work file written");
  // The move has to be written out: work.file is a member of a local variable, and a return
  // statement does not move that by itself.
  return std::move(work.file);
}

void DeliverMovesTheWorkFileToAFreeName(ContractFolder& folder, Verdict& v) {
  // The file is handed over still open and without a flush, so Deliver has to bring out any
  // buffered bytes before the result counts as delivered.
  File work = WorkFile(folder, v, "VXK_TEMP.$$$", LongText());
  if (!work.is_open()) return;
  // Taken before the delivery, to tell afterwards whether the same file stands under the target.
  const FileIdentity identity = work.Identity();
  v.ExpectStatus(folder.folder().Deliver(work, "vxk_temp.txt"), DiskCause::kNone, DiskOp::kDeliver,
                 "", "Deliver to a free name");
  v.Expect(!work.is_open(), "the work file closed by the delivery");
  v.ExpectSame(work.name(), "vxk_temp.txt", "the file named as it is now");
  // A folder that holds kNumbersNames is excused from this check, as an identity there need not
  // stay the same when the name changes.
  v.Expect(folder.Holds(kNumbersNames) ||
               IdentityThroughFolder(folder.folder(), "vxk_temp.txt") == identity,
           "the file itself moved, not a copy");
  ExpectEntries(v, folder, {{"vxk_temp.txt", LongText()}},
                "every byte under the target, nothing under the work name");
}

// Whatever stands under the target stays, and so does the result, under its
// own name: a file, a directory, a link (and, where the folder ignores
// letter case, another spelling of the target).
void DeliverNeverReplaces(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "input");
  folder.PutDirectory("VXK_x2x2.$$");
  // One expected listing serves all rounds: the work file is made anew under the same name each
  // time, and a refused delivery changes nothing.
  std::map<std::string, std::string> want = {
      {"VXK_TEMP.TXT", "input"}, {"VXK_x2x2.$$", kDirectory}, {"VXK_TEMP.$$$", "result"}};
  std::vector<std::string> targets = {"VXK_TEMP.TXT", "VXK_x2x2.$$"};
  if (folder.Holds(kLinks)) {
    folder.PutFile("foreign.txt", "keep");
    if (!Made(v, folder.PutLink("VXK_x2x2.$$$", "foreign.txt"), "VXK_x2x2.$$$", "link")) return;
    targets.push_back("VXK_x2x2.$$$");
    want["VXK_x2x2.$$$"] = "<link to foreign.txt>";
    want["foreign.txt"] = "keep";
  }
  // Added only where the folder ignores case; elsewhere this spelling is a free name, and the
  // delivery to it would rightly succeed.
  if (IgnoresCase(folder, "VXK_TEMP.TXT")) targets.push_back("vxk_temp.txt");
  for (const std::string& target : targets) {
    File work = WorkFile(folder, v, "VXK_TEMP.$$$", "result");
    if (!work.is_open()) return;
    v.ExpectStatus(folder.folder().Deliver(work, target), DiskCause::kTaken, DiskOp::kDeliver,
                   target, "Deliver onto " + target);
    // Deliver closes the file on failure as well, so a caller cannot go on writing after a
    // refusal; it can still remove the result by name and identity, as done below.
    v.Expect(!work.is_open(), "the work file closed all the same");
    ExpectEntries(v, folder, want, "nothing moved, onto " + target);
    // Clears the work name for the next round, where CreateNew would otherwise find it taken. The
    // identity comes from the File after its closing. If the removal fails, further rounds make no
    // sense.
    if (!v.ExpectStatus(folder.folder().RemoveIfIs("VXK_TEMP.$$$", work.Identity()),
                        DiskCause::kNone, DiskOp::kRemove, "", "the result removed for the next"))
      return;
  }
}

// Another program moved the run's work file away and put its own entry in
// its place. The foreign entry never reaches the target, and stays: a folder
// that links the open file itself delivers the run's own file from wherever
// it stands (Linux); one that moves it by name refuses (kChanged), and
// nothing moves.
void ExpectOwnFileOrNothingDelivered(ContractFolder& folder, Verdict& v, File& work,
                                     const std::string& foreign) {
  const DiskStatus delivered = folder.folder().Deliver(work, "vxk_temp.txt");
  v.Expect(!work.is_open(), "the work file closed all the same");
  // In this outcome the result stands under two names: linking gives the open file the target
  // name, while moved-away keeps its own. The work name is left alone, as it now belongs to the
  // foreign entry.
  if (delivered.ok()) {
    ExpectEntries(v, folder,
                  {{"VXK_TEMP.$$$", foreign}, {"moved-away", "result"}, {"vxk_temp.txt", "result"}},
                  "the run's own file under the target, the foreign entry untouched");
    return;
  }
  // The failure names the work file and not the target: the target was free, and the trouble lies
  // with the entry that took the work file's place.
  v.ExpectStatus(delivered, DiskCause::kChanged, DiskOp::kDeliver, "VXK_TEMP.$$$",
                 "Deliver of a file moved away, another entry under its name");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", foreign}, {"moved-away", "result"}},
                "the foreign entry and the result untouched, nothing under the target");
}

void DeliverNeverTakesAnotherFileUnderTheWorkName(ContractFolder& folder, Verdict& v) {
  File work = WorkFile(folder, v, "VXK_TEMP.$$$", "result");
  if (!work.is_open()) return;
  // Where an open file cannot be renamed (Windows), no one can put another there.
  if (!folder.folder().Rename("VXK_TEMP.$$$", "moved-away").ok()) return;
  // The foreign file has content of its own, so the listing tells which of the two files arrived
  // under the target.
  folder.PutFile("VXK_TEMP.$$$", "foreign");
  ExpectOwnFileOrNothingDelivered(folder, v, work, "foreign");
}

// The harder variant: the link leads to the run's own file, so a check of identity that follows
// links finds the right file, yet moving by name would put the link under the target.
void DeliverNeverTakesALinkUnderTheWorkName(ContractFolder& folder, Verdict& v) {
  File work = WorkFile(folder, v, "VXK_TEMP.$$$", "result");
  if (!work.is_open()) return;
  // Here a refused rename counts as a broken promise, whereas the case before quietly ends, since
  // there an open file that cannot be renamed is allowed for.
  if (!v.ExpectStatus(folder.folder().Rename("VXK_TEMP.$$$", "moved-away"), DiskCause::kNone,
                      DiskOp::kRename, "", "the work file moved away"))
    return;
  if (!Made(v, folder.PutLink("VXK_TEMP.$$$", "moved-away"), "VXK_TEMP.$$$", "link")) return;
  ExpectOwnFileOrNothingDelivered(folder, v, work, "<link to moved-away>");
}

// The work file's one name removed and another file put there: no name
// reaches the run's file any more, and every folder refuses.
void DeliverRefusesAWorkFileRemovedSince(ContractFolder& folder, Verdict& v) {
  // Unlike the two cases above, there is only one permitted outcome: the result has no name left
  // from which it could be linked, and the entry under the work name is not the run's.
  File work = WorkFile(folder, v, "VXK_TEMP.$$$", "result");
  if (!work.is_open()) return;
  if (!folder.folder().RemoveIfIs("VXK_TEMP.$$$", work.Identity()).ok()) return;  // Windows
  folder.PutFile("VXK_TEMP.$$$", "foreign");
  v.ExpectStatus(folder.folder().Deliver(work, "vxk_temp.txt"), DiskCause::kChanged,
                 DiskOp::kDeliver, "VXK_TEMP.$$$", "Deliver of a file whose name was removed");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "foreign"}}, "the foreign file alone");
}

// --- Lock, Path ---

void TheLockLeavesNoFileBehind(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "x");
  Folder& disk = folder.folder();
  v.ExpectStatus(disk.Lock(), DiskCause::kNone, DiskOp::kLock, "", "Lock of a free folder");
  // The look is taken while the lock is held: a lock kept as a file under one of the names of the
  // exchange would show up as a second entry.
  const FolderLook look =
      disk.LookUp({"vxk_temp.txt", "VXK_x2x2.$$", "VXK_x2x2.$$$", "VXK_TEMP.$$$"});
  v.Expect(look.entries.size() == 1 && look.entries[0].name == "vxk_temp.txt",
           "the look of the exchange's names, while locked, finds the host's file alone");
  disk.Unlock();
  // Locking once more shows that Unlock really let go. The listing at the end then covers names
  // that the look did not ask about.
  v.ExpectStatus(disk.Lock(), DiskCause::kNone, DiskOp::kLock, "", "Lock again after Unlock");
  disk.Unlock();
  ExpectEntries(v, folder, {{"vxk_temp.txt", "x"}}, "the folder, unchanged");
}

void TheLockKeepsAnotherRunOut(ContractFolder& folder, Verdict& v) {
  // If the fixture cannot hold the lock, the check below would find the folder free and blame the
  // wrong side.
  if (!v.Expect(folder.HoldLockAsAnotherRun(), "the fixture holds the lock as another run")) return;
  // The failure carries the path of the folder as its name, because the lock concerns the folder
  // as a whole and not one entry.
  v.ExpectStatus(folder.folder().Lock(), DiskCause::kLockedByRun, DiskOp::kLock,
                 folder.ExpectedPath(), "Lock while another run holds it");
}

void PathNamesTheFolder(ContractFolder& folder, Verdict& v) {
  v.ExpectSame(folder.folder().Path(), folder.ExpectedPath(), "Path");
}

}  // namespace

std::string ContractFolder::Look(const std::string& name) {
  // An empty file gives an empty text and a missing entry kAbsent, a difference that
  // CreatesAnEmptyFile relies on.
  const auto entries = Entries();
  const auto it = entries.find(name);
  return it == entries.end() ? kAbsent : it->second;
}

// Records the promise and carries on; nothing is thrown. The result is handed back so that a case
// can stop when later steps depend on this one. The promise text is built by the caller in either
// case, so building it must not depend on the check having passed.
bool Verdict::Expect(bool kept, const std::string& promise) {
  if (!kept) broken_.push_back(promise);
  return kept;
}

// Long texts appear in the message by their size alone, so the position of the first difference is
// what helps to find the fault.
bool Verdict::ExpectSame(const std::string& got, const std::string& want, const std::string& what) {
  if (got == want) return true;
  // "abc" against "abd" gives 2. If one text is the beginning of the other, the result is the
  // length of the shorter one: "ab" against "abc" gives 2 as well.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return Expect(false, what + ": got " + Shown(got) + ", want " + Shown(want) +
                           " (first difference at byte " + std::to_string(at) + ")");
}

// Compares the described texts, so for a failure the operation, the cause and the name all have to
// agree. With kNone wanted, the operation and the name are ignored and any ok status passes.
bool Verdict::ExpectStatus(const DiskStatus& status, DiskCause want, DiskOp op,
                           const std::string& name, const std::string& what) {
  const DiskStatus wanted =
      want == DiskCause::kNone ? DiskStatus::Ok() : DiskStatus::Failure(op, want, name);
  return Expect(Described(status) == Described(wanted),
                what + ": got " + Described(status) + ", want " + Described(wanted));
}

// Gives texts such as "remove changed on VXK_TEMP.$$$". ExpectStatus compares exactly these, so a
// part left out here would no longer be checked.
std::string Described(const DiskStatus& status) {
  if (status.ok()) return "ok";
  return std::string(OpName(status.op)) + " " + CauseName(status.cause) + " on " + status.name;
}

// A case runs only if it is listed here. The number beside the name says what the fixture must be
// able to stage, and 0 means nothing special; cases that merely do more where links or FIFOs exist
// ask Holds themselves and stay at 0.
std::vector<ContractCase> DiskContract() {
  return {
      {"LookUpFindsTheAskedNamesUnderAnySpelling", 0, LookUpFindsTheAskedNamesUnderAnySpelling},
      {"LookUpFindsEveryCaseVariant", kCaseVariants, LookUpFindsEveryCaseVariant},
      {"ProbeSeesTheSpellingsGiven", 0, ProbeSeesTheSpellingsGiven},
      {"LookUpTellsTheKindSeenThroughALink", 0, LookUpTellsTheKindSeenThroughALink},
      {"LookUpMarksReadOnlyFiles", 0, LookUpMarksReadOnlyFiles},
      {"LookUpTellsTheCaseRule", 0, LookUpTellsTheCaseRule},
      {"TheLooksGiveTheIdentityEachNameReaches", 0, TheLooksGiveTheIdentityEachNameReaches},
      {"OpenForReadingReadsARegularFile", 0, ReadsARegularFile},
      {"OpenForReadingTakesTheNameAsTheFolderDoes", 0, OpenForReadingTakesTheNameAsTheFolderDoes},
      {"OpenForReadingTwoFilesAtOnce", 0, ReadsTwoFilesAtOnce},
      {"OpenForReadingRefusesAMissingFile", 0, RefusesAMissingFile},
      {"OpenForReadingRefusesADirectory", 0, RefusesADirectory},
      {"OpenForReadingRefusesAFifo", 0, RefusesAFifo},
      {"OpenForReadingRefusesADevice", 0, RefusesADevice},
      {"OpenForReadingFollowsALinkToAFile", kLinks, FollowsALinkToARegularFile},
      {"OpenForReadingRefusesALinkToADirectoryOrNothing", kLinks,
       RefusesALinkToADirectoryOrNothing},
      {"CreateNewMakesAnEmptyFile", 0, CreatesAnEmptyFile},
      {"CreateNewRefusesAFileOrADirectory", 0, CreateNewRefusesAFileOrADirectory},
      {"CreateNewRefusesAFifo", kFifoEntries, CreateNewRefusesAFifo},
      {"CreateNewRefusesALinkOfAnyKind", kLinks, CreateNewRefusesALinkOfAnyKind},
      {"CreateNewTakesTheNameAsTheFolderDoes", 0, CreateNewTakesTheNameAsTheFolderDoes},
      {"WriteKeepsEveryByteOfALongFile", 0, KeepsEveryByteOfALongFile},
      {"ASecondCloseFails", 0, ASecondCloseFails},
      {"AFileOpenForReadingTakesNoWrites", 0, AFileOpenForReadingTakesNoWrites},
      {"AFileCreatedForWritingGivesNoBytes", 0, AFileCreatedForWritingGivesNoBytes},
      {"TheIdentityTellsFilesApart", 0, TheIdentityTellsFilesApart},
      {"AnOpenFileKeepsWhatItOpened", 0, AnOpenFileKeepsWhatItOpened},
      {"RenameMovesAFile", 0, RenameMovesAFile},
      {"RenameOfAMissingFileFails", 0, RenameOfAMissingFileFails},
      {"RenameNeverReplaces", 0, RenameNeverReplaces},
      {"RenameChangesTheLetterCaseAlone", 0, RenameChangesTheLetterCaseAlone},
      {"RenameNeverReplacesACaseVariant", kCaseVariants, RenameNeverReplacesACaseVariant},
      {"RenameRefusesAnotherEntryAnsweringToTheName", 0,
       RenameRefusesAnotherEntryAnsweringToTheName},
      {"RenameMovesALinkItself", kLinks, RenameMovesALinkItself},
      {"TheStateTellsAChangeWhileTheFileIsOpen", 0, TheStateTellsAChangeWhileTheFileIsOpen},
      {"RewindReadsTheSameFileAgain", 0, RewindReadsTheSameFileAgain},
      {"RemoveIfIsRemovesTheFileGiven", 0, RemoveIfIsRemovesTheFileGiven},
      {"RemoveIfIsRefusesAnotherEntry", 0, RemoveIfIsRefusesAnotherEntry},
      {"RemoveIfIsRemovesALinkNotItsTarget", kLinks, RemoveIfIsRemovesALinkNotItsTarget},
      {"DeliverMovesTheWorkFileToAFreeName", 0, DeliverMovesTheWorkFileToAFreeName},
      {"DeliverNeverReplaces", 0, DeliverNeverReplaces},
      {"DeliverNeverTakesAnotherFileUnderTheWorkName", 0,
       DeliverNeverTakesAnotherFileUnderTheWorkName},
      {"DeliverNeverTakesALinkUnderTheWorkName", kLinks, DeliverNeverTakesALinkUnderTheWorkName},
      {"DeliverRefusesAWorkFileRemovedSince", 0, DeliverRefusesAWorkFileRemovedSince},
      {"TheLockLeavesNoFileBehind", 0, TheLockLeavesNoFileBehind},
      {"TheLockKeepsAnotherRunOut", 0, TheLockKeepsAnotherRunOut},
      {"PathNamesTheFolder", 0, PathNamesTheFolder},
  };
}

std::vector<ContractCase> DiskContractFor(unsigned holds) {
  std::vector<ContractCase> cases;
  for (const ContractCase& c : DiskContract()) {
    // Keeps a case only if all the bits it needs are held. With holds 01, needs 11 leaves 01 and
    // drops the case, while needs 01 or 0 keeps it.
    if ((c.needs & holds) == c.needs) cases.push_back(c);
  }
  return cases;
}

}  // namespace sb

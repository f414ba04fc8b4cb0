/*
 * Checks what a Disk promises, as a table of cases that can be run against different kinds of
 * folder. A case is a function that gets a ContractFolder and a Verdict: it sets the folder up,
 * acts through folder.disk(), then compares the answers and what now stands in the folder with
 * what was promised. Broken promises are collected in the Verdict instead of ending the run, and a
 * case returns early where its later steps would have nothing to work on. Cases count on an empty
 * folder at the start, since many compare its complete list of entries. DiskContractFor picks the
 * cases that a folder with given abilities can run.
 */
#include "tests/disk_contract.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "format/ascii.h"

namespace sb {
namespace {

// These markers travel in the same strings as file contents, so that one comparison covers bytes
// and kind of entry alike. No test file may therefore hold one of these texts as its contents.
constexpr char kAbsent[] = "<absent>";
constexpr char kDirectory[] = "<directory>";
constexpr char kSpecial[] = "<special>";

// A text for a message: short ones in quotes, long ones by their size only.
std::string Shown(const std::string& text) {
  // The limit is inclusive: 60 bytes still appear in quotes, 61 appear as "61 bytes".
  if (text.size() > 60) return std::to_string(text.size()) + " bytes";
  return '"' + text + '"';
}

// Everything a file yields up to its end, or "<read error>". Bounded, so that
// a disk that never reports the end fails the case instead of hanging it.
std::string ReadAll(Disk& disk, FileId f) {
  // A read may give fewer bytes than asked for; the loop just appends what came. With full blocks
  // the bound is 4096 * 4096 bytes, 16 MiB, far above the roughly 100000 bytes of LongText, which
  // takes 25 full-sized reads and one more that returns 0.
  std::string bytes;
  char block[4096];
  for (int reads = 0; reads < 4096; ++reads) {
    const long got = disk.Read(f, block, sizeof block);
    // Bytes read before the error are dropped, so a file that breaks off halfway cannot pass for a
    // shorter one.
    if (got < 0) return "<read error>";
    if (got == 0) return bytes;
    bytes.append(block, static_cast<size_t>(got));
  }
  return "<no end>";
}

// Opens `name`, reads it whole and closes it; kAbsent when it cannot be opened.
std::string ReadThroughDisk(Disk& disk, const std::string& name) {
  const FileId f = disk.OpenForReading(name.c_str());
  if (f == kNoFile) return kAbsent;
  std::string bytes = ReadAll(disk, f);
  // The mark is added to the bytes, so a failed Close breaks the caller's comparison of contents
  // and needs no check of its own.
  if (!disk.Close(f)) bytes += "<close failed>";
  return bytes;
}

// Creates `name` through the disk with `bytes` in it; false at any failure.
bool WriteThroughDisk(Disk& disk, const std::string& name, const std::string& bytes) {
  const FileId f = disk.CreateNew(name.c_str());
  if (f == kNoFile) return false;
  const bool written = disk.Write(f, bytes.data(), bytes.size());
  // Close comes first in the condition because && would skip it after a failed Write and leave the
  // file open.
  return disk.Close(f) && written;
}

// The entries of the folder whose names match `name` without regard to case.
std::map<std::string, std::string> Variants(ContractFolder& folder, const std::string& name) {
  // The map is keyed by the stored spelling, so "A.TXT" and "a.txt" side by side give two entries.
  // Cases use its size to prove that a name was not doubled.
  std::map<std::string, std::string> found;
  for (const auto& [stored, what] : folder.Entries()) {
    if (SameNameIgnoringCase(stored, name)) found[stored] = what;
  }
  return found;
}

// The map's sorted order makes the text independent of the order in which entries were made: b
// holding "x" and a holding "y" give {a="y", b="x"}. An empty folder gives {}.
std::string Listed(const std::map<std::string, std::string>& entries) {
  std::string text;
  for (const auto& [name, what] : entries)
    text += (text.empty() ? "" : ", ") + name + "=" + Shown(what);
  return "{" + text + "}";
}

// Compares the whole folder, so a leftover, a stray extra file or a missing entry fails as surely
// as wrong bytes. The comparison is between the shown forms, in which contents above 60 bytes
// appear by size; cases with long files compare the bytes through ExpectSame instead.
bool ExpectEntries(Verdict& v, ContractFolder& folder,
                   const std::map<std::string, std::string>& want, const std::string& what) {
  return v.ExpectSame(Listed(folder.Entries()), Listed(want), what);
}

// Expects the folder to have made an entry under `name` itself.
bool Made(Verdict& v, const std::string& reached, const std::string& name, const char* kind) {
  // `reached` is what a Put call returned as the name of its entry. A folder that gives back
  // another name breaks the case here, and callers return, as the steps after it would test
  // something other than the intended entry.
  return v.Expect(reached == name, std::string("the folder makes a ") + kind + " under " + name);
}

// The bytes of a file longer than the disks' write buffer, in no simple pattern.
std::string LongText() {
  std::string text;
  // The unsigned product wraps at 2^32, which is well defined, so each call builds the same text.
  // With 32-bit unsigned the first lines are 0, 2654435761 and 1013904226 (5308871522 -
  // 4294967296). Lines have uneven lengths of at most 12 bytes, so the text ends between 100000
  // and 100011 bytes.
  for (unsigned i = 0; text.size() < 100000; ++i) text += std::to_string(i * 2654435761u) + "\r\n";
  return text;
}

// Checks that OpenForReading refuses what stands under `name`, and returns.
void ExpectRefusedForReading(ContractFolder& folder, Verdict& v, const std::string& name,
                             const char* what) {
  const FileId f = folder.disk().OpenForReading(name.c_str());
  // A file that was opened against the promise is closed again, so that it does not stay open for
  // the rest of the run.
  if (!v.Expect(f == kNoFile, std::string("OpenForReading refuses ") + what))
    folder.disk().Close(f);
}

// --- OpenForReading ---

void ReadsARegularFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("in.txt", "hn 0 0 30 20\r\n");
  v.ExpectSame(ReadThroughDisk(folder.disk(), "in.txt"), "hn 0 0 30 20\r\n", "the file's bytes");
}

// This case asks nothing special of the folder, so it also runs where the file system tells letter
// case apart. There the disk itself has to match the name against the stored entries.
void ReadsAFileUnderAnotherSpelling(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "lc 1\r\n");
  v.ExpectSame(ReadThroughDisk(folder.disk(), "vxk_temp.txt"), "lc 1\r\n",
               "the bytes of VXK_TEMP.TXT");
}

void ReadsTwoFilesAtOnce(ContractFolder& folder, Verdict& v) {
  folder.PutFile("a", "AAAA");
  folder.PutFile("b", "BB");
  Disk& disk = folder.disk();
  const FileId a = disk.OpenForReading("a");
  const FileId b = disk.OpenForReading("b");
  // Equal ids would make the reads below meaningless, as both would go to one file, so the case
  // stops here.
  if (!v.Expect(a != kNoFile && b != kNoFile && a != b, "two files open at once, under two ids"))
    return;
  char first[2];
  v.Expect(disk.Read(a, first, 2) == 2, "the first two bytes of a");
  // b is read to its end between two reads of a. A position or buffer shared by the two files
  // would show: a holds AAAA, two bytes are taken first, and exactly AA must be left afterwards.
  v.ExpectSame(ReadAll(disk, b), "BB", "b, read while a is open");
  v.ExpectSame(ReadAll(disk, a), "AA", "the rest of a");
  v.Expect(disk.Close(a) && disk.Close(b), "both close");
}

void RefusesAMissingFile(ContractFolder& folder, Verdict& v) {
  // The folder is not left empty, so a disk that settles for a wrong entry has one to find.
  folder.PutFile("other.txt", "x");
  ExpectRefusedForReading(folder, v, "missing.txt", "a missing file");
}

void RefusesADirectory(ContractFolder& folder, Verdict& v) {
  folder.PutDirectory("vxk_temp.txt");
  ExpectRefusedForReading(folder, v, "vxk_temp.txt", "a directory");
}

void RefusesAFifo(ContractFolder& folder, Verdict& v) {
  // The name returned may differ from the one asked for, as a pipe can live outside the folder.
  // The check below therefore opens `name`, and an empty one means that none could be made.
  const std::string name = folder.PutFifo("vxk_temp.txt");
  if (!v.Expect(!name.empty(), "the folder makes a FIFO or pipe")) return;
  // On POSIX a plain open of a FIFO for reading waits for a writer, and none comes here. A disk
  // that opens first and checks the kind later would hang at this call.
  ExpectRefusedForReading(folder, v, name, "a FIFO or pipe");
}

void RefusesADevice(ContractFolder& folder, Verdict& v) {
  // As with the FIFO, the device may be reached under a name other than the one asked for, and an
  // empty name means there is none.
  const std::string name = folder.PutDevice("vxk_temp.txt");
  if (!v.Expect(!name.empty(), "the folder reaches a device")) return;
  ExpectRefusedForReading(folder, v, name, "a device");
}

void FollowsALinkToARegularFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("real.txt", "pn 2\r\n");
  // Reading follows links, while CreateNew and Replace act on the link itself; the cases for those
  // are further down.
  if (!Made(v, folder.PutLink("vxk_temp.txt", "real.txt"), "vxk_temp.txt", "link")) return;
  v.ExpectSame(ReadThroughDisk(folder.disk(), "vxk_temp.txt"), "pn 2\r\n",
               "the link target's bytes");
}

void RefusesALinkToADirectoryOrNothing(ContractFolder& folder, Verdict& v) {
  folder.PutDirectory("dir");
  if (!Made(v, folder.PutLink("to-dir", "dir"), "to-dir", "link")) return;
  // Nothing is ever made under the name nothing-here, so this link leads nowhere.
  if (!Made(v, folder.PutLink("dangling", "nothing-here"), "dangling", "link")) return;
  ExpectRefusedForReading(folder, v, "to-dir", "a link to a directory");
  ExpectRefusedForReading(folder, v, "dangling", "a dangling link");
}

// --- CreateNew, Write, Close ---

void CreatesAnEmptyFile(ContractFolder& folder, Verdict& v) {
  Disk& disk = folder.disk();
  const FileId f = disk.CreateNew("VXK_TEMP.$$$");
  if (!v.Expect(f != kNoFile, "CreateNew makes a file where nothing stands")) return;
  // Look gives kAbsent for a missing entry, so the empty string proves that the file already
  // exists and is empty before the first Write.
  v.ExpectSame(folder.Look("VXK_TEMP.$$$"), "", "the new file, before any write");
  v.Expect(disk.Write(f, "h# 1\r\n", 6), "Write");
  v.Expect(disk.Close(f), "Close");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "h# 1\r\n"}}, "the folder after the write");
}

void RemovesAFileStandingThere(ContractFolder& folder, Verdict& v) {
  // The old contents are longer on purpose. Overwriting in place without cutting the file would
  // leave a tail, "newold result, longer than the new one", instead of "new".
  folder.PutFile("VXK_TEMP.$$$", "an old result, longer than the new one");
  v.Expect(WriteThroughDisk(folder.disk(), "VXK_TEMP.$$$", "new"),
           "CreateNew over a file, written");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "new"}}, "the folder: the new file alone");
}

void ReusesTheEntryOfAnotherSpelling(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.$$$", "old");
  v.Expect(WriteThroughDisk(folder.disk(), "VXK_TEMP.$$$", "new"), "CreateNew, written");
  // Where the folder ignores case, either spelling may be left on the entry, so the count and the
  // bytes are checked without regard to it. The exact spelling is demanded below just of folders
  // that can hold case variants.
  const auto variants = Variants(folder, "vxk_temp.$$$");
  v.Expect(variants.size() == 1, "one entry of the name, under any spelling: " + Listed(variants));
  // The size is tested again because Expect does not stop the case, and begin() of an empty map
  // must not be dereferenced.
  if (variants.size() == 1) v.ExpectSame(variants.begin()->second, "new", "its bytes");
  if (folder.Holds(kCaseVariants))
    v.Expect(variants.count("vxk_temp.$$$") == 1, "the stored spelling kept");
}

void ReplacesALinkNotItsTarget(ContractFolder& folder, Verdict& v) {
  folder.PutFile("target.txt", "keep");
  if (!Made(v, folder.PutLink("VXK_TEMP.$$$", "target.txt"), "VXK_TEMP.$$$", "link")) return;
  // Had the disk written through the link, "new" would stand in target.txt and the link would
  // remain. Listing both entries rules that out.
  v.Expect(WriteThroughDisk(folder.disk(), "VXK_TEMP.$$$", "new"),
           "CreateNew over a link, written");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "new"}, {"target.txt", "keep"}},
                "the link replaced by a file, its target untouched");
}

void CreatesNoTargetOfADanglingLink(ContractFolder& folder, Verdict& v) {
  if (!Made(v, folder.PutLink("VXK_TEMP.$$$", "elsewhere.txt"), "VXK_TEMP.$$$", "link")) return;
  // On POSIX an ordinary creating open follows a dangling link and makes the file it names. An
  // elsewhere.txt made that way would turn up in the full listing below.
  v.Expect(WriteThroughDisk(folder.disk(), "VXK_TEMP.$$$", "new"),
           "CreateNew over a dangling link");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "new"}},
                "the link replaced, nothing made at its target");
}

void FailsOnADirectory(ContractFolder& folder, Verdict& v) {
  folder.PutDirectory("VXK_TEMP.$$$");
  const FileId f = folder.disk().CreateNew("VXK_TEMP.$$$");
  // Success here would leave a file open, so it is closed before the folder is looked at.
  if (!v.Expect(f == kNoFile, "CreateNew fails on a directory")) folder.disk().Close(f);
  v.ExpectSame(folder.Look("VXK_TEMP.$$$"), kDirectory, "the directory, left standing");
}

void RemovesAFifo(ContractFolder& folder, Verdict& v) {
  // This case needs the FIFO inside the folder under this very name, unlike the reading case,
  // which takes a pipe from anywhere. Opening the FIFO itself for writing would wait for a reader
  // on POSIX, so CreateNew has to put a new file in its place.
  if (!Made(v, folder.PutFifo("VXK_TEMP.$$$"), "VXK_TEMP.$$$", "FIFO")) return;
  v.Expect(WriteThroughDisk(folder.disk(), "VXK_TEMP.$$$", "new"),
           "CreateNew over a FIFO, written");
  v.ExpectSame(folder.Look("VXK_TEMP.$$$"), "new", "a regular file in the FIFO's place");
}

void KeepsEveryByteOfALongFile(ContractFolder& folder, Verdict& v) {
  const std::string text = LongText();
  Disk& disk = folder.disk();
  const FileId f = disk.CreateNew("long.txt");
  if (!v.Expect(f != kNoFile, "CreateNew")) return;
  bool written = true;
  for (size_t at = 0; at < text.size(); at += 7919) {  // odd pieces across every buffer boundary
    // The last piece is shorter: 13 writes cover the text, and the thirteenth starts at 12 * 7919
    // = 95028. Write stands to the left of && so that the later pieces are still written after a
    // failure, while `written` stays false.
    written = disk.Write(f, text.data() + at, std::min<size_t>(7919, text.size() - at)) && written;
  }
  v.Expect(written, "every Write");
  v.Expect(disk.Close(f), "Close");
  v.ExpectSame(folder.Look("long.txt"), text, "the file as written");
  v.ExpectSame(ReadThroughDisk(disk, "long.txt"), text, "the file read back through the disk");
}

void CloseOfNoOpenFileFails(ContractFolder& folder, Verdict& v) {
  folder.PutFile("in.txt", "x");
  Disk& disk = folder.disk();
  v.Expect(!disk.Close(kNoFile), "Close(kNoFile) fails");
  const FileId f = disk.OpenForReading("in.txt");
  if (!v.Expect(f != kNoFile, "OpenForReading")) return;
  v.Expect(disk.Close(f), "the first Close");
  // No file is opened between the two calls, so the id cannot have been given out again and must
  // count as closed, for Close and for Read alike.
  v.Expect(!disk.Close(f), "a second Close of the same file fails");
  char byte;
  v.Expect(disk.Read(f, &byte, 1) == -1, "a closed file gives no more bytes");
}

void AFileOpenForReadingTakesNoWrites(ContractFolder& folder, Verdict& v) {
  folder.PutFile("in.txt", "abc");
  Disk& disk = folder.disk();
  const FileId f = disk.OpenForReading("in.txt");
  if (!v.Expect(f != kNoFile, "OpenForReading")) return;
  const bool written = disk.Write(f, "xyz", 3);
  const bool closed = disk.Close(f);
  // A disk may buffer, so the refusal may come as late as Close. Write true and Close false keeps
  // the promise; both true breaks it.
  v.Expect(!(written && closed), "Write or Close reports that the file takes no writes");
  v.ExpectSame(folder.Look("in.txt"), "abc", "the file, unchanged");
}

void AFileCreatedForWritingGivesNoBytes(ContractFolder& folder, Verdict& v) {
  Disk& disk = folder.disk();
  const FileId f = disk.CreateNew("out.txt");
  if (!v.Expect(f != kNoFile, "CreateNew")) return;
  v.Expect(disk.Write(f, "abc", 3), "Write");
  char bytes[8];
  // The answer must be -1 and not 0, because 0 means the end of the file and would make it look
  // empty. The refused Read must not spoil the file either: Close still has to succeed.
  v.Expect(disk.Read(f, bytes, sizeof bytes) == -1, "Read of a file created for writing fails");
  v.Expect(disk.Close(f), "Close");
}

void AnOpenFileKeepsWhatItOpened(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "the input");
  folder.PutFile("VXK_TEMP.$$$", "the result");
  Disk& disk = folder.disk();
  // Nothing is read before the Replace, so all the bytes have to come from the opened file after
  // another one has taken its name.
  const FileId f = disk.OpenForReading("vxk_temp.txt");
  if (!v.Expect(f != kNoFile, "OpenForReading")) return;
  // Where open files cannot be replaced (Windows), the promise holds trivially.
  if (disk.Replace("VXK_TEMP.$$$", "vxk_temp.txt")) {
    v.ExpectSame(ReadAll(disk, f), "the input", "the open file, read after its name was replaced");
  }
  disk.Close(f);
}

void AnOpenFileKeepsWhatItOpenedWhenItsNameIsCreatedAnew(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.$$$", "the old result");
  Disk& disk = folder.disk();
  const FileId f = disk.OpenForReading("VXK_TEMP.$$$");
  if (!v.Expect(f != kNoFile, "OpenForReading")) return;
  // CreateNew may fail while the old file is open, and then there is nothing to compare. Where it
  // succeeds, f must still yield the old bytes and not "new" or an emptied file.
  const FileId g = disk.CreateNew("VXK_TEMP.$$$");
  if (g != kNoFile) {
    v.Expect(disk.Write(g, "new", 3) && disk.Close(g), "the new file, written");
    v.ExpectSame(ReadAll(disk, f), "the old result",
                 "the open file, read after CreateNew of its name");
  }
  disk.Close(f);
}

// --- Rename ---

void RenameMovesAFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  v.Expect(folder.disk().Rename("vxk_temp.txt", "VXK_TEMP.IN"), "Rename to a free name");
  // The listing must hold one entry: a rename done as a copy that leaves the source behind would
  // show two.
  ExpectEntries(v, folder, {{"VXK_TEMP.IN", "input"}}, "the file under its new name alone");
}

void RenameFindsTheSourceUnderAnotherSpelling(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "input");
  v.Expect(folder.disk().Rename("vxk_temp.txt", "work.txt"),
           "Rename of a file stored in another spelling");
  ExpectEntries(v, folder, {{"work.txt", "input"}}, "the file under its new name alone");
}

void RenameOfAMissingFileFails(ContractFolder& folder, Verdict& v) {
  folder.PutFile("other.txt", "x");
  v.Expect(!folder.disk().Rename("vxk_temp.txt", "b.txt"), "Rename of a missing file fails");
  ExpectEntries(v, folder, {{"other.txt", "x"}}, "the folder, unchanged");
}

// Rename onto each kind of taken name fails and changes nothing; each case
// has names of its own in the one folder.
void RenameFailsWhenTheTargetIsTaken(ContractFolder& folder, Verdict& v) {
  // One way for a target name to be taken: `to` is the name asked of Rename, and `stored` is the
  // spelling under which the entry really stands.
  struct Taken {
    const char* to;
    const char* stored;  // the entry standing there
    bool directory;
  };
  const Taken cases[] = {
      {"b0.txt", "b0.txt", false},                      // the same spelling
      {"b1.txt", "B1.TXT", false},                      // another spelling
      {"B2.txt", "b2.txt", false}, {"d3", "d3", true},  // a directory
      {"D4", "d4", true},
  };
  int i = 0;
  for (const Taken& c : cases) {
    // The counter keeps the cases apart, as what earlier rounds made stays in the folder: the
    // first renames a0.txt to b0.txt, the third a2.txt to B2.txt. No two of these names match by
    // accident, even without regard to case.
    const std::string from = "a" + std::to_string(i++) + ".txt";
    const std::string what = "Rename of " + from + " to " + c.to + " beside " + c.stored;
    // Files hold their own names as contents, so a wrong move shows which file ended up where:
    // b0.txt would then read "a0.txt".
    folder.PutFile(from, from);
    if (c.directory) {
      folder.PutDirectory(c.stored);
    } else {
      folder.PutFile(c.stored, c.stored);
    }
    v.Expect(!folder.disk().Rename(from.c_str(), c.to), what + " fails");
    v.ExpectSame(folder.Look(from), from, what + ": the source, unchanged");
    v.ExpectSame(folder.Look(c.stored), c.directory ? kDirectory : c.stored,
                 what + ": the entry there, unchanged");
    // Where the folder tells case apart, a bare system rename to b1.txt would succeed beside
    // B1.TXT and leave two entries of one name.
    v.Expect(Variants(folder, c.to).size() == 1, what + ": no second entry of the name");
  }
}

// A folder that ignores case may keep the stored spelling (Wine's does); it
// finds the file under the new one all the same.
void RenameChangesTheLetterCaseAlone(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  // Here the target name matches an entry, yet that entry is the source itself. The rule that
  // Rename refuses a taken name must not apply to it.
  v.Expect(folder.disk().Rename("vxk_temp.txt", "VXK_TEMP.TXT"),
           "Rename to another spelling of its name");
  if (folder.Holds(kCaseVariants)) {
    ExpectEntries(v, folder, {{"VXK_TEMP.TXT", "input"}}, "the file under the new spelling alone");
  } else {
    const auto variants = Variants(folder, "VXK_TEMP.TXT");
    v.Expect(variants.size() == 1 && folder.Look("VXK_TEMP.TXT") == "input",
             "one entry of the name, holding the file: " + Listed(folder.Entries()));
  }
}

// --- Replace ---

void ReplaceReplacesAFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.$$$", "result");
  folder.PutFile("vxk_temp.txt", "input");
  v.Expect(folder.disk().Replace("VXK_TEMP.$$$", "vxk_temp.txt"), "Replace");
  ExpectEntries(v, folder, {{"vxk_temp.txt", "result"}}, "the result under the input's name alone");
}

void ReplaceMovesToAFreeName(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.$$$", "result");
  v.Expect(folder.disk().Replace("VXK_TEMP.$$$", "vxk_temp.txt"), "Replace to a free name");
  ExpectEntries(v, folder, {{"vxk_temp.txt", "result"}}, "the file under its new name alone");
}

void ReplaceOfAMissingFileFails(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  // The input must survive the failure. A disk that removed the target before it found the source
  // missing would lose it.
  v.Expect(!folder.disk().Replace("VXK_TEMP.$$$", "vxk_temp.txt"),
           "Replace of a missing file fails");
  ExpectEntries(v, folder, {{"vxk_temp.txt", "input"}}, "the folder, unchanged");
}

void ReplaceReplacesALinkItself(ContractFolder& folder, Verdict& v) {
  folder.PutFile("target.txt", "keep");
  if (!Made(v, folder.PutLink("vxk_temp.txt", "target.txt"), "vxk_temp.txt", "link")) return;
  folder.PutFile("VXK_TEMP.$$$", "result");
  // Following the link would put "result" into target.txt; the listing demands "keep" there.
  v.Expect(folder.disk().Replace("VXK_TEMP.$$$", "vxk_temp.txt"), "Replace of a link");
  ExpectEntries(v, folder, {{"target.txt", "keep"}, {"vxk_temp.txt", "result"}},
                "the link replaced by the file, its target untouched");
}

void ReplaceFailsOnADirectory(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.$$$", "result");
  folder.PutDirectory("vxk_temp.txt");
  v.Expect(!folder.disk().Replace("VXK_TEMP.$$$", "vxk_temp.txt"), "Replace of a directory fails");
  ExpectEntries(v, folder, {{"VXK_TEMP.$$$", "result"}, {"vxk_temp.txt", kDirectory}},
                "the folder, unchanged");
}

void ReplaceKeepsTheTargetsSpelling(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "input");
  folder.PutFile("VXK_TEMP.$$$", "result");
  // Both names are given in a spelling other than the stored one, so source and target each have
  // to be looked up without regard to case.
  v.Expect(folder.disk().Replace("vxk_temp.$$$", "VXK_TEMP.TXT"), "Replace under other spellings");
  const auto variants = Variants(folder, "vxk_temp.txt");
  v.Expect(variants.size() == 1, "one entry of the name, under any spelling: " + Listed(variants));
  if (variants.size() == 1) v.ExpectSame(variants.begin()->second, "result", "its bytes");
  if (folder.Holds(kCaseVariants))
    v.Expect(variants.count("vxk_temp.txt") == 1, "the stored spelling kept");
  // Searched under any spelling, because the source was named in a different one from that stored.
  v.Expect(Variants(folder, "vxk_temp.$$$").empty(), "the source gone");
}

// Among case variants Replace, like every operation, takes the exact spelling,
// or else the first variant in strcmp order.
void ReplacePicksAmongCaseVariants(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.TXT", "3");
  folder.PutFile("Vxk_Temp.Txt", "2");
  folder.PutFile("VXK_TEMP.TXT", "1");
  folder.PutFile("w", "result");
  v.Expect(folder.disk().Replace("W", "Vxk_Temp.Txt"), "Replace onto an exact spelling");
  // The first Replace moved w away, so a new source is needed. The target vXK_TEMP.txt matches
  // none of the three exactly, and VXK_TEMP.TXT comes first in strcmp order, since X sorts before
  // x and V before v.
  folder.PutFile("w", "second result");
  v.Expect(folder.disk().Replace("W", "vXK_TEMP.txt"), "Replace onto no exact spelling");
  ExpectEntries(
      v, folder,
      {{"VXK_TEMP.TXT", "second result"}, {"Vxk_Temp.Txt", "result"}, {"vxk_temp.TXT", "3"}},
      "the exact spelling replaced first, then the first in strcmp order");
}

// --- Kind, StoredName, IgnoresCase, Folder ---

void KindTellsWhatStands(ContractFolder& folder, Verdict& v) {
  folder.PutFile("file", "x");
  folder.PutDirectory("dir");
  struct Seen {
    std::string name;
    EntryKind kind;
    const char* what;
  };
  // These four can be set up in any folder. The others are added only when the folder can make
  // them, so the case itself runs everywhere.
  std::vector<Seen> cases = {{"file", EntryKind::kRegularFile, "a file"},
                             {"FILE", EntryKind::kRegularFile, "a file under another spelling"},
                             {"dir", EntryKind::kDirectory, "a directory"},
                             {"missing", EntryKind::kAbsent, "nothing"}};
  // A pipe or device outside the folder (on Windows) stands under no name of it.
  if (folder.Holds(kFifoEntries) && folder.PutFifo("fifo") == "fifo") {
    cases.push_back({"fifo", EntryKind::kSpecial, "a FIFO"});
  }
  if (folder.PutDevice("device") == "device")
    cases.push_back({"device", EntryKind::kSpecial, "a device"});
  if (folder.Holds(kLinks)) {
    folder.PutLink("to-file", "file");
    folder.PutLink("to-dir", "dir");
    folder.PutLink("dangling", "missing");
    cases.push_back({"to-file", EntryKind::kRegularFile, "a link to a file"});
    cases.push_back({"to-dir", EntryKind::kDirectory, "a link to a directory"});
    // Kind follows links, so a dangling one counts as absent although an entry stands there. Kind
    // saying kAbsent thus does not mean that the name is free.
    cases.push_back({"dangling", EntryKind::kAbsent, "a dangling link"});
  }
  for (const Seen& c : cases) {
    const EntryKind kind = folder.disk().Kind(c.name.c_str());
    v.Expect(kind == c.kind, std::string("Kind of ") + c.what + " (" + c.name + "): got " +
                                 std::to_string(static_cast<int>(kind)));
  }
}

void StoredNameOfAnUnmatchedNameIsTheName(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "x");
  // The stored vxk_temp.txt shares all but the ending with the name asked for and must not be
  // taken as a match.
  v.ExpectSame(folder.disk().StoredName("VXK_TEMP.$$$"), "VXK_TEMP.$$$",
               "StoredName of a free name");
}

void StoredNameReachesTheStoredEntry(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "x");
  const std::string stored = folder.disk().StoredName("vxk_temp.txt");
  // Where the folder ignores case, any spelling that reaches the entry will do, so the test is
  // what stands under it. Elsewhere only the stored spelling reaches the file, and it is demanded
  // exactly.
  if (folder.disk().IgnoresCase()) {
    v.ExpectSame(folder.Look(stored), "x", "the entry under StoredName's spelling");
  } else {
    v.ExpectSame(stored, "VXK_TEMP.TXT", "StoredName of another spelling");
  }
}

void StoredNamePicksAmongCaseVariants(ContractFolder& folder, Verdict& v) {
  // Made in reverse strcmp order, so that neither the order of making nor its
  // reverse gives the right answer by accident.
  for (const char* name : {"vxk_temp.TXT", "Vxk_Temp.Txt", "VXK_TEMP.TXT"})
    folder.PutFile(name, name);
  Disk& disk = folder.disk();
  // The name asked for equals none of the three, so the order decides. The next two checks ask for
  // the middle and the last one, which a disk that simply took the first match would get wrong.
  v.ExpectSame(disk.StoredName("vXk_temp.txt"), "VXK_TEMP.TXT",
               "the first variant in strcmp order");
  v.ExpectSame(disk.StoredName("Vxk_Temp.Txt"), "Vxk_Temp.Txt",
               "the exact spelling, before all others");
  v.ExpectSame(disk.StoredName("vxk_temp.TXT"), "vxk_temp.TXT",
               "the exact spelling, last in strcmp order");
  // Each file holds its own name, so the bytes tell which variant was opened. StoredName and
  // OpenForReading must agree on it.
  v.ExpectSame(ReadThroughDisk(disk, "vXk_temp.txt"), "VXK_TEMP.TXT",
               "the variant that OpenForReading reads");
}

void IgnoresCaseSaysWhatTheFolderDoes(ContractFolder& folder, Verdict& v) {
  folder.PutFile("abc.txt", "x");
  const bool folder_ignores_case = folder.Look("ABC.TXT") != kAbsent;
  v.Expect(folder.disk().IgnoresCase() == folder_ignores_case,
           "IgnoresCase is true exactly when the folder finds a file under another spelling");
}

void FolderNamesTheFolder(ContractFolder& folder, Verdict& v) {
  v.ExpectSame(folder.disk().Folder(), folder.ExpectedFolder(), "Folder");
}

// --- the hand-over's operations ---

// Writes `bytes` into a new file `name` through the disk and flushes it,
// leaving it open; kNoFile at any failure.
FileId WrittenAndFlushed(Disk& disk, const std::string& name, const std::string& bytes) {
  const FileId f = disk.CreateNew(name.c_str());
  if (f == kNoFile) return kNoFile;
  if (!disk.Write(f, bytes.data(), bytes.size()) || !disk.Flush(f)) {
    // The file is closed before kNoFile is returned, as the caller then has no id to close it by.
    // On success the open file passes to the caller, who must close it.
    disk.Close(f);
    return kNoFile;
  }
  return f;
}

void FlushHandsTheBytesOverAndKeepsTheFileOpen(ContractFolder& folder, Verdict& v) {
  Disk& disk = folder.disk();
  const std::string text = LongText();
  const FileId f = WrittenAndFlushed(disk, "work", text);
  if (!v.Expect(f != kNoFile, "a new file written and flushed")) return;
  // The text is longer than the write buffer, so much of it may reach the folder without Flush. It
  // is the tail, still held in the buffer, that this comparison proves to be handed over.
  v.ExpectSame(folder.Look("work"), text, "the bytes in the folder after Flush, before Close");
  v.Expect(disk.Write(f, "+", 1) && disk.Close(f), "the file takes writes after Flush and closes");
  v.ExpectSame(folder.Look("work"), text + "+", "the bytes after Close");
}

void ReplaceWithOpenFileDeliversTheOpenFile(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "input");
  Disk& disk = folder.disk();
  const FileId f = WrittenAndFlushed(disk, "VXK_TEMP.$$$", "result");
  if (!v.Expect(f != kNoFile, "the work file written and flushed")) return;
  // The file is still open during the call and is closed by the case afterwards, so the target
  // must be replaced without waiting for Close.
  v.Expect(disk.ReplaceWithOpenFile(f, "VXK_TEMP.$$$", "VXK_TEMP.TXT"),
           "ReplaceWithOpenFile of the file still under its name");
  disk.Close(f);
  ExpectEntries(v, folder, {{"VXK_TEMP.TXT", "result"}}, "the result under the target's name");
}

void ReplaceWithOpenFileRefusesAnotherFileUnderTheName(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "input");
  Disk& disk = folder.disk();
  const FileId f = WrittenAndFlushed(disk, "VXK_TEMP.$$$", "result");
  if (!v.Expect(f != kNoFile, "the work file written and flushed")) return;
  // The written file goes away, where the disk lets it, and a foreign one takes its name.
  if (disk.Rename("VXK_TEMP.$$$", "moved-away")) folder.PutFile("VXK_TEMP.$$$", "foreign");
  if (folder.Look("VXK_TEMP.$$$") == "foreign") {
    v.Expect(!disk.ReplaceWithOpenFile(f, "VXK_TEMP.$$$", "VXK_TEMP.TXT"),
             "ReplaceWithOpenFile refuses a file put under the name since");
    v.ExpectSame(folder.Look("VXK_TEMP.TXT"), "input", "the target, unchanged");
  }
  disk.Close(f);
}

void ReplaceWithOpenFileRefusesALink(ContractFolder& folder, Verdict& v) {
  folder.PutFile("VXK_TEMP.TXT", "input");
  folder.PutFile("foreign.txt", "foreign");
  Disk& disk = folder.disk();
  const FileId f = WrittenAndFlushed(disk, "work", "result");
  if (!v.Expect(f != kNoFile, "the work file written and flushed")) return;
  if (!Made(v, folder.PutLink("VXK_TEMP.$$$", "foreign.txt"), "VXK_TEMP.$$$", "link")) return;
  // The name now leads to foreign.txt, while f is the file stored as work. Going through with it
  // would put the link or the foreign bytes in the target's place.
  v.Expect(!disk.ReplaceWithOpenFile(f, "VXK_TEMP.$$$", "VXK_TEMP.TXT"),
           "ReplaceWithOpenFile refuses a link under the name");
  disk.Close(f);
  v.ExpectSame(folder.Look("VXK_TEMP.TXT"), "input", "the target, unchanged");
  v.ExpectSame(folder.Look("foreign.txt"), "foreign", "the link's target, unchanged");
}

void TheFolderLockLeavesNoEntry(ContractFolder& folder, Verdict& v) {
  folder.PutFile("vxk_temp.txt", "x");
  Disk& disk = folder.disk();
  v.Expect(disk.LockFolder(), "LockFolder of a free folder");
  disk.UnlockFolder();
  // The second round shows that UnlockFolder really let go of the lock. Anything the lock left
  // behind in the folder would appear in the listing at the end.
  v.Expect(disk.LockFolder(), "LockFolder again after UnlockFolder");
  disk.UnlockFolder();
  ExpectEntries(v, folder, {{"vxk_temp.txt", "x"}}, "the folder, unchanged");
}

void ReadOnlyOfWritableEntriesIsFalse(ContractFolder& folder, Verdict& v) {
  folder.PutFile("a.txt", "x");
  folder.PutDirectory("d");
  Disk& disk = folder.disk();
  v.Expect(!disk.ReadOnly("a.txt") && !disk.ReadOnly("A.TXT"), "a writable file is not read-only");
  // False is also the answer for a directory and for nothing at all, so it does not tell a caller
  // that a writable file stands there.
  v.Expect(!disk.ReadOnly("d") && !disk.ReadOnly("missing"), "no file, nothing read-only");
}

void CountMatchingCountsEverySpelling(ContractFolder& folder, Verdict& v) {
  folder.PutFile("other.txt", "x");
  Disk& disk = folder.disk();
  // other.txt is present, so 0 means that the names were compared and not merely that the folder
  // was empty.
  v.Expect(disk.CountMatching("vxk_temp.txt") == 0, "CountMatching of a free name is 0");
  folder.PutFile("VXK_TEMP.TXT", "x");
  v.Expect(disk.CountMatching("vxk_temp.txt") == 1,
           "CountMatching of one file under another spelling is 1");
}

void CountMatchingCountsCaseVariants(ContractFolder& folder, Verdict& v) {
  for (const char* name : {"vxk_temp.TXT", "Vxk_Temp.Txt", "VXK_TEMP.TXT"})
    folder.PutFile(name, name);
  // The spelling asked for is none of the three stored, so each counts as a match only when case
  // is ignored.
  v.Expect(folder.disk().CountMatching("vxk_temp.txt") == 3,
           "CountMatching of three case variants is 3");
}

}  // namespace

// Finds the entry by its exact spelling among Entries. An empty file gives an empty string and a
// missing one kAbsent, so the two stay distinct.
std::string ContractFolder::Look(const std::string& name) {
  const auto entries = Entries();
  const auto it = entries.find(name);
  return it == entries.end() ? kAbsent : it->second;
}

// Notes a broken promise and lets the case go on, so one run can report several. The result is
// handed back so that callers can return early or clean up.
bool Verdict::Expect(bool kept, const std::string& promise) {
  if (!kept) broken_.push_back(promise);
  return kept;
}

bool Verdict::ExpectSame(const std::string& got, const std::string& want, const std::string& what) {
  if (got == want) return true;
  // Counts from 0 and stops at the end of the shorter text: "new" against "new one" gives 3, "AB"
  // against "AC" gives 1. For long texts, which Shown gives by size alone, this position is the
  // main clue.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return Expect(false, what + ": got " + Shown(got) + ", want " + Shown(want) +
                           " (first difference at byte " + std::to_string(at) + ")");
}

// Each row holds a name, the abilities the folder must have and the function. With 0 a case runs
// on every folder and has to ask Holds itself before using links or case variants. A new case
// function must get a row here to be run.
std::vector<ContractCase> DiskContract() {
  return {
      {"OpenForReadingReadsARegularFile", 0, ReadsARegularFile},
      {"OpenForReadingFindsAnotherSpelling", 0, ReadsAFileUnderAnotherSpelling},
      {"OpenForReadingTwoFilesAtOnce", 0, ReadsTwoFilesAtOnce},
      {"OpenForReadingRefusesAMissingFile", 0, RefusesAMissingFile},
      {"OpenForReadingRefusesADirectory", 0, RefusesADirectory},
      {"OpenForReadingRefusesAFifo", 0, RefusesAFifo},
      {"OpenForReadingRefusesADevice", 0, RefusesADevice},
      {"OpenForReadingFollowsALinkToAFile", kLinks, FollowsALinkToARegularFile},
      {"OpenForReadingRefusesALinkToADirectoryOrNothing", kLinks,
       RefusesALinkToADirectoryOrNothing},
      {"CreateNewMakesAnEmptyFile", 0, CreatesAnEmptyFile},
      {"CreateNewRemovesAFileStandingThere", 0, RemovesAFileStandingThere},
      {"CreateNewReusesTheEntryOfAnotherSpelling", 0, ReusesTheEntryOfAnotherSpelling},
      {"CreateNewReplacesALinkNotItsTarget", kLinks, ReplacesALinkNotItsTarget},
      {"CreateNewMakesNothingAtADanglingLinksTarget", kLinks, CreatesNoTargetOfADanglingLink},
      {"CreateNewFailsOnADirectory", 0, FailsOnADirectory},
      {"CreateNewRemovesAFifo", kFifoEntries, RemovesAFifo},
      {"WriteKeepsEveryByteOfALongFile", 0, KeepsEveryByteOfALongFile},
      {"CloseOfNoOpenFileFails", 0, CloseOfNoOpenFileFails},
      {"AFileOpenForReadingTakesNoWrites", 0, AFileOpenForReadingTakesNoWrites},
      {"AFileCreatedForWritingGivesNoBytes", 0, AFileCreatedForWritingGivesNoBytes},
      {"AnOpenFileKeepsWhatItOpenedWhenReplaced", 0, AnOpenFileKeepsWhatItOpened},
      {"AnOpenFileKeepsWhatItOpenedWhenCreatedAnew", 0,
       AnOpenFileKeepsWhatItOpenedWhenItsNameIsCreatedAnew},
      {"RenameMovesAFile", 0, RenameMovesAFile},
      {"RenameFindsTheSourceUnderAnotherSpelling", 0, RenameFindsTheSourceUnderAnotherSpelling},
      {"RenameOfAMissingFileFails", 0, RenameOfAMissingFileFails},
      {"RenameFailsWhenTheTargetIsTakenUnderAnySpelling", 0, RenameFailsWhenTheTargetIsTaken},
      {"RenameChangesTheLetterCaseAlone", 0, RenameChangesTheLetterCaseAlone},
      {"ReplaceReplacesAFile", 0, ReplaceReplacesAFile},
      {"ReplaceMovesToAFreeName", 0, ReplaceMovesToAFreeName},
      {"ReplaceOfAMissingFileFails", 0, ReplaceOfAMissingFileFails},
      {"ReplaceReplacesALinkItself", kLinks, ReplaceReplacesALinkItself},
      {"ReplaceFailsOnADirectory", 0, ReplaceFailsOnADirectory},
      {"ReplaceKeepsTheTargetsSpelling", 0, ReplaceKeepsTheTargetsSpelling},
      {"ReplacePicksAmongCaseVariants", kCaseVariants, ReplacePicksAmongCaseVariants},
      {"KindTellsWhatStands", 0, KindTellsWhatStands},
      {"StoredNameOfAFreeNameIsTheName", 0, StoredNameOfAnUnmatchedNameIsTheName},
      {"StoredNameReachesTheStoredEntry", 0, StoredNameReachesTheStoredEntry},
      {"StoredNamePicksAmongCaseVariants", kCaseVariants, StoredNamePicksAmongCaseVariants},
      {"IgnoresCaseSaysWhatTheFolderDoes", 0, IgnoresCaseSaysWhatTheFolderDoes},
      {"FolderNamesTheFolder", 0, FolderNamesTheFolder},
      {"FlushHandsTheBytesOverAndKeepsTheFileOpen", 0, FlushHandsTheBytesOverAndKeepsTheFileOpen},
      {"ReplaceWithOpenFileDeliversTheOpenFile", 0, ReplaceWithOpenFileDeliversTheOpenFile},
      {"ReplaceWithOpenFileRefusesAnotherFileUnderTheName", 0,
       ReplaceWithOpenFileRefusesAnotherFileUnderTheName},
      {"ReplaceWithOpenFileRefusesALink", kLinks, ReplaceWithOpenFileRefusesALink},
      {"TheFolderLockLeavesNoEntry", 0, TheFolderLockLeavesNoEntry},
      {"ReadOnlyOfWritableEntriesIsFalse", 0, ReadOnlyOfWritableEntriesIsFalse},
      {"CountMatchingCountsEverySpelling", 0, CountMatchingCountsEverySpelling},
      {"CountMatchingCountsCaseVariants", kCaseVariants, CountMatchingCountsCaseVariants},
  };
}

std::vector<ContractCase> DiskContractFor(unsigned holds) {
  std::vector<ContractCase> cases;
  for (const ContractCase& c : DiskContract()) {
    // All the needed bits must be present, not just one: needs 3 against holds 1 gives 3 & 1 = 1,
    // which is not 3, so the case is left out. Needs 0 passes for any folder, and the order of the
    // table is kept.
    if ((c.needs & holds) == c.needs) cases.push_back(c);
  }
  return cases;
}

}  // namespace sb

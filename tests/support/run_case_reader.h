// Whole runs of the tool kept as data: the cases of tests/runs, one file a
// case, each with the option words, the files the folder starts with, and
// the outcome the run must have (status, standard output and error, every
// file left in the folder). tests/runs/README.md describes the notation.
//
// Every face of the tool reads the cases through this one reader: the run in
// memory, the built tool on the real disk natively and under Wine, the page.
// It needs no test framework, so that plain programs can use it too.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/run_result.h"

namespace sb {

struct RunCase {
  std::string name;  // the file's name without ".run"
  std::vector<std::string> words;
  std::map<std::string, std::string> files;  // the folder before the run
  std::set<std::string> read_only;           // the files of `files` marked read-only
  // The outcome the run must have: the status as main returns it (-1 for
  // 255), the console text (which may hold wildcards), every file left.
  RunResult expected;
  std::set<std::string> left_read_only;  // the files left that are still marked read-only
  // Whether only a folder where letter cases count can make the case (two
  // spellings of the host's name side by side, say); a face whose folders
  // ignore letter case skips it.
  bool needs_case_sensitive_names = false;
  // Whether the files are left under exactly the names of `expected` on
  // every face, as where nothing was taken over; otherwise the names are
  // compared without regard to letter case, since the host's platform keeps
  // a delivered exchange file as "VXK_TEMP.TXT" and Linux the host's spelling.
  bool exact_names = false;
};

// What the folders of a face of the tool can be made to hold.
struct FaceFolders {
  bool case_sensitive_names = true;  // letter cases count, as on most Linux folders
  bool read_only_files = true;       // a file can be marked read-only
};

// "" when a face whose folders are `folders` can run `c`; otherwise why not,
// for the face to skip the case with.
std::string WhyTheFaceCannotRun(const RunCase& c, const FaceFolders& folders);

// Where the cases are, in the source tree.
std::string RunCasesFolder();

// Every case of `folder`, in the order of their names. A case that cannot
// be read makes `problem` say which and why, and is left out.
std::vector<RunCase> ReadRunCases(const std::string& folder, std::string* problem);

// Reads one case from the text of its file; "" when it is well formed,
// otherwise what is wrong and on which line.
std::string ParseRunCase(const std::string& text, RunCase* run_case);

// The wildcard of the console sections, "\*" in a case file: it stands for
// any characters up to the end of its line. It is kept in the text as this
// byte, which no console line of the tool holds.
constexpr char kAnyText = '\x01';

// Whether `actual` is the console text `expected`, where each wildcard of
// `expected` matches any characters of one line.
bool ConsoleMatches(const std::string& expected, const std::string& actual);

// "" when the files left by a run are those of the case, otherwise what
// differs: names exactly or without regard to letter case, contents byte for
// byte, the first difference shown.
std::string CompareLeftFiles(const std::map<std::string, std::string>& expected,
                             const std::map<std::string, std::string>& actual,
                             bool exact_names = false);

// The offset of the first differing byte and a few escaped bytes from there
// on each side, for a failing comparison of long texts.
std::string DescribeDifference(const std::string& expected, const std::string& actual);

// The status as a shell sees it: -1 as 255.
int ShellStatus(int status);

}  // namespace sb

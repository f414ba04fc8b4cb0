/*
 * Turns the text of case files into RunCase values and compares what a run left with them.
 * ReadRunCases hands each file to ParseRunCase, which feeds a CaseParser line by line. The
 * parser's open section is the state between lines: a header chooses the target text, and the
 * content lines after it append there. The comparisons are separate functions that keep no state;
 * their texts show the first difference with its bytes escaped.
 */
#include "tests/support/run_case_reader.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/repeated.h"

namespace sb {
namespace {

constexpr const char kSuffix[] = ".run";

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Returns -1 for a character that is no digit, which cannot be mistaken for a value from 0 to 15.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes that the escapes of `text` stand for: \\ \r \n \t \xHH, and \*
// where `wildcards` allows it. "" in `problem` when all is well.
std::string Unescaped(const std::string& text, bool wildcards, std::string* problem) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // A backslash at the very end gives NUL here, which no case below accepts, so it is reported
    // as an unknown escape.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    ++i;
    switch (next) {
      case '\\':
        bytes += '\\';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case '*':
        // The loop goes on after this problem, but ParseRunCase refuses the whole case for it.
        if (!wildcards) *problem = "\\* outside standard output and error";
        bytes += kAnyText;
        break;
      case 'x': {
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
          *problem = "\\x without two hexadecimal digits";
          return bytes;
        }
        // For \x41 the digits are 4 and 1, so the byte is 4 * 16 + 1 = 65, an "A". The index
        // already stands on the x, and the 2 added below skips the digits.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        *problem = std::string("unknown escape \\") + next;
        return bytes;
    }
  }
  return bytes;
}

// Splits at any run of white space, so no word is empty. Escapes are decoded after the split, so
// an option word gets a blank by being written as a\x20b.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A section of a case file: where its lines go and how each one ends.
struct Section {
  // Null while no section is open. Otherwise it points into the RunCase being filled; a std::map
  // does not move its values on insertion, so the pointer outlasts later entries.
  std::string* text = nullptr;
  std::string line_end;
  bool wildcards = false;
};

// An unknown mode returns false and leaves line_end as it was. With "raw" nothing is added, so
// successive content lines join into one.
bool LineEndOf(const std::string& mode, std::string* line_end) {
  if (mode == "crlf")
    *line_end = "\r\n";
  else if (mode == "lf")
    *line_end = "\n";
  else if (mode == "raw")
    *line_end = "";
  else
    return false;
  return true;
}

// Handles one line at a time and returns "" or the problem. It writes straight into the given
// RunCase, which must therefore outlive the parser.
class CaseParser {
 public:
  explicit CaseParser(RunCase* run_case) : case_(*run_case) {}

  std::string Line(const std::string& line) {
    // Blank and comment lines leave the open section open, so they may stand between its content
    // lines.
    if (line.empty() || line[0] == '#') return "";
    if (line[0] == '|') return Content(line, 1);
    if (StartsWith(line, "repeat ")) return Repeat(line);
    if (StartsWith(line, "words")) {
      // Closes the open section, so a content line after this one is refused instead of landing in
      // the earlier text.
      section_ = Section{};
      std::string problem;
      for (const std::string& word : Words(line.substr(5))) {
        // Unescaped writes to problem only on a failure, so a bad word is still reported when good
        // ones follow it.
        case_.words.push_back(Unescaped(word, false, &problem));
      }
      return problem;
    }
    if (line == "names exact") {
      section_ = Section{};
      case_.exact_names = true;
      return "";
    }
    if (StartsWith(line, "needs ")) return Needs(Words(line.substr(6)));
    if (StartsWith(line, "== ")) return Header(Words(line.substr(3)));
    return "a line that is no content, no repeat, no words, no needs, no names and no section";
  }

 private:
  // "|text|": the text, then the section's line end.
  std::string Content(const std::string& line, size_t start) {
    if (section_.text == nullptr) return "content outside a section";
    // A lone "|" is refused, since one bar cannot both open and close; "||" is an empty text plus
    // the line end. Only the last bar closes, so "|a|b|" holds a|b.
    if (line.size() < start + 1 || line.back() != '|' || line.size() == start) {
      return "a content line that does not end in |";
    }
    std::string problem;
    *section_.text +=
        Unescaped(line.substr(start, line.size() - start - 1), section_.wildcards, &problem) +
        section_.line_end;
    return problem;
  }

  // "repeat N |text|": the content line N times.
  std::string Repeat(const std::string& line) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos || section_.text == nullptr) return "a repeat without content";
    // Reads the number right after "repeat ". Text that is no number gives 0 and is refused below.
    const int count = atoi(line.c_str() + 7);
    if (count <= 0) return "a repeat without a count";
    std::string* target = section_.text;
    std::string once;
    // Content appends to the section's text, so that is pointed at a temporary for one call and
    // put back before any return. In a crlf section, "repeat 3 |ab|" makes once the four bytes
    // "ab\r\n" and adds 12 bytes to the target.
    section_.text = &once;
    const std::string problem = Content(line, bar + 1);
    section_.text = target;
    *target += Repeated(count, once);
    return problem;
  }

  // "needs case-sensitive-names": what a face's folders must do to run the case.
  std::string Needs(const std::vector<std::string>& w) {
    section_ = Section{};
    if (w.size() == 1 && w[0] == "case-sensitive-names") {
      case_.needs_case_sensitive_names = true;
      case_.exact_names = true;  // where letter cases count, names are kept as they are
      return "";
    }
    return "an unknown need";
  }

  // Opens the section that the following content lines fill. A status or an "as given" header
  // takes no content, so it leaves the target null.
  std::string Header(const std::vector<std::string>& w) {
    section_ = Section{};
    RunResult& expected = case_.expected;
    if (w.size() == 2 && w[0] == "status") {
      expected.status = atoi(w[1].c_str());
      return "";
    }
    if (w.size() == 2 && (w[0] == "stdout" || w[0] == "stderr")) {
      section_.text = w[0] == "stdout" ? &expected.out : &expected.err;
      section_.wildcards = true;
      return LineEndOf(w[1], &section_.line_end) ? "" : "an unknown line end " + w[1];
    }
    if (w.size() == 4 && w[0] == "left" && w[2] == "as" && w[3] == "given") {
      if (case_.files.count(w[1]) == 0) return "left " + w[1] + " as given, but no such file";
      // Copies the bytes gathered so far, so the file's own section must stand complete above this
      // line.
      expected.files[w[1]] = case_.files[w[1]];
      return "";
    }
    const bool read_only = w.size() == 4 && w[3] == "read-only";
    if ((w.size() == 3 || read_only) && (w[0] == "file" || w[0] == "left")) {
      const bool before = w[0] == "file";
      // The lookup creates the entry, so a header with no content lines stands for an empty file.
      section_.text = &(before ? case_.files : expected.files)[w[1]];
      if (read_only) (before ? case_.read_only : case_.left_read_only).insert(w[1]);
      return LineEndOf(w[2], &section_.line_end) ? "" : "an unknown line end " + w[2];
    }
    return "an unknown section";
  }

  RunCase& case_;
  Section section_;
};

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // Without the unsigned type, a byte such as 0x8e could be negative and print as ffffff8e.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (b >= 0x20 && b < 0x7f) {
      text += c;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  return text;
}

// Whether `actual` from `a` on matches `expected` from `e` on.
bool MatchesFrom(const std::string& expected, size_t e, const std::string& actual, size_t a) {
  while (e < expected.size()) {
    if (expected[e] == kAnyText) {
      // Tries the shortest stretch first and lengthens it until the rest matches, never across a
      // newline. For a\*c against abcc, the stretches "" and "b" fail, then "bc" leaves the final
      // c to match.
      for (size_t end = a;; ++end) {
        if (MatchesFrom(expected, e + 1, actual, end)) return true;
        if (end == actual.size() || actual[end] == '\n') return false;
      }
    }
    if (a == actual.size() || actual[a] != expected[e]) return false;
    ++e;
    ++a;
  }
  return a == actual.size();
}

}  // namespace

std::string RunCasesFolder() { return SHADOWBOX_RUN_CASES; }

std::string ParseRunCase(const std::string& text, RunCase* run_case) {
  CaseParser parser(run_case);
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // A case file saved with CR LF reads the same as one with LF; the bytes a run must have come
    // from the section's mode and the escapes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string problem = parser.Line(line);
    // Stops at the first problem, which leaves run_case partly filled.
    if (!problem.empty()) return "line " + std::to_string(number) + ": " + problem;
  }
  return "";
}

std::vector<RunCase> ReadRunCases(const std::string& folder, std::string* problem) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // sizeof counts the closing NUL, so this is 4. A file named just ".run" is no case, as the
      // name must be longer than that.
      const size_t n = sizeof kSuffix - 1;
      if (name.size() > n && name.compare(name.size() - n, n, kSuffix) == 0) {
        names.push_back(name.substr(0, name.size() - n));
      }
    }
    closedir(dir);
  }
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  // A folder that cannot be opened ends up here too, so a wrong path cannot pass for an empty set
  // of cases.
  if (names.empty()) *problem += "no case in " + folder + "\n";
  std::vector<RunCase> cases;
  for (const std::string& name : names) {
    std::ifstream in(folder + "/" + name + kSuffix, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    RunCase run_case;
    run_case.name = name;
    const std::string fault = ParseRunCase(text.str(), &run_case);
    if (fault.empty()) {
      cases.push_back(std::move(run_case));
    } else {
      *problem += name + kSuffix + ", " + fault + "\n";
    }
  }
  return cases;
}

bool ConsoleMatches(const std::string& expected, const std::string& actual) {
  return MatchesFrom(expected, 0, actual, 0);
}

std::string WhyTheFaceCannotRun(const RunCase& c, const FaceFolders& folders) {
  if (c.needs_case_sensitive_names && !folders.case_sensitive_names) {
    return "the case needs a folder where letter cases count; this face's folders ignore them";
  }
  if (!c.read_only.empty() && !folders.read_only_files) {
    return "the case marks a file read-only; this face cannot mark one";
  }
  return "";
}

std::string CompareLeftFiles(const std::map<std::string, std::string>& expected,
                             const std::map<std::string, std::string>& actual, bool exact_names) {
  const auto key = [exact_names](const std::string& name) {
    return exact_names ? name : Lower(name);
  };
  std::map<std::string, std::pair<std::string, const std::string*>> left;
  // The key may be folded, so the value keeps the real spelling for the messages, and a pointer to
  // the bytes in actual.
  for (const auto& [name, bytes] : actual) left[key(name)] = {name, &bytes};
  std::string differences;
  for (const auto& [name, bytes] : expected) {
    const auto found = left.find(key(name));
    if (found == left.end()) {
      differences += name + " is missing\n";
      continue;
    }
    if (*found->second.second != bytes) {
      differences += found->second.first +
                     " differs: " + DescribeDifference(bytes, *found->second.second) + "\n";
    }
    // What is matched is taken out, so the entries that remain at the end are the files nobody
    // expected.
    left.erase(found);
  }
  for (const auto& [lower, entry] : left) differences += entry.first + " is left over\n";
  return differences;
}

// Compares plain bytes, so a console wildcard gets no special treatment and is shown as \x01. If
// one text begins with the other, the difference is at the shorter one's end.
std::string DescribeDifference(const std::string& expected, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = line_start == std::string::npos || line_start + 1 > at ? 0 : line_start + 1;
  const size_t shown = 100;
  const int line = static_cast<int>(std::count(expected.begin(), expected.begin() + at, '\n')) + 1;
  return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
         ", first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
         ")\n  expected: " + Escaped(expected.substr(from, at - from + shown)) + "\n  actual:   " +
         Escaped(actual.substr(std::min(from, actual.size()), at - from + shown));
}

// Keeps the low eight bits: -1 has them all set and gives 255, 0 to 255 stay unchanged, and 256
// gives 0.
int ShellStatus(int status) { return status & 0xff; }

}  // namespace sb

// The cases of tests/runs for the faces of the tool that are no C++ test
// program, read by the one reader of the cases:
//   run_cases_dump --json          every case as JSON on standard output, for
//                                  the page's test; bytes in base64
//   run_cases_dump --folders DIR   each case's starting folder as DIR/NAME/
//                                  (DIR made if need be; its read-only files
//                                  marked so), its option words in
//                                  DIR/NAME.words (one a line), and for a case
//                                  that only a folder where letter cases count
//                                  can make, DIR/NAME.needs saying so: for the
//                                  platform comparison and the fuzzer's seeds
// Exits 1, saying why, when a case cannot be read.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/run_case_reader.h"

namespace {

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
    text += kDigits[(value >> 18) & 63];
    text += kDigits[(value >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[value & 63] : '=';
  }
  return text;
}

// A JSON string of text that holds no quote, backslash or control character
// (names and option words); base64 for everything else.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FilesJson(const std::map<std::string, std::string>& files) {
  std::string json = "{";
  for (const auto& [name, bytes] : files) {
    if (json.size() > 1) json += ",";
    json += Quoted(name) + ":" + Quoted(Base64(bytes));
  }
  return json + "}";
}

std::string NamesJson(const std::set<std::string>& names) {
  std::string json;
  for (const std::string& name : names) json += (json.empty() ? "" : ",") + Quoted(name);
  return json;
}

bool Plain(const std::string& text) {
  for (const char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

int Json(const std::vector<sb::RunCase>& cases) {
  printf("[\n");
  for (size_t k = 0; k < cases.size(); ++k) {
    const sb::RunCase& c = cases[k];
    std::string words;
    for (const std::string& w : c.words) {
      if (!Plain(w)) {
        fprintf(stderr, "%s: an option word that JSON would need to escape\n", c.name.c_str());
        return 1;
      }
      words += (words.empty() ? "" : ",") + Quoted(w);
    }
    const sb::RunResult& expected = c.expected;
    printf(
        "{\"name\":%s,\"words\":[%s],\"files\":%s,\"readOnly\":[%s],\"status\":%d,"
        "\"out\":%s,\"err\":%s,\"left\":%s,\"leftReadOnly\":[%s],"
        "\"needsCaseSensitiveNames\":%s,\"exactNames\":%s}%s\n",
        Quoted(c.name).c_str(), words.c_str(), FilesJson(c.files).c_str(),
        NamesJson(c.read_only).c_str(), sb::ShellStatus(expected.status),
        Quoted(Base64(expected.out)).c_str(), Quoted(Base64(expected.err)).c_str(),
        FilesJson(expected.files).c_str(), NamesJson(c.left_read_only).c_str(),
        c.needs_case_sensitive_names ? "true" : "false", c.exact_names ? "true" : "false",
        k + 1 < cases.size() ? "," : "");
  }
  printf("]\n");
  return 0;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

int Folders(const std::vector<sb::RunCase>& cases, const std::string& dir) {
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "cannot make %s: %s\n", dir.c_str(), strerror(errno));
    return 1;
  }
  for (const sb::RunCase& c : cases) {
    const std::string folder = dir + "/" + c.name;
    std::string words;
    for (const std::string& w : c.words) words += w + "\n";
    bool ok = mkdir(folder.c_str(), 0755) == 0 && WriteFile(folder + ".words", words);
    for (const auto& [name, bytes] : c.files) ok = ok && WriteFile(folder + "/" + name, bytes);
    for (const std::string& name : c.read_only)
      ok = ok && chmod((folder + "/" + name).c_str(), 0444) == 0;
    if (c.needs_case_sensitive_names) {
      ok = ok && WriteFile(folder + ".needs", "case-sensitive-names\n");
    }
    if (!ok) {
      fprintf(stderr, "cannot write %s: %s\n", folder.c_str(), strerror(errno));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string problem;
  const std::vector<sb::RunCase> cases = sb::ReadRunCases(sb::RunCasesFolder(), &problem);
  if (!problem.empty()) {
    fprintf(stderr, "%s", problem.c_str());
    return 1;
  }
  if (argc == 2 && strcmp(argv[1], "--json") == 0) return Json(cases);
  if (argc == 3 && strcmp(argv[1], "--folders") == 0) return Folders(cases, argv[2]);
  fprintf(stderr, "usage: run_cases_dump --json | --folders DIR\n");
  return 2;
}

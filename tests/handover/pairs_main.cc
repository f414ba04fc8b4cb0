// Pairs of runs started at the same moment in one folder, on an input long
// enough for them to overlap, four pairs at a time, each pair in a fresh
// scratch folder:
//
//   handover_pairs [--pairs N] [--seconds S] [--lines L] [--case-ignored]
//                  RUN_A... -- RUN_B...
//
// RUN_A and RUN_B are the two command lines (a program and its first words;
// the option word /f2 follows). After both runs of a pair have ended, the
// folder must hold the input or a result of it under some name (nothing
// lost), and a run that ended with status 0 must find its result, or the
// other run's result of it, under the host's name (a second run that read
// the first one's delivered result is correct). The picture is the folder's
// at the end of the pair; a result that stood at a run's end and that the
// other run replaced by its own result of the input also passes.
// --case-ignored matches the host's name without regard to letter case, as
// on the host's platform. The count of pairs of each kind, of the failing
// runs' first lines and of the breaks goes to standard output, with the
// first few broken pairs in full; the status is 1 when any pair broke.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPairsAtOnce = 4;
// The two rules, as the counts name them.
constexpr const char* kLost = "pairs that lost the input and every result of it";
constexpr const char* kFalseSuccess = "runs that ended 0 without a result under the host's name";
// What tests/wine-run.sh exits with when Wine never started the program.
constexpr int kNeverStarted = 125;

struct Options {
  long pairs = 1000;
  double seconds = 0;  // 0 for no limit
  int lines = 20000;
  bool case_ignored = false;
  std::vector<std::string> run[2];
};

bool ReadOptions(int argc, char** argv, Options& options) {
  int at = 1;
  for (; at < argc && strncmp(argv[at], "--", 2) == 0 && argv[at][2] != '\0'; ++at) {
    const std::string option = argv[at];
    if (option == "--case-ignored") {
      options.case_ignored = true;
    } else if (at + 1 < argc && option == "--pairs") {
      options.pairs = atol(argv[++at]);
    } else if (at + 1 < argc && option == "--seconds") {
      options.seconds = atof(argv[++at]);
    } else if (at + 1 < argc && option == "--lines") {
      options.lines = atoi(argv[++at]);
    } else {
      return false;
    }
  }
  int run = 0;
  for (; at < argc; ++at) {
    if (strcmp(argv[at], "--") == 0 && run == 0) {
      run = 1;
    } else {
      options.run[run].push_back(argv[at]);
    }
  }
  if (options.run[0].empty() || options.run[1].empty() || options.pairs <= 0) return false;
  // The runs start in their own folders: a program named by a path is
  // named from the root.
  for (std::vector<std::string>& command : options.run) {
    if (command[0].find('/') != std::string::npos) command[0] = fs::absolute(command[0]).string();
  }
  return true;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An exchange file that picks a range, then `lines` comment lines, which the
// tool echoes, so that reading and writing take a while.
std::string Input(int lines) {
  std::string input = "# drawn by the host\r\nlc5\r\nly3\r\nhn 10 20 110 70\r\n";
  for (int line = 0; line < lines; ++line) {
    input += "# line " + std::to_string(line) + " of the host's drawing\r\n";
  }
  return input;
}

// Starts `command` with /f2 in `dir`, standard output and error going to
// `err` (beside the folder, not in it), once every write end of `gate` is
// closed.
pid_t Start(const std::vector<std::string>& command, const fs::path& dir, const fs::path& err,
            const int gate[2]) {
  std::vector<std::string> words = command;
  words.push_back("/f2");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
  dup2(fd, 1);
  dup2(fd, 2);
  close(gate[1]);
  char byte;
  while (read(gate[0], &byte, 1) > 0) {
  }
  close(gate[0]);
  execvp(argv[0], argv.data());
  _exit(127);
}

int Wait(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

struct Ran {
  int status = 0;
  std::string err;
};

struct Pair {
  fs::path dir;
  Ran runs[2];
  std::map<std::string, std::string> files;  // the folder after both
};

std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::map<std::string, std::string> Entries(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadFile(entry.path()) : "<not a file>";
  }
  return files;
}

// Runs the pairs of one round, all started at about the same moment.
std::vector<Pair> RunRound(const Options& options, const fs::path& base, long first, int count,
                           const std::string& input) {
  std::vector<Pair> pairs(static_cast<size_t>(count));
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    Pair& pair = pairs[static_cast<size_t>(i)];
    pair.dir = base / ("pair-" + std::to_string(first + i));
    fs::create_directory(pair.dir);
    WriteFile(pair.dir / "vxk_temp.txt", input);
    int gate[2];
    if (pipe(gate) != 0) {
      perror("pipe");
      exit(2);
    }
    for (int run = 0; run < 2; ++run) {
      const fs::path err = pair.dir.string() + "." + std::to_string(run) + ".err";
      pids.push_back(Start(options.run[run], pair.dir, err, gate));
    }
    close(gate[0]);
    close(gate[1]);  // lets both runs of the pair go at once
  }
  for (size_t i = 0; i < pids.size(); ++i) pairs[i / 2].runs[i % 2].status = Wait(pids[i]);
  for (Pair& pair : pairs) {
    for (int run = 0; run < 2; ++run) {
      const fs::path err = pair.dir.string() + "." + std::to_string(run) + ".err";
      pair.runs[run].err = WithoutCr(ReadFile(err));
      fs::remove(err);
    }
    pair.files = Entries(pair.dir);
    fs::remove_all(pair.dir);
  }
  return pairs;
}

// One run alone on `input`: the result under the host's name.
std::string ResultAlone(const Options& options, const fs::path& base, const std::string& input) {
  const fs::path dir = base / "alone";
  fs::create_directory(dir);
  WriteFile(dir / "vxk_temp.txt", input);
  int gate[2];
  if (pipe(gate) != 0) exit(2);
  const pid_t pid = Start(options.run[0], dir, base / "alone.err", gate);
  close(gate[0]);
  close(gate[1]);
  const int status = Wait(pid);
  std::string result;
  for (const auto& [name, bytes] : Entries(dir)) {
    if (strcasecmp(name.c_str(), "vxk_temp.txt") == 0) result = bytes;
  }
  if (status != 0 || result.empty() || result == input) {
    std::cerr << "a run alone did not deliver (status " << status
              << "): " << ReadFile(base / "alone.err") << "\n";
    exit(2);
  }
  fs::remove_all(dir);
  fs::remove(base / "alone.err");
  return result;
}

struct Tally {
  long pairs = 0;
  std::map<std::string, long> kinds;
  std::map<std::string, long> failures;  // the first line of each failing run
  std::map<std::string, long> breaks;
  std::map<std::string, std::string> first;  // the first pair of each break, in full
};

std::string FirstLine(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "(nothing on standard error)" : line;
}

std::string PairText(const Pair& pair, const std::string& input, const std::string& once,
                     const std::string& twice) {
  std::ostringstream text;
  for (int run = 0; run < 2; ++run) {
    text << "  run " << run + 1 << ": status " << pair.runs[run].status;
    if (pair.runs[run].err.empty()) text << ", nothing on standard error";
    std::istringstream err(pair.runs[run].err);
    for (std::string line; std::getline(err, line);) text << "\n    " << line;
    text << "\n";
  }
  text << "  the folder after both:";
  for (const auto& [name, bytes] : pair.files) {
    text << " " << name << " ("
         << (bytes == input   ? "the input"
             : bytes == once  ? "a result"
             : bytes == twice ? "a result of a result"
                              : std::to_string(bytes.size()) + " bytes of something else")
         << ")";
  }
  return text.str() + "\n";
}

void Check(const Pair& pair, const Options& options, const std::string& input,
           const std::string& once, const std::string& twice, Tally& tally) {
  ++tally.pairs;
  const std::string* host = nullptr;
  bool input_stands = false;
  for (const auto& [name, bytes] : pair.files) {
    const bool host_name = options.case_ignored ? strcasecmp(name.c_str(), "vxk_temp.txt") == 0
                                                : name == "vxk_temp.txt";
    if (host_name) host = &bytes;
    if (bytes == input || bytes == once || bytes == twice) input_stands = true;
  }
  const bool result_there = host && (*host == once || *host == twice);
  int succeeded = 0;
  std::vector<std::string> breaks;
  for (const Ran& run : pair.runs) {
    if (run.status == 0) {
      ++succeeded;
      if (!result_there) breaks.push_back(kFalseSuccess);
    } else if (run.status == kNeverStarted && run.err.find("wine-run: ") == 0) {
      ++tally.kinds["a run that Wine never started"];
    } else {
      ++tally.failures[FirstLine(run.err)];
    }
  }
  if (!input_stands) breaks.push_back(kLost);
  ++tally.kinds[succeeded == 2 ? (host && *host == twice ? "both ended 0, one on the other's result"
                                                         : "both ended 0")
                : succeeded == 1 ? "one ended 0, one failed"
                                 : "neither ended 0"];
  for (const std::string& broken : breaks) {
    if (tally.breaks[broken]++ == 0) tally.first[broken] = PairText(pair, input, once, twice);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::cerr << "usage: " << argv[0]
              << " [--pairs N] [--seconds S] [--lines L] [--case-ignored] RUN_A... -- RUN_B...\n";
    return 2;
  }
  char base_name[] = "/tmp/shadowbox-pairs-XXXXXX";
  if (!mkdtemp(base_name)) {
    perror("mkdtemp");
    return 2;
  }
  const fs::path base = base_name;
  const std::string input = Input(options.lines);
  const std::string once = ResultAlone(options, base, input);
  const std::string twice = ResultAlone(options, base, once);
  const auto started = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  Tally tally;
  while (tally.pairs < options.pairs && (options.seconds == 0 || seconds() < options.seconds)) {
    const int count = static_cast<int>(std::min<long>(kPairsAtOnce, options.pairs - tally.pairs));
    for (const Pair& pair : RunRound(options, base, tally.pairs, count, input)) {
      Check(pair, options, input, once, twice, tally);
    }
  }
  fs::remove_all(base);
  long broken = 0;
  for (const auto& entry : tally.breaks) broken += entry.second;
  std::cout << "pairs: " << tally.pairs << " in " << seconds() << " s, " << kPairsAtOnce
            << " at a time, on " << options.lines << " lines\n";
  for (const auto& [kind, count] : tally.kinds) std::cout << "  " << kind << ": " << count << "\n";
  for (const auto& [line, count] : tally.failures) {
    std::cout << "  a failing run's first line \"" << line << "\": " << count << "\n";
  }
  for (const char* rule : {kLost, kFalseSuccess}) {
    std::cout << rule << ": " << (tally.breaks.count(rule) ? tally.breaks.at(rule) : 0) << "\n";
  }
  for (const auto& [rule, text] : tally.first)
    std::cout << "the first pair of " << rule << ":\n" << text;
  return broken == 0 ? 0 : 1;
}

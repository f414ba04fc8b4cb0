#include "driver/options.h"

#include "base/ascii.h"
#include "exchange/fields.h"

namespace sb {
namespace {

// Stores `n` when it lies within [low, high]; otherwise the setting stays.
void SetInRange(int& setting, int n, int low, int high) {
  if (n >= low && n <= high) setting = n;
}

}  // namespace

void opt(const char* word, RunSettings& s, Console& console) {
  const char letter = AsciiLower(word[1]);
  const char* arg = letter == '\0' ? word + 1 : word + 2;
  const bool has_arg = *arg != '\0';
  const int n = has_arg ? DecimalValue(arg) : 0;
  switch (letter) {
    case 'a':
      s.wSCLR = has_arg ? n % 9 : 7;
      break;
    case 'b':
      if (has_arg) SetInRange(s.iBOKE, n, 1, 6);
      break;
    case 'c':
      if (has_arg) SetInRange(s.iGRAY, n, 0, 5);
      break;
    case 'd':
      if (has_arg) SetInRange(s.iBACK, n, 1, 5);
      break;
    case 'e':
      s.exiro = has_arg ? n / 10 : 0;
      s.exsyu = has_arg ? n % 10 : 0;
      break;
    case 'f':
      if (has_arg) SetInRange(s.iDECO, n, 0, 6);
      break;
    case 'g':
      if (has_arg) SetInRange(s.iPEN1, n, 0, 10);
      break;
    case 'h':
      if (has_arg) SetInRange(s.iPEN2, n, 0, 10);
      break;
    case 'm':
      s.iMode = has_arg && n > 0 ? n - 1 : n;
      break;
    case 'n':
      if (has_arg) s.isNUM = n % 10;
      break;
    case 'o':
      if (has_arg) SetInRange(s.iOFFSET, n, 0, 5);
      break;
    case 's':
      s.isSunpo = 1;
      break;
    case 't':
      s.isTest = *arg >= '1' && *arg <= '6' ? *arg - '0' : 0;
      break;
    case 'u':
      break;
    case 'w':
      if (has_arg) s.iMOJI_w = n > 30 ? 30 : n;
      break;
    default:
      console.Message("\n illegal Option.\n");
      break;
  }
  if (DiagnosticsFor(s.isTest).trace_options) {
    console.Trace("# --- command line option ---------------\n");
    console.Trace("# --- wSCLR=(%d)\n", s.wSCLR);
  }
}

RunSettings ReadOptionWords(const std::vector<std::string>& words, Console& console) {
  RunSettings settings;
  for (const std::string& word : words) {
    if (word[0] == '-' || word[0] == '/') opt(word.c_str(), settings, console);
  }
  return settings;
}

}  // namespace sb

#include "driver/options.h"

#include <optional>

#include "exchange/fields.h"
#include "format/ascii.h"

namespace sb {
namespace {

// The argument text of a word, read as a decimal number the way atoi reads
// it (white space, a sign, digits; 0 without digits).
struct Argument {
  bool present = false;  // the text is not empty
  bool digits = false;   // a number was read from its start
  bool whole = false;    // and nothing follows the number
  int n = 0;
  const char* rest = "";  // what follows the number; all of the text without one
};

Argument ReadArgument(const char* text) {
  Argument a;
  a.present = *text != '\0';
  a.rest = text;
  if (!a.present) return a;
  FieldReader r{text};
  a.digits = ReadInt(r, a.n);
  if (a.digits) a.rest = r.p;
  a.whole = a.digits && *r.p == '\0';
  return a;
}

// A letter accepted for compatibility: it stores by a rule of its own.
struct CompatibilityOption {
  char letter;
  void (*apply)(RunSettings& s, const Argument& a);
};

constexpr CompatibilityOption kCompatibilityOptions[] = {
    {'a', [](RunSettings& s, const Argument& a) { s.stored_a = a.present ? a.n % 9 : 7; }},
    {'e',
     [](RunSettings& s, const Argument& a) {
       s.stored_e_tens = a.present ? a.n / 10 : 0;
       s.stored_e_units = a.present ? a.n % 10 : 0;
     }},
    {'m',
     [](RunSettings& s, const Argument& a) { s.stored_m = a.present && a.n > 0 ? a.n - 1 : a.n; }},
    {'n',
     [](RunSettings& s, const Argument& a) {
       if (a.present) s.stored_n = a.n % 10;
     }},
    {'s', [](RunSettings& s, const Argument&) { s.stored_s = 1; }},
    {'u', [](RunSettings&, const Argument&) {}},
    {'w',
     [](RunSettings& s, const Argument& a) {
       if (a.present) s.stored_w = a.n > 30 ? 30 : a.n;
     }},
};

const CompatibilityOption* CompatibilityOptionOf(char letter) {
  for (const CompatibilityOption& option : kCompatibilityOptions) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

// The start of a second option word written onto the first without a space
// ("/f2/c3", "/c3,/f2"): a sign followed by a letter after the number, or null.
const char* SecondWordIn(const Argument& a) {
  for (const char* p = a.rest; *p != '\0'; ++p) {
    if ((*p == '/' || *p == '-') && IsAsciiLetter(p[1])) return p;
  }
  return nullptr;
}

// The number at the end of an argument that does not begin with one ("/f:2",
// "/f=2", "/frame2"), or an empty string.
std::string TrailingNumberOf(const Argument& a) {
  if (a.digits) return "";
  const std::string text = a.rest;
  size_t start = text.size();
  while (start > 0 && IsAsciiDigit(text[start - 1])) --start;
  if (start == text.size() || start == 0) return "";
  return text.substr(start);
}

// Why a ranged word did not simply store its number, or none when it did.
// A second word in a quoted word ("/f2 /c3") arrived as one word with the
// first, rather than being run onto it.
std::optional<Line> RangedTrouble(const Argument& a, bool in_range, const char* second,
                                  bool quoted) {
  if (!a.present) return Line::kNoNumber;
  if (a.whole && second == nullptr) {
    return in_range ? std::nullopt : std::optional<Line>(Line::kOutOfRange);
  }
  if (second != nullptr && quoted) {
    if (!a.digits)
      return in_range ? Line::kArrivedAsOneReadAsZero : Line::kArrivedAsOneReadAsZeroOutOfRange;
    return in_range ? Line::kArrivedAsOne : Line::kArrivedAsOneOutOfRange;
  }
  if (second != nullptr) {
    if (!a.digits)
      return in_range ? Line::kRunTogetherReadAsZero : Line::kRunTogetherReadAsZeroOutOfRange;
    return in_range ? Line::kRunTogether : Line::kRunTogetherOutOfRange;
  }
  if (!a.digits) return in_range ? Line::kNotANumber : Line::kNotANumberOutOfRange;
  return in_range ? Line::kNotAWholeNumber : Line::kNotAWholeNumberOutOfRange;
}

// What the line adds after the value in force, for a word that was meant
// otherwise than it reads: a second word run onto it, a number written after
// other text, or the inner pen's bare letter, which with "-" asks for help.
Field RangedHint(const Speaker& speaker, const char* word, const Argument& a, const char* second,
                 bool quoted) {
  if (second != nullptr) {
    return speaker.Part("hint", quoted ? Line::kSecondWordLostInQuotes : Line::kSecondWordLost,
                        {{"second", second}});
  }
  const std::string trailing = TrailingNumberOf(a);
  if (!trailing.empty()) {
    return speaker.Part("hint", Line::kNumberAfterLetter,
                        {{"example", std::string{word[0], word[1]} + trailing}});
  }
  const bool asks_for_help = HelpRequested({std::string("-") + word[1]}) == HelpRequest::kUsage;
  if (!a.present && asks_for_help) return speaker.Part("hint", Line::kHelpHint);
  return Field("hint", "");
}

// Whether `word` holds a blank, as only quoting makes a word do.
bool HoldsABlank(const char* word) {
  for (const char* p = word; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '\t') return true;
  }
  return false;
}

// Stores a number within the row's range; a word without a number, with a
// number out of range or with text that is no whole number is reported,
// saying which value the setting keeps or takes. A second word run onto the
// first is not read: the line says it was lost.
void ApplyRanged(const OptionRow& row, const char* word, const Argument& a, RunSettings& s,
                 Speaker& speaker) {
  int& setting = s.*row.setting;
  const bool in_range = a.present && a.n >= row.low && a.n <= row.high;
  if (in_range) setting = a.n;
  const char* second = SecondWordIn(a);
  const bool quoted = HoldsABlank(word);
  const std::optional<Line> trouble = RangedTrouble(a, in_range, second, quoted);
  if (!trouble) return;
  speaker.Say(in_range ? Line::kValueIsNow : Line::kValueStays,
              {{"word", word},
               speaker.Part("trouble", *trouble),
               {"meaning", row.english.meaning, row.japanese.meaning},
               {"low", std::to_string(row.low)},
               {"high", std::to_string(row.high)},
               {"value", std::to_string(setting)},
               RangedHint(speaker, word, a, second, quoted)});
}

// Only the first character counts: "1" to "6" set that level, anything else 0.
void ApplyTestLevel(const OptionRow& row, const char* arg, RunSettings& s) {
  const int digit = *arg - '0';
  s.*row.setting = digit > row.low && digit <= row.high ? digit : 0;
}

// Only the words that begin with "-" or "/" are option words.
bool IsOptionWord(const std::string& word) { return word[0] == '-' || word[0] == '/'; }

bool IsOnlyDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// An option word of the table's letters, such as "/f", that ends after its letter.
bool IsBareTableLetter(const std::string& word) {
  return word.size() == 2 && OptionRowOf(AsciiLower(word[1])) != nullptr;
}

// A word that would be an option word of the table with a "/" before it ("f2").
bool LacksOnlyTheSign(const std::string& word) {
  return OptionRowOf(AsciiLower(word[0])) != nullptr &&
         (word.size() == 1 || IsOnlyDigits(word.substr(1)));
}

// A word without "-" or "/" is ignored, as it always was; the line says so,
// since "f2" for "/f2" would otherwise draw the default picture in silence.
void SayIgnored(const std::string& word, Speaker& speaker) {
  speaker.Say(LacksOnlyTheSign(word) ? Line::kIgnoredWithoutSign : Line::kIgnoredWord,
              {{"word", word}});
}

// In any letter case: see HelpRequested.
HelpRequest RequestOf(const std::string& word) {
  for (const HelpWord& help : kHelpWords) {
    if (SameNameIgnoringCase(word, help.word)) return help.request;
  }
  return HelpRequest::kNone;
}

}  // namespace

HelpRequest HelpRequested(const std::vector<std::string>& words) {
  HelpRequest request = HelpRequest::kNone;
  for (const std::string& word : words) {
    const HelpRequest asked = RequestOf(word);
    if (asked == HelpRequest::kUsage) return asked;
    if (asked == HelpRequest::kVersion) request = asked;
  }
  return request;
}

std::string OptionDetails(const OptionRow& row, Language language) {
  const OptionText& text = OptionTextOf(row, language);
  if (text.note != nullptr) return Compose(Line::kUsageNote, language, {{"note", text.note}});
  if (text.value_names == nullptr) return "";
  std::string names;
  for (int v = row.low; v <= row.high; ++v) {
    if (v != row.low) names += Compose(Line::kListSeparator, language, {});
    names += std::to_string(v) + " " + text.value_names[v - row.low];
  }
  return Compose(Line::kUsageValueNames, language, {{"names", names}});
}

std::string CompatibilityLetters() {
  std::string letters;
  for (const CompatibilityOption& option : kCompatibilityOptions) letters += option.letter;
  return letters;
}

void ApplyOptionWord(const char* word, RunSettings& s, Speaker& speaker) {
  const char letter = AsciiLower(word[1]);
  const char* arg = letter == '\0' ? word + 1 : word + 2;
  if (const OptionRow* row = OptionRowOf(letter)) {
    if (row->rule == OptionRule::kTestLevel) {
      ApplyTestLevel(*row, arg, s);
    } else {
      ApplyRanged(*row, word, ReadArgument(arg), s, speaker);
    }
  } else if (const CompatibilityOption* option = CompatibilityOptionOf(letter)) {
    option->apply(s, ReadArgument(arg));
  } else {
    speaker.Say(Line::kIllegalOption);
    speaker.Say(Line::kUnknownLetter, {{"word", word}});
  }
  if (DiagnosticsFor(s.test_level).trace_options) {
    speaker.console().Trace("# --- command line option ---------------\n");
    speaker.console().Trace("# --- wSCLR=(%d)\n", s.stored_a);
  }
}

RunSettings ReadOptionWords(const std::vector<std::string>& words, Speaker& speaker) {
  RunSettings settings;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!IsOptionWord(word)) {
      if (!word.empty()) SayIgnored(word, speaker);
      continue;
    }
    ApplyOptionWord(word.c_str(), settings, speaker);
    const bool number_follows = i + 1 < words.size() && IsOnlyDigits(words[i + 1]);
    if (number_follows && IsBareTableLetter(word)) {
      // "/f 2": the letter got no number, and the number alone is no option word.
      speaker.Say(Line::kSplitNumber, {{"word", word}, {"number", words[i + 1]}});
      ++i;  // the number is said to be ignored on that line already
    }
  }
  return settings;
}

}  // namespace sb

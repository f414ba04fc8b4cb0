#include "driver/language.h"

#include <cstdlib>

#include "format/ascii.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sb {
namespace {

// A locale name's parts: language[_territory][.codeset][@modifier].
struct LocaleName {
  std::string language;
  std::string codeset;
};

LocaleName PartsOf(const std::string& name) {
  const size_t language_end = name.find_first_of("_.@");
  const size_t dot = name.find('.');
  const size_t codeset_end = name.find('@', dot == std::string::npos ? 0 : dot);
  LocaleName parts;
  parts.language = name.substr(0, language_end);
  if (dot != std::string::npos) parts.codeset = name.substr(dot + 1, codeset_end - dot - 1);
  return parts;
}

// "UTF-8" as locale names spell it: "UTF-8", "utf8", "UTF8".
bool IsUtf8(const std::string& codeset) {
  const std::string lowered = LowerCased(codeset);
  return lowered == "utf-8" || lowered == "utf8";
}

// The language kLanguageVariable names, or none.
std::optional<Language> Chosen(const std::string& value) {
  const std::string language = LowerCased(PartsOf(value).language);
  if (language == "ja") return Language::kJapanese;
  if (language == "en") return Language::kEnglish;
  return std::nullopt;
}

// A LANGID's primary language, and Japanese's.
constexpr unsigned kPrimaryLanguageMask = 0x3ff;
constexpr unsigned kJapaneseLanguage = 0x11;

// The locale of the messages' category: the first of the variables that is
// set, an empty one counting as not set.
const std::string& MessagesLocale(const LanguageSources& sources) {
  if (!sources.lc_all.empty()) return sources.lc_all;
  if (!sources.lc_messages.empty()) return sources.lc_messages;
  return sources.lang;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

Language ChooseLanguage(const LanguageSources& sources) {
  if (const std::optional<Language> chosen = Chosen(sources.chosen)) return *chosen;
  if (sources.ui_language) {
    const bool japanese = (*sources.ui_language & kPrimaryLanguageMask) == kJapaneseLanguage;
    return japanese ? Language::kJapanese : Language::kEnglish;
  }
  const LocaleName locale = PartsOf(MessagesLocale(sources));
  const bool japanese = locale.language == "ja" && IsUtf8(locale.codeset);
  return japanese ? Language::kJapanese : Language::kEnglish;
}

LanguageSources SystemLanguageSources() {
  LanguageSources sources;
  sources.chosen = Variable(kLanguageVariable);
  sources.lc_all = Variable("LC_ALL");
  sources.lc_messages = Variable("LC_MESSAGES");
  sources.lang = Variable("LANG");
#ifdef _WIN32
  sources.ui_language = GetUserDefaultUILanguage();
#endif
  return sources;
}

Language UserLanguage() { return ChooseLanguage(SystemLanguageSources()); }

}  // namespace sb

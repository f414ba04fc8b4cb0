// The language of the lines the tool prints on its own (why a run failed and
// what to do, the option words' lines, the usage): English, or Japanese where
// the user's language is Japanese. The tool's fixed texts (the first line of
// a failure, " illegal Option."), the traces and every record stay as they
// are in either language.
#pragma once

#include <optional>
#include <string>

namespace sb {

enum class Language { kEnglish, kJapanese };

// The environment variable that chooses the language whatever the system's:
// "ja" or "en", in any letter case, alone or as the language of a locale
// name ("ja_JP.UTF-8"). Any other value, or none, leaves the choice to the
// system.
inline constexpr const char* kLanguageVariable = "SHADOWBOX_LANG";

// Everything the choice reads, as the process found it; a variable that is
// not set is empty.
struct LanguageSources {
  std::string chosen;       // kLanguageVariable
  std::string lc_all;       // LC_ALL
  std::string lc_messages;  // LC_MESSAGES
  std::string lang;         // LANG
  // On Windows, the user's UI language (a LANGID, from
  // GetUserDefaultUILanguage), which decides there in place of the locale's
  // variables; empty natively.
  std::optional<unsigned> ui_language;
};

// The language to speak: the one kLanguageVariable chooses; else on Windows
// Japanese when the UI language is; else natively Japanese when the locale's
// messages (the first that is set of LC_ALL, LC_MESSAGES and LANG, as POSIX
// orders them) are Japanese in UTF-8. The tool writes UTF-8 natively, so a
// Japanese locale in another code set (ja_JP.eucJP, or "ja_JP" alone, which
// glibc takes as EUC-JP) gets English, which reads right in any of them.
Language ChooseLanguage(const LanguageSources& sources);

// The sources as this process has them: its environment and, on Windows, the
// user's UI language.
LanguageSources SystemLanguageSources();

// The language of this process's user: ChooseLanguage(SystemLanguageSources()).
Language UserLanguage();

}  // namespace sb

// The choice of the language from what the process finds: the variable that
// chooses it, the Windows UI language, and the locale's variables in the
// order POSIX gives them.
#include "driver/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace sb {

void PrintTo(Language language, std::ostream* os) {
  *os << (language == Language::kJapanese ? "Japanese" : "English");
}

namespace {

constexpr Language E = Language::kEnglish;
constexpr Language J = Language::kJapanese;
constexpr unsigned kJapaneseJapan = 0x0411;
constexpr unsigned kEnglishUnitedStates = 0x0409;

struct ChoiceCase {
  const char* chosen;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  std::optional<unsigned> ui_language;
  Language language;
};

TEST(ChooseLanguage, ReadsTheChoiceThenTheSystemsLanguage) {
  const ChoiceCase cases[] = {
      // Nothing set, or an English or C locale: English, as the tool always spoke.
      {"", "", "", "", std::nullopt, E},
      {"", "", "", "C", std::nullopt, E},
      {"", "", "", "POSIX", std::nullopt, E},
      {"", "", "", "C.UTF-8", std::nullopt, E},
      {"", "", "", "en_US.UTF-8", std::nullopt, E},
      // A Japanese locale in UTF-8, as each variable names it.
      {"", "", "", "ja_JP.UTF-8", std::nullopt, J},
      {"", "", "", "ja_JP.utf8", std::nullopt, J},
      {"", "", "", "ja_JP.UTF-8@modifier", std::nullopt, J},
      {"", "", "ja_JP.UTF-8", "", std::nullopt, J},
      {"", "ja_JP.UTF-8", "", "", std::nullopt, J},
      // POSIX's order: LC_ALL over LC_MESSAGES over LANG; empty is not set.
      {"", "C", "", "ja_JP.UTF-8", std::nullopt, E},
      {"", "", "C", "ja_JP.UTF-8", std::nullopt, E},
      {"", "ja_JP.UTF-8", "C", "C", std::nullopt, J},
      {"", "", "ja_JP.UTF-8", "en_US.UTF-8", std::nullopt, J},
      {"", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", std::nullopt, E},
      // Japanese in another code set, which the tool's UTF-8 would garble.
      {"", "", "", "ja_JP.eucJP", std::nullopt, E},
      {"", "", "", "ja_JP.SJIS", std::nullopt, E},
      {"", "", "", "ja_JP", std::nullopt, E},
      {"", "", "", "jav_ID.UTF-8", std::nullopt, E},  // Javanese, whose code only begins so
      // On Windows the UI language decides, whatever the variables say.
      {"", "", "", "", kJapaneseJapan, J},
      {"", "", "", "ja_JP.UTF-8", kEnglishUnitedStates, E},
      {"", "ja_JP.UTF-8", "", "", kEnglishUnitedStates, E},
      {"", "", "", "C", kJapaneseJapan, J},
      {"", "", "", "", 0x0011, J},  // Japanese without a region
      {"", "", "", "", 0x0412, E},  // Korean
      // The variable chooses over every other source, in any letter case.
      {"ja", "", "", "", std::nullopt, J},
      {"JA", "C", "C", "C", std::nullopt, J},
      {"ja", "", "", "ja_JP.eucJP", std::nullopt, J},
      {"ja_JP.UTF-8", "", "", "", kEnglishUnitedStates, J},
      {"en", "ja_JP.UTF-8", "", "", std::nullopt, E},
      {"En_GB", "", "", "", kJapaneseJapan, E},
      // A value that names neither language leaves the choice to the system.
      {"de", "", "", "ja_JP.UTF-8", std::nullopt, J},
      {"japanese", "", "", "", kEnglishUnitedStates, E},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string("chosen \"") + c.chosen + "\", LC_ALL \"" + c.lc_all +
                 "\", LC_MESSAGES \"" + c.lc_messages + "\", LANG \"" + c.lang + "\", UI " +
                 (c.ui_language ? std::to_string(*c.ui_language) : "none"));
    const LanguageSources sources{c.chosen, c.lc_all, c.lc_messages, c.lang, c.ui_language};
    EXPECT_EQ(ChooseLanguage(sources), c.language);
  }
}

// The sources are the process's own variables, by their names.
TEST(SystemLanguageSources, ReadsTheEnvironment) {
  const struct {
    const char* name;
    std::string LanguageSources::*field;
    const char* value;
  } variables[] = {
      {kLanguageVariable, &LanguageSources::chosen, "ja"},
      {"LC_ALL", &LanguageSources::lc_all, "C.UTF-8"},
      {"LC_MESSAGES", &LanguageSources::lc_messages, "ja_JP.UTF-8"},
      {"LANG", &LanguageSources::lang, "en_US.UTF-8"},
  };
  for (const auto& v : variables) {
    SCOPED_TRACE(v.name);
    const char* before = std::getenv(v.name);
    const std::string kept = before == nullptr ? "" : before;
    ASSERT_EQ(setenv(v.name, v.value, 1), 0);
    EXPECT_EQ(SystemLanguageSources().*v.field, v.value);
    ASSERT_EQ(unsetenv(v.name), 0);
    EXPECT_EQ(SystemLanguageSources().*v.field, "");
    if (before != nullptr) setenv(v.name, kept.c_str(), 1);
  }
  EXPECT_FALSE(SystemLanguageSources().ui_language.has_value()) << "natively no UI language";
}

}  // namespace
}  // namespace sb

// The language the game speaks: the system's settings read in gettext's order, the platform's
// preferred locales when no setting is there, English for C and POSIX and for languages the
// game does not have; and a locale's language code, never anything that could be a path.
#include "app/Language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(Language, ALocaleNamesItsLanguageCode) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr", "fr"}, {"pt-BR", "pt"}, {"es_ES@euro", "es"},
        {"IT_it", "it"},       {"C", "en"},  {"POSIX", "en"}, {"C.UTF-8", "en"},
        {"", ""},              {"d", ""},    {"../..", ""},   {"de/../x", ""},
        {"deutsch", ""},       {"1a", ""},
    };
    // clang-format on
    for (auto& [locale, code] : cases)
        EXPECT_EQ(languageOfLocale(locale), code) << locale;
}

TEST(Language, TheSystemsSettingsChooseInGettextsOrder) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::vector<std::string> preferred;
        const char* spoken;
    };
    // clang-format off
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}},                                   {},        "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}},   {},        "fr"},
        {{{"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "es_ES.UTF-8"}},       {},        "es"},
        {{{"LANG", "de_DE"}, {"LANGUAGE", "sv:it:fr"}},               {},        "it"},  // first one the game has
        {{{"LANG", "sv_SE"}, {"LANGUAGE", "nb:da"}},                  {},        "en"},  // none the game has
        {{{"LANG", "C"}, {"LANGUAGE", "de"}},                         {},        "en"},  // C ignores LANGUAGE
        {{{"LC_ALL", "POSIX"}, {"LANG", "fr_FR"}},                    {},        "en"},
        {{{"LANG", "C.UTF-8"}},                                       {"de_DE"}, "en"},
        {{{"LANG", ""}, {"LC_ALL", ""}},                              {"pt_BR"}, "pt"},  // empty is unset
        {{},                                                          {"sv", "it_IT"}, "it"},
        {{},                                                          {},        "en"},
        {{{"LANG", "../../etc"}},                                     {},        "en"},
    };
    // clang-format on
    for (auto& c : cases) {
        auto get = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string described;
        for (auto& [k, v] : c.env)
            described += k + "=" + v + " ";
        EXPECT_EQ(systemLanguage(get, c.preferred), c.spoken) << described;
    }
}

TEST(Language, OnlyTheGamesLanguagesHaveAFolder) {
    EXPECT_EQ(gameLanguages().front(), "en");
    EXPECT_EQ(languageFolder("en"), "");
    EXPECT_EQ(languageFolder("de"), "lang/de");
    EXPECT_EQ(languageFolder("sv"), "");
    EXPECT_EQ(languageFolder("../de"), "");
    EXPECT_FALSE(isGameLanguage(""));
}

} // namespace

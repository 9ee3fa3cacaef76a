// The language the game speaks: English, or one of the languages whose spoken lines and
// pictured words the asset tree carries under lang/<code>/, at the English files' names.
// Chosen from the system's settings, or by the player's own choice on the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The languages the game speaks, as language codes, English first.
const std::vector<std::string>& gameLanguages();
// Whether a code is one of them.
bool isGameLanguage(const std::string& code);
// The language code of a locale name ("de_DE.UTF-8", "pt-BR", "fr"); empty when the name is
// no plain language code, and "en" for the C and POSIX locales.
std::string languageOfLocale(const std::string& locale);
// The first game language among the system's: the LANGUAGE list, then the locale named by
// LC_ALL, LC_MESSAGES or LANG (the first set) on Linux, unless that locale is C or POSIX;
// when none of those is set, the preferred locales the platform reports. English otherwise.
std::string systemLanguage(const std::function<const char*(const char*)>& getenv,
                           const std::vector<std::string>& preferredLocales);
// The preferred locales the platform reports (SDL's list: the device's on Android).
std::vector<std::string> platformLocales();
// The asset folder of a language's own files, relative to the asset root; empty for English.
std::string languageFolder(const std::string& code);

/*
 * Reduces locale names from the environment or the platform to one of the game's language codes,
 * and maps a code to its asset folder. systemLanguage lines up candidate names by preference,
 * languageOfLocale cuts each to a bare code, and the first that gameLanguages lists wins, with
 * English as the fallback.
 */
#include "app/Language.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <sstream>

const std::vector<std::string>& gameLanguages() {
    static const std::vector<std::string> codes = {"en", "de", "fr", "es", "it", "pt"};
    return codes;
}

bool isGameLanguage(const std::string& code) {
    auto& codes = gameLanguages();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string languageOfLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier], or a tag with a dash ("pt-BR").
    std::string code = locale.substr(0, locale.find_first_of("_-.@"));
    if (code == "C" || code == "POSIX")
        return "en";
    // "pt-BR" arrives here as "pt" and passes; "german" or an empty name gives an empty code,
    // which matches no game language.
    if (code.size() < 2 || code.size() > 3)
        return "";
    for (char& c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return "";
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

std::string systemLanguage(const std::function<const char*(const char*)>& getenv,
                           const std::vector<std::string>& preferredLocales) {
    auto value = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale.empty())
            locale = value(name);
    std::vector<std::string> wanted;
    if (locale.empty()) {
        wanted = preferredLocales;
    } else if (std::string base = locale.substr(0, locale.find('.')); base == "C" || base == "POSIX") {
        // The C or POSIX locale: untranslated, whatever LANGUAGE says (as gettext does).
        return "en";
    } else {
        // LANGUAGE goes ahead of the locale: "nl:fr" with "de_DE.UTF-8" tries nl, fr, then de, and
        // picks French. An empty item is passed over.
        std::istringstream list(value("LANGUAGE"));
        for (std::string item; std::getline(list, item, ':');)
            wanted.push_back(item);
        wanted.push_back(locale);
    }
    for (auto& item : wanted) {
        std::string code = languageOfLocale(item);
        if (isGameLanguage(code))
            return code;
    }
    return "en";
}

std::vector<std::string> platformLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // The list ends at an entry without a language. The strings are copied out before the list is
    // freed.
    for (SDL_Locale* l = locales; l && l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
    SDL_free(locales);
    return out;
}

std::string languageFolder(const std::string& code) {
    return code == "en" || !isGameLanguage(code) ? "" : "lang/" + code;
}

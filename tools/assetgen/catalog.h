// Translation catalogs: the game's gettext files (po/<lang>.po, listed in po/LINGUAS), read
// so that every spoken line and every word drawn in a picture can be made once per language.
// An entry's context is the asset's path in the tree, its message the English text.
// Header-only, so the asset tests read the catalogs the way the generator does.
#pragma once

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace hd::assetgen {

struct Catalog {
    std::string language; // the catalog's code ("de")
    // (context, English text) -> translation; entries marked fuzzy or left empty are not here.
    std::map<std::pair<std::string, std::string>, std::string> messages;
    // Every (context, English text) the file lists, translated or not.
    std::set<std::pair<std::string, std::string>> listed;
    // The translation of a text in a context, or empty when the catalog has none.
    std::string find(const std::string& context, const std::string& text) const;
};

namespace detail {

// The text of one quoted PO string ("..." with C escapes); false when it is not one.
inline bool unquote(const std::string& s, std::string& out) {
    size_t b = s.find('"'), e = s.rfind('"');
    if (b == std::string::npos || e <= b)
        return false;
    for (size_t i = b + 1; i < e; ++i) {
        char c = s[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= e)
            return false;
        switch (s[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace detail

inline std::string Catalog::find(const std::string& context, const std::string& text) const {
    auto it = messages.find({context, text});
    return it == messages.end() ? "" : it->second;
}

// Reads one catalog; appends problems (file and line) and returns what it holds.
inline Catalog readCatalog(const std::string& path, const std::string& language,
                    std::vector<std::string>& problems) {
    Catalog catalog;
    catalog.language = language;
    std::ifstream in(path);
    if (!in) {
        problems.push_back(path + ": cannot read");
        return catalog;
    }
    std::string context, id, str, *field = nullptr;
    bool fuzzy = false, fuzzyNext = false;
    auto flush = [&] {
        if (!id.empty())
            catalog.listed.insert({context, id});
        if (!id.empty() && !str.empty() && !fuzzy)
            catalog.messages[{context, id}] = str;
        context.clear();
        id.clear();
        str.clear();
        field = nullptr;
        fuzzy = false;
    };
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number);
        if (line.rfind("#,", 0) == 0) {
            fuzzyNext = line.find("fuzzy") != std::string::npos;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::string* next = nullptr;
        if (line.rfind("msgctxt ", 0) == 0)
            next = &context;
        else if (line.rfind("msgid ", 0) == 0)
            next = &id;
        else if (line.rfind("msgstr ", 0) == 0)
            next = &str;
        else if (line[0] != '"') {
            problems.push_back(where + ": not a catalog line");
            continue;
        }
        if (next) {
            // A new entry starts with its context, or with its message when it has none.
            if (next == &context || (next == &id && field != &context)) {
                flush();
                fuzzy = fuzzyNext;
                fuzzyNext = false;
            }
            field = next;
        }
        if (!field || !detail::unquote(line, *field))
            problems.push_back(where + ": not a quoted string");
    }
    flush();
    return catalog;
}

// The language codes a folder's LINGUAS file lists, in its order.
inline std::vector<std::string> listedLanguages(const std::string& folder,
                                         std::vector<std::string>& problems) {
    std::ifstream in(folder + "/LINGUAS");
    if (!in) {
        problems.push_back(folder + "/LINGUAS: cannot read");
        return {};
    }
    std::vector<std::string> codes;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        std::istringstream words(line);
        for (std::string code; words >> code;) {
            bool plain = code.size() >= 2 && code.size() <= 3;
            for (char c : code)
                plain = plain && c >= 'a' && c <= 'z';
            if (plain)
                codes.push_back(code);
            else
                problems.push_back(folder + "/LINGUAS: '" + code + "' is not a language code");
        }
    }
    return codes;
}

} // namespace hd::assetgen

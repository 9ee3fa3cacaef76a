// Translation catalogs: the game's gettext files (po/<lang>.po, listed in po/LINGUAS), read
// so that every spoken line and every word drawn in a picture can be made once per language.
// An entry's context is the asset's path in the tree, its message the English text.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hd::assetgen {

struct Catalog {
    std::string language; // the catalog's code ("de")
    // (context, English text) -> translation; entries marked fuzzy or left empty are not here.
    std::map<std::pair<std::string, std::string>, std::string> messages;
    // The translation of a text in a context, or empty when the catalog has none.
    std::string find(const std::string& context, const std::string& text) const;
};

// Reads one catalog; appends problems (file and line) and returns what it holds.
Catalog readCatalog(const std::string& path, const std::string& language,
                    std::vector<std::string>& problems);
// The language codes a folder's LINGUAS file lists, in its order.
std::vector<std::string> listedLanguages(const std::string& folder,
                                         std::vector<std::string>& problems);

} // namespace hd::assetgen

#include "manifest.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::assetgen {
namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(trim(cur));
    return parts;
}

bool parseKind(const std::string& s, Kind& kind) {
    static const std::map<std::string, Kind> kinds = {
        {"png", Kind::Png},     {"speech", Kind::Speech}, {"sound", Kind::Sound},
        {"music", Kind::Music}, {"plist", Kind::Plist},   {"layout", Kind::Layout}};
    auto it = kinds.find(s);
    if (it == kinds.end())
        return false;
    kind = it->second;
    return true;
}

// Names come from our own manifest, but they still become paths under the output
// folder, so anything that could climb out of it is refused.
bool safeRelative(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos)
        return false;
    for (auto& part : split(p, '/'))
        if (part == ".." || part.empty())
            return false;
    return true;
}

} // namespace

std::string treePath(const Entry& entry) {
    return entry.folder == "." ? entry.name : entry.folder + "/" + entry.name;
}

std::vector<std::string> parseManifest(const std::string& path, std::vector<Entry>& out) {
    std::vector<std::string> problems;
    std::ifstream in(path);
    if (!in) {
        problems.push_back(path + ": cannot read");
        return problems;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = path + ":" + std::to_string(number);
        std::string t = trim(line);
        if (t.empty() || t.front() == '#')
            continue;
        auto fields = split(t, '|');
        if (fields.size() != 6) {
            problems.push_back(where + ": expected 6 fields separated by '|'");
            continue;
        }
        Entry e;
        e.source = where;
        e.folder = fields[0];
        e.name = fields[1];
        e.text = fields[5];
        if (!(e.folder == "." || safeRelative(e.folder)) || !safeRelative(e.name)) {
            problems.push_back(where + ": unsafe folder or name");
            continue;
        }
        if (!parseKind(fields[2], e.kind)) {
            problems.push_back(where + ": unknown kind '" + fields[2] + "'");
            continue;
        }
        const std::string& size = fields[3];
        if (e.kind == Kind::Png) {
            if (std::sscanf(size.c_str(), "%dx%d", &e.width, &e.height) != 2 || e.width <= 0 ||
                e.height <= 0 || e.width > 4096 || e.height > 4096) {
                problems.push_back(where + ": picture size must be WxH");
                continue;
            }
        } else if (e.kind == Kind::Sound || e.kind == Kind::Music) {
            char* end = nullptr;
            e.seconds = std::strtod(size.c_str(), &end);
            if (end == size.c_str() || *end != '\0' || e.seconds <= 0 || e.seconds > 120) {
                problems.push_back(where + ": sound length must be seconds");
                continue;
            }
        }
        std::istringstream words(fields[4]);
        words >> e.recipe;
        std::string kv;
        while (words >> kv) {
            auto eq = kv.find('=');
            if (eq == std::string::npos) {
                problems.push_back(where + ": parameter '" + kv + "' is not key=value");
                continue;
            }
            e.params[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        if (e.recipe.empty()) {
            problems.push_back(where + ": no recipe");
            continue;
        }
        out.push_back(std::move(e));
    }
    return problems;
}

std::vector<std::string> parseManifestFolder(const std::string& folder, std::vector<Entry>& out) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto& item : std::filesystem::directory_iterator(folder, ec))
        if (item.path().extension() == ".txt")
            files.push_back(item.path().string());
    if (ec)
        return {folder + ": " + ec.message()};
    std::sort(files.begin(), files.end());
    std::vector<std::string> problems;
    for (auto& f : files) {
        auto p = parseManifest(f, out);
        problems.insert(problems.end(), p.begin(), p.end());
    }
    return problems;
}

std::string param(const Entry& entry, const std::string& key, const std::string& fallback) {
    auto it = entry.params.find(key);
    return it == entry.params.end() ? fallback : it->second;
}

double paramNumber(const Entry& entry, const std::string& key, double fallback) {
    auto it = entry.params.find(key);
    if (it == entry.params.end())
        return fallback;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    return end == it->second.c_str() ? fallback : v;
}

} // namespace hd::assetgen

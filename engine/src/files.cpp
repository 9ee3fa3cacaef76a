#include "engine/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace hd::files {
namespace {

std::string withSeparator(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string g_root;
std::vector<std::string> g_searchPaths;
std::string g_writable;

} // namespace

void setAssetRoot(const std::string& root) {
    g_root = withSeparator(root);
}
const std::string& assetRoot() {
    return g_root;
}
void addSearchPath(const std::string& folder) {
    g_searchPaths.push_back(withSeparator(folder));
}
void clearSearchPaths() {
    g_searchPaths.clear();
}
const std::vector<std::string>& searchPaths() {
    return g_searchPaths;
}

std::optional<std::string> resolve(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    std::error_code ec;
    if (name.front() == '/')
        return std::filesystem::is_regular_file(name, ec) ? std::optional(name) : std::nullopt;
    std::string direct = g_root + name;
    if (std::filesystem::is_regular_file(direct, ec))
        return direct;
    for (auto& folder : g_searchPaths) {
        std::string candidate = g_root + folder + name;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> readText(const std::string& name) {
    auto path = resolve(name);
    if (!path)
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void setWritablePath(const std::string& folder) {
    g_writable = withSeparator(folder);
}

std::string writablePath() {
    if (g_writable.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
        std::string base = xdg && *xdg == '/' ? std::string(xdg)
                                              : std::string(home ? home : ".") + "/.local/share";
        g_writable = withSeparator(base + "/helping-day");
    }
    std::error_code ec;
    std::filesystem::create_directories(g_writable, ec);
    return g_writable;
}

} // namespace hd::files

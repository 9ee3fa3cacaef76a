#include "engine/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

namespace hd::files {
namespace {

std::string withSeparator(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// A plain stat: scene building looks up dozens of names in several folders.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string g_root;
std::vector<std::string> g_searchPaths;
std::string g_overlay;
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
    g_overlay.clear();
}
const std::vector<std::string>& searchPaths() {
    return g_searchPaths;
}
void setOverlay(const std::string& folder) {
    g_overlay = withSeparator(folder);
}
const std::string& overlay() {
    return g_overlay;
}

namespace {

// A name in one tree: its top, then each search folder.
std::optional<std::string> resolveIn(const std::string& top, const std::string& name) {
    std::string direct = top + name;
    if (isRegularFile(direct))
        return direct;
    for (auto& folder : g_searchPaths) {
        std::string candidate = top + folder + name;
        if (isRegularFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> resolve(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    if (name.front() == '/')
        return isRegularFile(name) ? std::optional(name) : std::nullopt;
    if (!g_overlay.empty())
        if (auto found = resolveIn(g_root + g_overlay, name))
            return found;
    return resolveIn(g_root, name);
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

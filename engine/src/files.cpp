#include "engine/files.h"

#include "engine_parts.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace hd::files {

namespace {

std::string withSeparator(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

AssetState& state() {
    return parts().assets;
}

// The default writable folder: the XDG base-directory rule where it applies, SDL's
// preference folder (Android's app-private storage) elsewhere.
std::string defaultWritablePath(const EngineDef& def) {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    std::string base =
        xdg && *xdg == '/' ? std::string(xdg) : std::string(home ? home : ".") + "/.local/share";
    return withSeparator(base + "/" + def.application);
#else
    char* pref = SDL_GetPrefPath(def.organisation.c_str(), def.application.c_str());
    std::string path = pref ? pref : "./";
    SDL_free(pref);
    return withSeparator(path);
#endif
}

} // namespace

void setAssetRoot(const std::string& root) {
    state().root = withSeparator(root);
}

const std::string& assetRoot() {
    return state().root;
}

void addSearchPath(const std::string& folder) {
    auto& paths = state().searchPaths;
    std::string entry = withSeparator(folder);
    if (std::find(paths.begin(), paths.end(), entry) == paths.end())
        paths.push_back(std::move(entry));
}

void clearSearchPaths() {
    state().searchPaths.clear();
    state().overlay.clear();
}

const std::vector<std::string>& searchPaths() {
    return state().searchPaths;
}

void setAssetSource(std::shared_ptr<AssetSource> source) {
    state().source = source ? std::move(source) : fileAssetSource();
}

AssetSource& assetSource() {
    return *state().source;
}

std::shared_ptr<AssetSource> sharedAssetSource() {
    return state().source;
}

void setOverlay(const std::string& folder) {
    state().overlay = folder.empty() ? std::string() : withSeparator(folder);
}

const std::string& overlay() {
    return state().overlay;
}

namespace {

// A name in one tree: its top, then each search folder.
std::optional<std::string> resolveIn(const AssetSource& source, const std::string& top,
                                     const std::vector<std::string>& folders,
                                     const std::string& name) {
    std::string direct = top + name;
    if (source.exists(direct))
        return direct;
    for (auto& folder : folders) {
        std::string candidate = top + folder + name;
        if (source.exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> resolve(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    const AssetState& s = state();
    const AssetSource& source = *s.source;
    if (name.front() == '/')
        return source.exists(name) ? std::optional(name) : std::nullopt;
    if (!s.overlay.empty())
        if (auto found = resolveIn(source, s.root + s.overlay, s.searchPaths, name))
            return found;
    return resolveIn(source, s.root, s.searchPaths, name);
}

SDL_RWops* open(const std::string& path) {
    return state().source->open(path);
}

std::optional<std::string> readPath(const std::string& path) {
    SDL_RWops* in = open(path);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = SDL_RWread(in, buffer, 1, sizeof buffer)) > 0)
        text.append(buffer, got);
    SDL_RWclose(in);
    return text;
}

std::optional<std::string> readText(const std::string& name) {
    auto path = resolve(name);
    return path ? readPath(*path) : std::nullopt;
}

void setWritablePath(const std::string& folder) {
    state().writable = withSeparator(folder);
}

std::string writablePath() {
    AssetState& s = state();
    if (s.writable.empty())
        s.writable = defaultWritablePath(parts().def);
    std::error_code ec;
    std::filesystem::create_directories(s.writable, ec);
    return s.writable;
}

} // namespace hd::files

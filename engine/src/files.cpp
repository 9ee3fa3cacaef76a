/*
 * Turns asset names into paths, reads them through the engine's asset source, and guards the
 * places where output files are written. The root, overlay, search folders and source live in the
 * engine's AssetState, so an engine has to exist before these functions are called. A read by name
 * goes through resolve, which picks the path, and then readPath, which pulls the bytes from the
 * source. Output takes another route: openOutput works on the plain file system and hands back a
 * stdio file only for a regular file.
 */
#include "engine/files.h"

#include "engine_parts.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hd::files {

namespace {

// An empty path stays empty: adding a separator would turn "no folder" into "/", the root of the
// file system.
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
    // SDL allocates this string and the caller frees it; SDL_free accepts null, so the failed case
    // needs no branch of its own.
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
    // The separator is added before the comparison, so "ui" and "ui/" count as one folder, which
    // keeps its first place in the search order.
    std::string entry = withSeparator(folder);
    if (std::find(paths.begin(), paths.end(), entry) == paths.end())
        paths.push_back(std::move(entry));
}

void clearSearchPaths() {
    state().searchPaths.clear();
    // The overlay goes too, so names are then looked for directly under the root.
    state().overlay.clear();
}

const std::vector<std::string>& searchPaths() {
    return state().searchPaths;
}

void setAssetSource(std::shared_ptr<AssetSource> source) {
    // A null source falls back to the file source, which keeps the pointer that assetSource
    // dereferences set.
    state().source = source ? std::move(source) : fileAssetSource();
}

AssetSource& assetSource() {
    return *state().source;
}

// Shares ownership, so a holder can go on using this source after setAssetSource has put another
// in its place.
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

// A name in one tree: its top, then each search folder; the first candidate `has`.
template <class Has>
std::optional<std::string> findIn(const std::string& top, const std::vector<std::string>& folders,
                                  const std::string& name, const Has& has) {
    std::string direct = top + name;
    if (has(direct))
        return direct;
    for (auto& folder : folders) {
        std::string candidate = top + folder + name;
        if (has(candidate))
            return candidate;
    }
    return std::nullopt;
}

// A name in the overlay's tree, then in the root's.
template <class Has>
std::optional<std::string> find(const AssetState& s, const std::string& name, const Has& has) {
    // With root "assets/", overlay "alt/" and search folder "ui/", the name "a.png" is tried as
    // assets/alt/a.png, assets/alt/ui/a.png, assets/a.png and assets/ui/a.png, in that order.
    if (!s.overlay.empty())
        if (auto found = findIn(s.root + s.overlay, s.searchPaths, name, has))
            return found;
    return findIn(s.root, s.searchPaths, name, has);
}

} // namespace

std::optional<std::string> resolve(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    const AssetState& s = state();
    const AssetSource& source = *s.source;
    // An absolute path skips the root, the overlay and the search folders.
    if (name.front() == '/')
        return source.exists(name) ? std::optional(name) : std::nullopt;
    // With an index of the tree, the candidate it names is looked at once on the disk (a file
    // may have gone since); a name it does not hold is looked for in every folder.
    if (indexed()) {
        const auto& index = *s.index;
        auto found = find(s, name, [&](const std::string& p) { return index.count(p) > 0; });
        if (found && source.exists(*found))
            return found;
    }
    return find(s, name, [&](const std::string& p) { return source.exists(p); });
}

SDL_RWops* open(const std::string& path) {
    return state().source->open(path);
}

std::optional<std::string> readPath(const std::string& path, std::size_t maxBytes, bool& tooLong) {
    tooLong = false;
    SDL_RWops* in = open(path);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = SDL_RWread(in, buffer, 1, sizeof buffer)) > 0) {
        // Compared by subtraction, which cannot wrap because text never grows past maxBytes. With
        // a limit of 20000, a first read of 16384 leaves 3616, so a next read of 4000 sets
        // tooLong; a file of exactly maxBytes is accepted.
        if (got > maxBytes - text.size()) {
            tooLong = true;
            break;
        }
        text.append(buffer, got);
    }
    SDL_RWclose(in);
    if (tooLong)
        return std::nullopt;
    return text;
}

std::optional<std::string> readPath(const std::string& path) {
    bool tooLong = false;
    return readPath(path, SIZE_MAX, tooLong);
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
    // Worked out on first use and kept, unless setWritablePath has already chosen a folder.
    if (s.writable.empty())
        s.writable = defaultWritablePath(parts().def);
    std::error_code ec;
    // The error code overload does not throw for a folder that cannot be made; the path is
    // returned all the same, and the caller meets the failure when it writes there.
    std::filesystem::create_directories(s.writable, ec);
    return s.writable;
}

namespace {

const char* typeName(mode_t mode) {
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace

bool mayWriteOutput(const std::string& path, std::string& why) {
    struct stat st {};
    // lstat looks at a link itself instead of its target, so a link to a regular file is refused
    // as well. A path with nothing there may be written; other lstat errors refuse it, with the
    // reason in why.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        why = std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    why = std::string(typeName(st.st_mode)) + " is there; only a regular file is replaced";
    return false;
}

std::FILE* openOutput(const std::string& path, std::string& why) {
    if (!mayWriteOutput(path, why))
        return nullptr;
    // Opened without truncating and checked again on the open file, so a link or a device put
    // there after the check is neither followed nor emptied.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link.
        why = errno == ELOOP ? "a symbolic link is there; only a regular file is replaced"
                             : std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = std::string(typeName(st.st_mode)) + " is there; only a regular file is replaced";
        ::close(fd);
        return nullptr;
    }
    // O_NONBLOCK was there so that opening a pipe without a reader could not hang. The file is now
    // known to be regular, so it is emptied and the flag is taken off before stdio uses it.
    int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "w");
    // Until fdopen succeeds the descriptor still belongs to this function; afterwards fclose on
    // the returned file closes it.
    if (!file) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

} // namespace hd::files

/*
 * Provides assets from two kinds of source, the file system and a map of byte strings in memory,
 * both read through SDL streams. Each source also gives a stamp for a path, by which a caller can
 * tell that the content has changed. probe() returns stream and stamp together; for ordinary files
 * it uses a stream built here on pread, which suits callers that need only a few bytes. On
 * Android, relative paths name packed assets, so they are opened through SDL instead of system
 * calls.
 */
#include "engine/assets.h"

#include "file_stamp.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hd {

// The general way for a source: open, then ask for the stamp by path. When opening fails the stamp
// is reset, so the caller never keeps an old one.
SDL_RWops* AssetSource::probe(const std::string& path, AssetStamp& stamp) const {
    SDL_RWops* in = open(path);
    stamp = in ? this->stamp(path) : AssetStamp{};
    return in;
}

namespace {

// A file read at offsets with pread: a header costs one call and no buffer.
struct PositionedFile {
    int fd = -1;
    Sint64 offset = 0, size = 0;
};

PositionedFile& positioned(SDL_RWops* rw) {
    return *static_cast<PositionedFile*>(rw->hidden.unknown.data1);
}

SDL_RWops* openPositioned(const std::string& path, AssetStamp& stamp) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Taken from the open descriptor, not the path, so it describes the file being read even if
    // the path is replaced meanwhile.
    stamp = fileStamp(fd);
    if (fd < 0 || !stamp.valid()) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        ::close(fd);
        return nullptr;
    }
    // The stream owns this object and the descriptor until its close callback frees both. The size
    // is the one at opening; later growth does not change what size and seek report.
    rw->hidden.unknown.data1 = new PositionedFile{fd, 0, stamp.size};
    rw->size = [](SDL_RWops* self) -> Sint64 { return positioned(self).size; };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        PositionedFile& f = positioned(self);
        // With a size of 100, an offset of -8 from the end lands on 92. Positions past the end are
        // accepted, and a read there returns 0.
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? f.offset : f.size;
        if (base + offset < 0)
            return SDL_SetError("seek before the start");
        return f.offset = base + offset;
    };
    rw->read = [](SDL_RWops* self, void* out, size_t size, size_t count) -> size_t {
        PositionedFile& f = positioned(self);
        if (size == 0)
            return 0;
        ssize_t got = ::pread(f.fd, out, size * count, static_cast<off_t>(f.offset));
        if (got <= 0)
            return 0;
        f.offset += got;
        // Counts whole items: 10 bytes read with an item size of 4 return 2, though the offset has
        // moved by 10.
        return static_cast<size_t>(got) / size;
    };
    rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
    rw->close = [](SDL_RWops* self) -> int {
        PositionedFile* f = &positioned(self);
        int status = ::close(f->fd);
        delete f;
        SDL_FreeRW(self);
        return status;
    };
    return rw;
}

class FileAssetSource : public AssetSource {
public:
    bool listsFiles() const override {
#if defined(__ANDROID__)
        return false; // relative paths are the package's assets, which cannot be listed
#else
        return true;
#endif
    }

    SDL_RWops* open(const std::string& path) const override {
        return SDL_RWFromFile(path.c_str(), "rb");
    }

    bool exists(const std::string& path) const override {
#if defined(__ANDROID__)
        // Packed assets cannot be looked at, only opened.
        if (path.empty() || path.front() != '/') {
            SDL_RWops* in = open(path);
            if (in)
                SDL_RWclose(in);
            return in != nullptr;
        }
#endif
        // A plain stat: scene building looks up dozens of names in several folders.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    AssetStamp stamp(const std::string& path) const override {
#if defined(__ANDROID__)
        if (path.empty() || path.front() != '/') {
            // The package does not change while the game runs: its size is stamp enough.
            SDL_RWops* in = open(path);
            if (!in)
                return {};
            AssetStamp s{SDL_RWsize(in), 0, 0};
            SDL_RWclose(in);
            return s;
        }
#endif
        return fileStamp(path);
    }

    // Packed assets have no path that ::open could use, so they take the base class's way through
    // SDL.
    SDL_RWops* probe(const std::string& path, AssetStamp& stamp) const override {
#if defined(__ANDROID__)
        if (path.empty() || path.front() != '/')
            return AssetSource::probe(path, stamp);
#endif
        return openPositioned(path, stamp);
    }
};

} // namespace

std::shared_ptr<AssetSource> fileAssetSource() {
    return std::make_shared<FileAssetSource>();
}

void MemoryAssetSource::add(const std::string& path, std::string bytes) {
    // The version rises with each add, so replacing 3 bytes with 3 others still changes the stamp,
    // say from {3, 1, 0} to {3, 2, 0}.
    assets_[path] = {std::move(bytes), ++versions_};
}

SDL_RWops* MemoryAssetSource::open(const std::string& path) const {
    auto it = assets_.find(path);
    if (it == assets_.end())
        return nullptr;
    // The stream reads the stored bytes in place, so the entry must not be replaced while the
    // stream is open.
    return SDL_RWFromConstMem(it->second.bytes.data(), static_cast<int>(it->second.bytes.size()));
}

bool MemoryAssetSource::exists(const std::string& path) const {
    return assets_.count(path) > 0;
}

AssetStamp MemoryAssetSource::stamp(const std::string& path) const {
    auto it = assets_.find(path);
    if (it == assets_.end())
        return {};
    return {static_cast<long long>(it->second.bytes.size()), it->second.version, 0};
}

} // namespace hd

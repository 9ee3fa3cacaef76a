// Asset sources: every asset the engine reads (pictures, layout and particle files,
// sounds, the window icon) is opened through one source as an SDL_RWops stream. The
// file source reads the file system; on Android SDL reads relative paths from the
// assets packed in the application package. A memory source serves assets held in
// memory (tests, or a game that carries its assets inside the program). Sources are
// read from worker threads too, so their functions are safe from any thread.
#pragma once

#include <map>
#include <memory>
#include <string>

struct SDL_RWops;

namespace hd {

// Which version of an asset is there, so that caches of what was read notice a rewrite.
struct AssetStamp {
    long long size = -1, modifiedNs = 0, inode = 0;
    bool operator==(const AssetStamp&) const = default;
    // Whether the asset was there to be looked at.
    bool valid() const { return size >= 0; }
};

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // Opens an asset for reading; nullptr if there is none. The caller closes the stream.
    virtual SDL_RWops* open(const std::string& path) const = 0;
    // Whether an asset is there (scene building asks this of dozens of names).
    virtual bool exists(const std::string& path) const = 0;
    // The asset's version; an invalid stamp if it is not there.
    virtual AssetStamp stamp(const std::string& path) const = 0;
    // Opens an asset for a few small reads (a picture's header) and gives its stamp; by
    // default open() and stamp().
    virtual SDL_RWops* probe(const std::string& path, AssetStamp& stamp) const;
    // Whether its assets are the files on the disk at their paths, so a folder's can be listed.
    virtual bool listsFiles() const { return false; }
};

// Files: absolute paths and paths relative to the working folder (on Android, relative
// paths are the assets in the package).
std::shared_ptr<AssetSource> fileAssetSource();

// Assets held in memory, keyed by the full path the engine asks for (asset root + name).
class MemoryAssetSource : public AssetSource {
public:
    // Adds (or replaces) an asset; not while other threads read the source.
    void add(const std::string& path, std::string bytes);
    SDL_RWops* open(const std::string& path) const override;
    bool exists(const std::string& path) const override;
    AssetStamp stamp(const std::string& path) const override;

private:
    struct Entry {
        std::string bytes;
        long long version = 0;
    };
    std::map<std::string, Entry> assets_;
    long long versions_ = 0;
};

} // namespace hd

#include "engine/assets.h"

#include "file_stamp.h"

#include <SDL.h>

#include <sys/stat.h>

namespace hd {
namespace {

class FileAssetSource : public AssetSource {
public:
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
};

} // namespace

std::shared_ptr<AssetSource> fileAssetSource() {
    return std::make_shared<FileAssetSource>();
}

void MemoryAssetSource::add(const std::string& path, std::string bytes) {
    assets_[path] = {std::move(bytes), ++versions_};
}

SDL_RWops* MemoryAssetSource::open(const std::string& path) const {
    auto it = assets_.find(path);
    if (it == assets_.end())
        return nullptr;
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

#include "engine/textures.h"

#include "asset_index.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/tasks.h"
#include "engine_parts.h"
#include "picture_decoder.h"

#include <SDL.h>

#include <chrono>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace hd {

namespace {

// The decoder marks pictures with no transparency by the surface's blend mode.
bool drawsWithoutBlending(SDL_Surface* surface) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    return SDL_GetSurfaceBlendMode(surface, &mode) == 0 && mode == SDL_BLENDMODE_NONE;
}

} // namespace

Texture::Texture(SDL_Surface* surface, std::string path)
    : surface_(surface), failed_(!surface), path_(std::move(path)) {
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
        opaque_ = drawsWithoutBlending(surface_);
    }
}

Texture::Texture(std::string path, int width, int height)
    : decode_(std::make_shared<PictureDecode>(files::sharedAssetSource(), path)),
      path_(std::move(path)), width_(width), height_(height) {}

Texture::~Texture() {
    if (pictureUploadRenderer() && (surface_ || gpu_)) {
        // A window draws: the frame that lets a scene go only notes what to free.
        parts().pictureState.retired.push_back({surface_, gpu_, gpuOwner_, gpuGeneration_});
        return;
    }
    dropGpuCopy();
    if (surface_)
        SDL_FreeSurface(surface_);
}

namespace {

void freeRetired(const RetiredPicture& picture) {
    if (picture.copy && rendererGeneration(picture.owner) == picture.generation)
        SDL_DestroyTexture(picture.copy);
    if (picture.pixels)
        SDL_FreeSurface(picture.pixels);
}

} // namespace

void Texture::releaseRetired(double budgetMs) {
    auto& retired = parts().pictureState.retired;
    auto start = std::chrono::steady_clock::now();
    while (!retired.empty() && (budgetMs < 0 || std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - start)
                                                        .count() < budgetMs)) {
        RetiredPicture picture = retired.front();
        retired.pop_front();
        freeRetired(picture);
    }
}

PictureState::~PictureState() {
    for (const RetiredPicture& picture : retired)
        freeRetired(picture);
}

void Texture::dropPixels() {
    if (!surface_ || !decode_ || !gpu_)
        return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    failed_ = false;
    decode_ = std::make_shared<PictureDecode>(files::sharedAssetSource(), path_);
}

void Texture::takePixels(SDL_Surface* surface) const {
    surface_ = surface;
    failed_ = !surface;
    if (surface)
        opaque_ = drawsWithoutBlending(surface);
    if (!surface) {
        HD_LOGW("assets", "cannot decode %s: %s", path_.c_str(), decode_->whyNot().c_str());
    } else if (surface->w != width_ || surface->h != height_) {
        // Drawing goes by the copy's own size, so the picture still fills its rectangle.
        HD_LOGW("assets", "%s decodes to %dx%d, not the %dx%d its header gives", path_.c_str(),
                surface->w, surface->h, width_, height_);
    }
}

void Texture::takeFinishedPixels() const {
    if (!decoded() && decode_ && decode_->ready())
        takePixels(decode_->take());
}

SDL_Surface* Texture::surface() const {
    if (!decoded() && decode_)
        takePixels(decode_->take());
    return surface_;
}

void Texture::prefetch() const {
    if (decoded() || !decode_)
        return;
    // The pixels come back through the main task queue and go on to the window's renderer
    // soon after, so the frame that first draws the picture finds it ready.
    PictureDecode::request(decode_, [weak = weak_from_this()] { arrived(weak); });
}

void Texture::arrived(const std::weak_ptr<const Texture>& weak) {
    auto self = weak.lock();
    if (!self)
        return;
    self->takeFinishedPixels();
    if (pictureUploadRenderer())
        parts().pictureState.arrived.push_back(weak);
}

void Texture::uploadArrived(SDL_Renderer* renderer, double budgetMs) {
    // A scene's pictures often arrive together; copying them all in one frame would make that
    // frame long, so each frame copies for so long and leaves the rest to the next. A copy is
    // started only when the time copies have taken per pixel lately says it fits what is left
    // of the budget (the first of a frame always starts, so a large picture is not left
    // waiting until a frame has to draw it).
    PictureState& state = parts().pictureState;
    auto& pictures = state.arrived;
    using Ms = std::chrono::duration<double, std::milli>;
    auto start = std::chrono::steady_clock::now();
    bool first = true;
    while (!pictures.empty()) {
        auto picture = pictures.front().lock();
        if (!picture || picture->gpuOwner_ == renderer) {
            pictures.pop_front();
            continue;
        }
        double pixels = double(picture->width_) * picture->height_;
        double spent = Ms(std::chrono::steady_clock::now() - start).count();
        if (!first && spent + pixels * state.uploadMsPerPixel >= budgetMs)
            break;
        pictures.pop_front();
        auto before = std::chrono::steady_clock::now();
        picture->gpuTexture(renderer);
        double took = Ms(std::chrono::steady_clock::now() - before).count();
        if (pixels > 0) {
            double perPixel = took / pixels;
            state.uploadMsPerPixel = state.uploadMsPerPixel == 0
                                         ? perPixel
                                         : 0.75 * state.uploadMsPerPixel + 0.25 * perPixel;
        }
        first = false;
    }
}

void Texture::dropGpuCopy() const {
    if (gpu_ && rendererGeneration(gpuOwner_) == gpuGeneration_)
        SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) const {
    std::uint64_t generation = rendererGeneration(renderer);
    if (gpuOwner_ != renderer || gpuGeneration_ != generation) {
        dropGpuCopy();
        SDL_Surface* pixels = surface();
        gpu_ = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
        if (gpu_)
            SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
        gpuOwner_ = renderer;
        gpuGeneration_ = generation;
    }
    return gpu_;
}

namespace {

// Every picture loaded and still alive, by file path, whichever cache entry (if any) holds it.
std::map<std::string, LivePicture>& livePictures() {
    return parts().pictureState.live;
}

// Where picture names were found, for as long as the asset root, the overlay and the search
// folders stay as they are. Every scene build empties the cache and asks for its pictures again;
// each lookup would otherwise try the root and the folders before it anew. Only names found are
// kept, so a picture added later is found too.
PictureLookups& pictureLookups() {
    PictureLookups& lookups = parts().pictureState.lookups;
    if (lookups.root != files::assetRoot() || lookups.overlay != files::overlay() ||
        lookups.folders != files::searchPaths()) {
        lookups.root = files::assetRoot();
        lookups.overlay = files::overlay();
        lookups.folders = files::searchPaths();
        lookups.paths.clear();
    }
    return lookups;
}

// The file of a picture name; `remembered` tells whether it came from an earlier lookup.
std::optional<std::string> findPicture(const std::string& name, bool& remembered) {
    auto& lookups = pictureLookups();
    if (auto it = lookups.paths.find(name); it != lookups.paths.end()) {
        remembered = true;
        return it->second;
    }
    remembered = false;
    auto path = files::resolve(name);
    if (path)
        lookups.paths[name] = *path;
    return path;
}

void forgetPicture(const std::string& name) {
    pictureLookups().paths.erase(name);
}

// The picture in a file; nullptr with the reason in `whyNot` if it is not one, or is one too large
// to take in (`tooLarge` set).
TexturePtr loadPicture(const std::string& path, std::string& whyNot, bool& tooLarge) {
    auto& live = livePictures();
    auto& headers = parts().pictureState.headers;
    // A file unchanged since it was last looked at is not opened again.
    FileStamp stamp = files::assetSource().stamp(path);
    if (stamp.valid()) {
        if (auto it = live.find(path); it != live.end() && it->second.stamp == stamp)
            if (auto alive = it->second.texture.lock())
                return alive;
        if (auto it = headers.find(path); it != headers.end() && it->second.first == stamp) {
            PictureSize size = it->second.second;
            auto texture = std::make_shared<Texture>(path, size.width, size.height);
            live[path] = {texture, stamp};
            return texture;
        }
    }
    PictureFile file(files::assetSource(), path);
    stamp = file.stamp();
    if (auto it = live.find(path); it != live.end()) {
        auto alive = it->second.texture.lock();
        if (alive && stamp.valid() && it->second.stamp == stamp)
            return alive;
    }
    TexturePtr texture;
    PictureHeader header = file.header();
    // Checked before anything is decoded: a header may claim a size no memory holds.
    if (header.kind != PictureHeader::Kind::Damaged && header.size.width > 0 &&
        !withinLimits(header.size, pictureLimits(), whyNot)) {
        tooLarge = true;
        return nullptr;
    }
    if (header.kind == PictureHeader::Kind::Sized) {
        texture = std::make_shared<Texture>(path, header.size.width, header.size.height);
        // Only a size within the limits is remembered, so a remembered one needs no check.
        if (stamp.valid())
            headers[path] = {stamp, header.size};
    } else if (header.kind == PictureHeader::Kind::Damaged) {
        // Nothing a decoder could read: refused without one, so none of its work (nor libpng's
        // checksums over whatever lengths the damage gives) holds the frame.
        whyNot = header.why;
        return nullptr;
    } else if (SDL_Surface* pixels = decodePicture(files::assetSource(), path, whyNot)) {
        // A format whose size only a full decode tells: decoded here and now.
        texture = std::make_shared<Texture>(pixels, path);
    } else {
        return nullptr;
    }
    live[path] = {texture, stamp};
    return texture;
}

} // namespace

void rememberPictureHeaders(const std::vector<IndexedHeader>& indexed) {
    auto& headers = parts().pictureState.headers;
    PictureLimits limits = pictureLimits();
    for (const IndexedHeader& h : indexed) {
        std::string why;
        if (withinLimits(h.size, limits, why))
            headers.try_emplace(h.path, h.stamp, h.size);
    }
}

TexturePtr TextureCache::get(const std::string& name) {
    if (name.empty())
        return nullptr;
    if (auto it = cache_.find(name); it != cache_.end())
        return it->second;
    TexturePtr texture;
    std::string whyNot;
    bool remembered = false, tooLarge = false;
    auto path = findPicture(name, remembered);
    if (path)
        texture = loadPicture(*path, whyNot, tooLarge);
    if (!texture && remembered && !tooLarge) {
        // It may have gone from where it was found: look again.
        forgetPicture(name);
        whyNot.clear();
        path = findPicture(name, remembered);
        if (path)
            texture = loadPicture(*path, whyNot, tooLarge);
    }
    if (!texture) {
        // A picture that is there but does not decode is told apart from one that is not there.
        if (reportedMissing_.insert(name).second) {
            if (tooLarge)
                HD_LOGW("assets", "picture %s is too large to use: %s", name.c_str(),
                        whyNot.c_str());
            else if (path)
                HD_LOGW("assets", "cannot decode %s: %s", name.c_str(), whyNot.c_str());
            else
                HD_LOGW("assets", "missing file %s", name.c_str());
        }
        return nullptr;
    }
    if (decodeAhead_)
        texture->prefetch();
    cache_[name] = texture;
    return texture;
}

std::vector<std::string> TextureCache::paths() const {
    std::vector<std::string> out;
    for (const auto& [name, texture] : cache_)
        out.push_back(texture->path());
    return out;
}

void TextureCache::removeAll() {
    cache_.clear();
    std::erase_if(livePictures(), [](const auto& entry) { return entry.second.texture.expired(); });
}

TextureCache& textureCache() {
    return Engine::current().pictures();
}

void dropDecodedPictures() {
    textureCache().removeAll();
    Texture::releaseRetired(-1);
    parts().layouts.kept.clear();
    for (auto& [path, live] : livePictures())
        if (auto texture = live.texture.lock())
            texture->dropPixels();
}

std::unique_ptr<Sprite> Sprite::create(const SpriteDef& def) {
    auto sprite = std::make_unique<Sprite>();
    if (!def.picture.empty())
        sprite->setPicture(def.picture);
    sprite->setPosition(def.position);
    sprite->setAnchorPoint(def.anchor);
    sprite->setScale(def.scale);
    sprite->setName(def.name);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::create(const std::string& picture, Vec2 position) {
    return create(SpriteDef{.picture = picture, .position = position});
}

void Sprite::setPicture(const std::string& picture) {
    pictureName_ = picture;
    setTexture(textureCache().get(picture));
}

void Sprite::setTextureKeepRect(const std::string& picture) {
    pictureName_ = picture;
    texture_ = textureCache().get(picture);
}

void Sprite::setTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    if (texture_) {
        setTextureRect(
            {{0, 0},
             {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())}});
    } else {
        setTextureRect({});
    }
}

void Sprite::setTextureRect(Rect rect) {
    textureRect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(RenderQueue& queue, const Affine& world) {
    if (!texture_ || opacity() == 0)
        return;
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    Rect uv{{textureRect_.origin.x / w, textureRect_.origin.y / h},
            {textureRect_.size.width / w, textureRect_.size.height / h}};
    if (flippedX())
        uv = {{uv.maxX(), uv.origin.y}, {-uv.size.width, uv.size.height}};
    queue.pushQuad(texture_.get(), world, {{0, 0}, contentSize()}, uv, color(), opacity(), blend_,
                   globalZOrder());
}

namespace {

class Animate : public FiniteTimeAction {
public:
    Animate(std::vector<std::string> pictures, double perFrame, int loops)
        : FiniteTimeAction(perFrame * pictures.size() * std::max(loops, 0)),
          pictures_(std::move(pictures)), loops_(std::max(loops, 0)) {}
    void update(double t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || pictures_.empty() || loops_ == 0)
            return;
        std::size_t total = pictures_.size() * loops_;
        auto index = static_cast<std::size_t>(std::clamp(t, 0.0, 1.0) * total);
        if (index >= total)
            index = total - 1;
        std::size_t frame = index % pictures_.size();
        if (frame != shown_) {
            shown_ = frame;
            sprite->setPicture(pictures_[frame]);
        }
    }
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        shown_ = static_cast<std::size_t>(-1);
    }

private:
    std::vector<std::string> pictures_;
    int loops_;
    std::size_t shown_ = static_cast<std::size_t>(-1);
};

} // namespace

ActionPtr animate(std::vector<std::string> pictures, double perFrame, int loops) {
    return std::make_unique<Animate>(std::move(pictures), perFrame, loops);
}

} // namespace hd

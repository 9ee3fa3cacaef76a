#include "engine/textures.h"

#include "engine/files.h"
#include "engine/log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace hd {

Texture::Texture(SDL_Surface* surface, std::string path)
    : surface_(surface), path_(std::move(path)) {
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

Texture::~Texture() {
    if (gpu_)
        SDL_DestroyTexture(gpu_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) const {
    if (gpuOwner_ != renderer) {
        if (gpu_)
            SDL_DestroyTexture(gpu_);
        gpu_ = surface_ ? SDL_CreateTextureFromSurface(renderer, surface_) : nullptr;
        if (gpu_)
            SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
        gpuOwner_ = renderer;
    }
    return gpu_;
}

TexturePtr TextureCache::get(const std::string& name) {
    if (name.empty())
        return nullptr;
    if (auto it = cache_.find(name); it != cache_.end())
        return it->second;
    auto path = files::resolve(name);
    SDL_Surface* loaded = path ? IMG_Load(path->c_str()) : nullptr;
    if (!loaded) {
        // A picture that is there but does not decode is told apart from one that is not there.
        if (reportedMissing_.insert(name).second) {
            if (path)
                HD_LOGW("assets", "cannot decode %s: %s", name.c_str(), IMG_GetError());
            else
                HD_LOGW("assets", "missing file %s", name.c_str());
        }
        return nullptr;
    }
    // One pixel layout for every picture keeps the software renderer's blits simple.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        HD_LOGW("assets", "cannot decode %s: %s", name.c_str(), SDL_GetError());
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(converted, *path);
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
}

TextureCache& textureCache() {
    static TextureCache cache;
    return cache;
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

// Pictures: textures loaded from files through the asset search folders, the
// picture cache, sprites and frame animations.
#pragma once

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/render.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace hd {

// A decoded picture. The GPU copy is made by the backend that draws it.
class Texture {
public:
    Texture(SDL_Surface* surface, std::string path);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& path() const { return path_; }
    SDL_Surface* surface() const { return surface_; }
    // The backend's copy for a renderer, created on first use.
    SDL_Texture* gpuTexture(SDL_Renderer* renderer) const;

private:
    SDL_Surface* surface_;
    std::string path_;
    int width_ = 0, height_ = 0;
    mutable SDL_Texture* gpu_ = nullptr;
    mutable SDL_Renderer* gpuOwner_ = nullptr;
};

using TexturePtr = std::shared_ptr<Texture>;

// The picture cache: one texture per file. Removing all only drops the cache's
// references; pictures still shown by live sprites stay alive.
class TextureCache {
public:
    // The texture for a picture name, loaded on first use; nullptr (logged once) if missing.
    TexturePtr get(const std::string& name);
    // Forgets every cached picture.
    void removeAll();
    // Number of cached pictures.
    std::size_t size() const { return cache_.size(); }
    // The files of the cached pictures.
    std::vector<std::string> paths() const;

private:
    std::map<std::string, TexturePtr> cache_;
    std::set<std::string> reportedMissing_;
};

// The process-wide picture cache.
TextureCache& textureCache();

// How a sprite is made.
struct SpriteDef {
    std::string picture; // empty: a sprite with no picture
    Vec2 position;
    Vec2 anchor{0.5f, 0.5f};
    float scale = 1;
    std::string name;
};

class Sprite : public Node {
public:
    // A sprite from a definition; a missing picture gives an empty sprite.
    static std::unique_ptr<Sprite> create(const SpriteDef& def = {});
    // Shorthand: a sprite of a picture at a position.
    static std::unique_ptr<Sprite> create(const std::string& picture, Vec2 position = {});

    // Takes a new picture and its whole rectangle; the content size follows the picture.
    void setPicture(const std::string& picture);
    // Takes a new texture but keeps the current texture rectangle and content size.
    void setTextureKeepRect(const std::string& picture);
    // Takes a texture and its whole rectangle.
    void setTexture(TexturePtr texture);
    const TexturePtr& texture() const { return texture_; }
    // The picture's name as it was asked for ("" if none).
    const std::string& pictureName() const { return pictureName_; }
    // The part of the texture that is drawn, in pixels from the top-left corner.
    void setTextureRect(Rect rect);
    Rect textureRect() const { return textureRect_; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }

    void draw(RenderQueue& queue, const Affine& world) override;

private:
    TexturePtr texture_;
    std::string pictureName_;
    Rect textureRect_;
    BlendMode blend_ = BlendMode::Normal;
};

// A frame animation: shows each picture for `perFrame` seconds, `loops` times;
// the sprite keeps the last frame afterwards.
ActionPtr animate(std::vector<std::string> pictures, double perFrame, int loops = 1);

} // namespace hd

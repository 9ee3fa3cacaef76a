// Pictures: textures loaded from files through the asset search folders, the
// picture cache, sprites and frame animations.
#pragma once

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/render.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace hd {

class PictureDecode;

// A picture. Its size is known from the start; its pixels may be decoded later, on a
// worker thread, and are waited for (or decoded on the spot) when first needed. The GPU
// copy is made by the backend that draws it.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    // A picture of pixels decoded already; the texture owns the surface.
    Texture(SDL_Surface* surface, std::string path);
    // A picture file of a known size whose pixels are decoded when first asked for.
    Texture(std::string path, int width, int height);
    // Frees the pixels if a renderer holds its own copy and the file can be decoded again.
    void dropPixels();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& path() const { return path_; }
    // The pixels, waiting for their decode if need be; nullptr if the file cannot be decoded.
    SDL_Surface* surface() const;
    // Starts decoding the pixels on a worker thread unless they are in or on their way.
    void prefetch() const;
    // Whether the pixels are in (or the decode has failed), so nothing waits for them.
    bool decoded() const { return surface_ || failed_; }
    // Whether the picture, once decoded, has no transparent pixel (its file has no alpha), so
    // it may be drawn over what lies under it without blending.
    bool opaque() const { return opaque_; }
    // The backend's copy for a renderer, created on first use.
    SDL_Texture* gpuTexture(SDL_Renderer* renderer) const;
    // Copies pictures whose pixels have arrived to the window's renderer, for about `budgetMs`
    // (the rest wait for the next frame): the backend calls it before it draws a frame.
    static void uploadArrived(SDL_Renderer* renderer, double budgetMs);
    // Frees pictures let go since (pixels and renderer copies), for about `budgetMs`: the
    // backend calls it before it draws a frame; `budgetMs` < 0 frees them all.
    static void releaseRetired(double budgetMs);

private:
    // Back on the main thread once a worker has finished the pixels: takes them in and queues
    // them for the window's renderer.
    static void arrived(const std::weak_ptr<const Texture>& weak);
    // Takes the pixels in once a worker has finished them; never waits.
    void takeFinishedPixels() const;
    void takePixels(SDL_Surface* surface) const;
    // Drops the GPU copy, destroying it unless its renderer is gone (and took it along).
    void dropGpuCopy() const;

    mutable SDL_Surface* surface_ = nullptr;
    mutable bool failed_ = false;
    mutable bool opaque_ = false;
    std::shared_ptr<PictureDecode> decode_;
    std::string path_;
    int width_ = 0, height_ = 0;
    mutable SDL_Texture* gpu_ = nullptr;
    mutable SDL_Renderer* gpuOwner_ = nullptr;
    mutable std::uint64_t gpuGeneration_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

// The picture cache: one texture per file. Loading a picture reads only its size; the
// pixels follow on worker threads when decoding ahead, else when the picture is first
// drawn. Removing all only drops the cache's references: pictures still shown by live
// sprites stay alive, and loading the same unchanged file again takes them up again
// instead of decoding it anew. Where a name was found is remembered while the asset
// folders stay the same and the file is still there.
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
    // Whether pictures start decoding on worker threads as soon as they are loaded (a window
    // draws every frame) or only when first drawn (headless runs draw only for screenshots).
    void setDecodeAhead(bool ahead) { decodeAhead_ = ahead; }
    bool decodeAhead() const { return decodeAhead_; }

private:
    std::map<std::string, TexturePtr> cache_;
    std::set<std::string> reportedMissing_;
    bool decodeAhead_ = false;
};

// The engine's picture cache.
TextureCache& textureCache();

// The system is short of memory: the cache lets go of its pictures, and pictures still shown
// keep only their renderer's copy (the file is decoded again if another renderer needs it).
void dropDecodedPictures();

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

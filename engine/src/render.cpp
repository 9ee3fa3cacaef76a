#include "engine/render.h"

#include "engine/log.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace hd {

void RenderQueue::push(DrawCommand command) { commands_.push_back(std::move(command)); }

void RenderQueue::pushQuad(const Texture* texture, const Affine& world, Rect local, Rect uv, Color3 color,
                           uint8_t opacity, BlendMode blend, float globalZ) {
    DrawCommand command{texture, blend, globalZ, {}};
    Vec2 corners[4] = {{local.minX(), local.minY()}, {local.maxX(), local.minY()},
                       {local.maxX(), local.maxY()}, {local.minX(), local.maxY()}};
    // Texture v runs down the picture while node y runs up.
    Vec2 uvs[4] = {{uv.minX(), uv.maxY()}, {uv.maxX(), uv.maxY()}, {uv.maxX(), uv.minY()}, {uv.minX(), uv.minY()}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    command.vertices.reserve(6);
    for (int i : order)
        command.vertices.push_back({world.apply(corners[i]), uvs[i], color.r, color.g, color.b, opacity});
    commands_.push_back(std::move(command));
}

const std::vector<DrawCommand>& RenderQueue::sorted() {
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const DrawCommand& a, const DrawCommand& b) { return a.globalZ < b.globalZ; });
    return commands_;
}

namespace {

class SdlRenderBackend : public RenderBackend {
public:
    SdlRenderBackend(SDL_Window* window, int width, int height) : width_(width), height_(height) {
        if (window) {
            renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
            if (!renderer_)
                renderer_ = SDL_CreateRenderer(window, -1, 0);
        } else {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (surface_)
                renderer_ = SDL_CreateSoftwareRenderer(surface_);
        }
        if (!renderer_)
            HD_LOGE("render", "cannot create a renderer: %s", SDL_GetError());
    }
    ~SdlRenderBackend() override {
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (surface_)
            SDL_FreeSurface(surface_);
    }

    void drawFrame(RenderQueue& queue, uint8_t fadeOpacity) override {
        if (!renderer_)
            return;
        int w = width_, h = height_;
        if (!surface_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        // Exact fit: each design axis stretched over the output on its own.
        float sx = w / 960.0f, sy = h / 640.0f;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        std::vector<SDL_Vertex> vertices;
        for (const DrawCommand& command : queue.sorted()) {
            vertices.clear();
            for (const Vertex& v : command.vertices)
                vertices.push_back({{v.position.x * sx, h - v.position.y * sy}, {v.r, v.g, v.b, v.a}, {v.uv.x, v.uv.y}});
            SDL_Texture* texture = command.texture ? command.texture->gpuTexture(renderer_) : nullptr;
            SDL_BlendMode mode = command.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            if (texture)
                SDL_SetTextureBlendMode(texture, mode);
            else
                SDL_SetRenderDrawBlendMode(renderer_, mode);
            SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        }
        if (fadeOpacity > 0) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, fadeOpacity);
            SDL_RenderFillRect(renderer_, nullptr);
        }
        if (!surface_)
            SDL_RenderPresent(renderer_);
    }

    bool saveScreenshot(const std::string& path) override {
        if (!renderer_)
            return false;
        int w = width_, h = height_;
        if (!surface_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!shot)
            return false;
        bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
                  IMG_SavePNG(shot, path.c_str()) == 0;
        SDL_FreeSurface(shot);
        if (!ok)
            HD_LOGW("render", "cannot write screenshot %s: %s", path.c_str(), SDL_GetError());
        return ok;
    }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace

std::unique_ptr<RenderBackend> createSdlRenderBackend(void* sdlWindow, int width, int height) {
    return std::make_unique<SdlRenderBackend>(static_cast<SDL_Window*>(sdlWindow), width, height);
}

} // namespace hd

#include "engine/render.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/textures.h"
#include "picture_decoder.h"
#include "thread_placement.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace hd {

void RenderQueue::push(DrawCommand command) {
    commands_.push_back(std::move(command));
}

void RenderQueue::pushQuad(const Texture* texture, const Affine& world, Rect local, Rect uv,
                           Color3 color, uint8_t opacity, BlendMode blend, float globalZ) {
    DrawCommand command{texture, blend, globalZ, {}, true, {world, local, uv, color, opacity}};
    Vec2 corners[4] = {{local.minX(), local.minY()},
                       {local.maxX(), local.minY()},
                       {local.maxX(), local.maxY()},
                       {local.minX(), local.maxY()}};
    // Texture v runs down the picture while node y runs up.
    Vec2 uvs[4] = {{uv.minX(), uv.maxY()},
                   {uv.maxX(), uv.maxY()},
                   {uv.maxX(), uv.minY()},
                   {uv.minX(), uv.minY()}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    command.vertices.reserve(6);
    for (int i : order)
        command.vertices.push_back(
            {world.apply(corners[i]), uvs[i], color.r, color.g, color.b, opacity});
    commands_.push_back(std::move(command));
}

std::vector<DrawCommand>& RenderQueue::sorted() {
    std::stable_sort(
        commands_.begin(), commands_.end(),
        [](const DrawCommand& a, const DrawCommand& b) { return a.globalZ < b.globalZ; });
    return commands_;
}

namespace {

// Scales a command's colours by `light` / 255, as a black layer of opacity 255 - `light` over
// it would.
void darken(DrawCommand& command, uint8_t light) {
    auto scale = [light](uint8_t& c) { c = static_cast<uint8_t>((c * light + 127) / 255); };
    for (uint8_t* c : {&command.quad.color.r, &command.quad.color.g, &command.quad.color.b})
        scale(*c);
    for (Vertex& v : command.vertices) {
        scale(v.r);
        scale(v.g);
        scale(v.b);
    }
}

// How long a frame spends freeing pictures let go (a scene's worth takes 1-2 ms in all): the
// rest wait for the frames after.
constexpr double kReleaseBudgetMs = 0.5;

// Whether the machine has a graphics device that OpenGL could draw with. Without one, OpenGL is
// a rasteriser in software that is slower than SDL's own drawing in every frame (about 6 against
// 2 ms for a settled frame of the game's window) and takes some 60 ms longer to start.
bool hasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card"))
            return true;
    }
    return false;
#else
    return true;
#endif
}

// A window's renderer: the first SDL offers, unless the user names one (SDL_RENDER_DRIVER) or
// there is no graphics device, where SDL's software renderer draws straight into the window's
// own pixels (SDL would otherwise put those on OpenGL too).
SDL_Renderer* createWindowRenderer(SDL_Window* window) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if ((!named || !*named) && !hasGraphicsDevice()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

class SdlRenderBackend : public RenderBackend {
public:
    SdlRenderBackend(SDL_Window* window, int width, int height, QuadBatchDrawing quads,
                     FadeDrawing fades)
        : width_(width), height_(height) {
        if (window) {
            renderer_ = createWindowRenderer(window);
        } else {
            surface_ =
                SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (surface_)
                renderer_ = SDL_CreateSoftwareRenderer(surface_);
        }
        if (!renderer_) {
            HD_LOGE("render", "cannot create a renderer: %s", SDL_GetError());
            return;
        }
        rendererCreated(renderer_);
        SDL_RendererInfo info{};
        software_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        quadCopies_ =
            quads == QuadBatchDrawing::Copies || (quads == QuadBatchDrawing::Auto && software_);
        // The software renderer copies pictures of scaled colours through its slow general
        // path, which costs more than blending black over the frame once.
        darkenFades_ = fades == FadeDrawing::Darken || (fades == FadeDrawing::Auto && !software_);
        // A window draws every frame: pictures go to its renderer as soon as they are decoded.
        if (window)
            setPictureUploadRenderer(renderer_);
        // OpenGL in software (llvmpipe) draws each frame on as many threads as there are cores,
        // all woken together by the frame's present. With few cores the kernel can put them all
        // on one core while another idles, and that frame takes two to three times as long:
        // so each gets a core of its own.
        if (window && !software_)
            spreadThreadsOverCores("llvmpipe-");
    }
    ~SdlRenderBackend() override {
        if (blackout_)
            SDL_DestroyTexture(blackout_);
        if (renderer_) {
            rendererDestroyed(renderer_);
            SDL_DestroyRenderer(renderer_);
        }
        if (surface_)
            SDL_FreeSurface(surface_);
    }

    void drawFrame(RenderQueue& queue, uint8_t fadeOpacity) override {
        if (!renderer_)
            return;
        int w = width_, h = height_;
        if (!surface_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        // Exact fit: each axis of the view's design area stretched over the output on its own.
        Size design = Director::instance().visibleSize();
        float sx = w / design.width, sy = h / design.height;
        // Pictures decoded since the last frame go to a window's renderer before it draws (for
        // at most 2 ms a frame), so the frame that first shows one does not pay for its copy.
        if (!surface_) {
            Texture::releaseRetired(kReleaseBudgetMs);
            Texture::uploadArrived(renderer_, 2);
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        std::vector<DrawCommand>& commands = queue.sorted();
        // Every picture still to be decoded starts now, so those this frame waits for decode
        // side by side.
        for (const DrawCommand& command : commands)
            if (command.texture)
                command.texture->prefetch();
        // A black frame shows nothing of the scene. Darkening every colour drawn looks as the
        // black overlay would, since blending is linear in the colours, to the rounding.
        if (fadeOpacity == 255)
            commands.clear();
        else if (fadeOpacity > 0 && darkenFades_)
            for (DrawCommand& command : commands)
                darken(command, static_cast<uint8_t>(255 - fadeOpacity));
        for (const DrawCommand& command : commands) {
            SDL_Texture* texture =
                command.texture ? command.texture->gpuTexture(renderer_) : nullptr;
            if (command.texture && !texture)
                continue; // a picture that cannot be decoded shows nothing
            SDL_BlendMode mode =
                command.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            if (texture && coversWhatIsUnder(command))
                mode = SDL_BLENDMODE_NONE;
            if (texture)
                SDL_SetTextureBlendMode(texture, mode);
            else
                SDL_SetRenderDrawBlendMode(renderer_, mode);
            if (command.quadsOfSix && texture && quadCopies_)
                drawQuadCopies(command, texture, sx, sy, h);
            else if (!(command.isQuad && texture && drawCopy(command.quad, texture, sx, sy, h)))
                drawTriangles(command, 0, command.vertices.size(), texture, sx, sy, h);
        }
        if (fadeOpacity > 0 && fadeOpacity < 255 && !darkenFades_)
            drawBlackout(w, h, fadeOpacity);
        if (!surface_)
            SDL_RenderPresent(renderer_);
    }

    bool saveScreenshot(const std::string& path) override {
        if (!renderer_)
            return false;
        // The picture replaces a regular file only: a link or a device there stays as it is.
        if (std::string why; !files::mayWriteOutput(path, why)) {
            HD_LOGW("render", "cannot write screenshot %s: %s", path.c_str(), why.c_str());
            return false;
        }
        int w = width_, h = height_;
        if (!surface_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!shot)
            return false;
        // Written beside the target and renamed over it, so a reader never sees half a picture,
        // also while other runs write the same file at the same time.
        std::string part = path + ".part" + std::to_string(getpid());
        bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                       shot->pitch) == 0 &&
                  IMG_SavePNG(shot, part.c_str()) == 0 &&
                  std::rename(part.c_str(), path.c_str()) == 0;
        if (!ok)
            std::remove(part.c_str());
        SDL_FreeSurface(shot);
        if (!ok)
            HD_LOGW("render", "cannot write screenshot %s: %s", path.c_str(), SDL_GetError());
        return ok;
    }

private:
    // Whether a picture hides everything under it, so it needs no blending: an opaque picture
    // drawn normally as one rectangle at full opacity. The renderers copy such a picture faster.
    static bool coversWhatIsUnder(const DrawCommand& command) {
        return command.isQuad && command.blend == BlendMode::Normal && command.texture->opaque() &&
               command.quad.opacity == 255;
    }

    // Blends black over the whole output. Black tiles without an alpha channel, copied at the
    // fade's opacity, take the software renderer's fast blit: about a quarter of the time of a
    // blended rectangle, within 1 of 255 of its colours. Tiles, not one output-sized picture,
    // so that making it costs the first fading frame a fraction of a millisecond.
    void drawBlackout(int w, int h, uint8_t opacity) {
        constexpr int kTile = 256;
        if (!blackoutTried_) {
            blackoutTried_ = true;
            blackout_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STATIC, kTile, kTile);
            std::vector<uint32_t> black(kTile * kTile, 0);
            if (blackout_ && (SDL_UpdateTexture(blackout_, nullptr, black.data(), kTile * 4) != 0 ||
                              SDL_SetTextureBlendMode(blackout_, SDL_BLENDMODE_BLEND) != 0)) {
                SDL_DestroyTexture(blackout_);
                blackout_ = nullptr;
            }
        }
        if (blackout_ && SDL_SetTextureAlphaMod(blackout_, opacity) == 0) {
            for (int y = 0; y < h; y += kTile)
                for (int x = 0; x < w; x += kTile) {
                    SDL_Rect part{0, 0, std::min(kTile, w - x), std::min(kTile, h - y)};
                    SDL_Rect at{x, y, part.w, part.h};
                    SDL_RenderCopy(renderer_, blackout_, &part, &at);
                }
            return;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, opacity);
        SDL_RenderFillRect(renderer_, nullptr);
    }

    // Draws a rectangle whose transform is a rotation with scale as one copy. SDL's software
    // rasteriser mis-draws and can crash on screen-sized triangles, and a copy is exact.
    bool drawCopy(const QuadInfo& q, SDL_Texture* texture, float sx, float sy, int h) {
        const Affine& m = q.world;
        float w = q.local.size.width, ht = q.local.size.height;
        // The picture's right and down directions on screen (screen y runs down).
        float rx = m.a * w * sx, ry = -m.b * w * sy;
        float dx = -m.c * ht * sx, dy = m.d * ht * sy;
        float width = std::sqrt(rx * rx + ry * ry), height = std::sqrt(dx * dx + dy * dy);
        if (width < 1e-4f || height < 1e-4f)
            return true; // nothing to see
        if (std::fabs(rx * dx + ry * dy) > 1e-3f * width * height)
            return false; // skewed: only triangles can draw it
        int flip = SDL_FLIP_NONE;
        // Down should be right turned a quarter clockwise; otherwise the picture is mirrored.
        if (-ry * dx + rx * dy < 0)
            flip |= SDL_FLIP_VERTICAL;
        if (q.uv.size.width < 0)
            flip ^= SDL_FLIP_HORIZONTAL;
        if (q.uv.size.height < 0)
            flip ^= SDL_FLIP_VERTICAL;
        // The copy's own size: the pixels are what a source rectangle counts in.
        int pixelsWide = 0, pixelsHigh = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &pixelsWide, &pixelsHigh);
        float tw = static_cast<float>(pixelsWide), th = static_cast<float>(pixelsHigh);
        float u0 = std::min(q.uv.minX(), q.uv.maxX()), v0 = std::min(q.uv.minY(), q.uv.maxY());
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround(std::fabs(q.uv.size.width) * tw)),
                     static_cast<int>(std::lround(std::fabs(q.uv.size.height) * th))};
        if (src.w <= 0 || src.h <= 0)
            return true;
        Vec2 centre = m.apply(q.local.center());
        SDL_FRect dst{centre.x * sx - width / 2, h - centre.y * sy - height / 2, width, height};
        SDL_FPoint pivot{width / 2, height / 2};
        double angle = std::atan2(ry, rx) * 180.0 / 3.14159265358979323846;
        SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(texture, q.opacity);
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, &pivot,
                          static_cast<SDL_RendererFlip>(flip));
        return true;
    }

    // Draws each quad of a batch as one copy.
    void drawQuadCopies(const DrawCommand& command, SDL_Texture* texture, float sx, float sy,
                        int h) {
        const auto& v = command.vertices;
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            const Vertex &bl = v[i], &br = v[i + 1], &tl = v[i + 5];
            QuadInfo quad{{br.position.x - bl.position.x, br.position.y - bl.position.y,
                           tl.position.x - bl.position.x, tl.position.y - bl.position.y,
                           bl.position.x, bl.position.y},
                          {{0, 0}, {1, 1}},
                          {tl.uv, {br.uv.x - bl.uv.x, bl.uv.y - tl.uv.y}},
                          {bl.r, bl.g, bl.b},
                          bl.a};
            if (!drawCopy(quad, texture, sx, sy, h))
                drawTriangles(command, i, 6, texture, sx, sy, h);
        }
    }

    // Draws `count` vertices' triangles from `first`. The software renderer gets them split into
    // small pieces so no triangle spans much of the screen.
    void drawTriangles(const DrawCommand& command, std::size_t first, std::size_t count,
                       SDL_Texture* texture, float sx, float sy, int h) {
        if (texture) {
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
        }
        std::vector<SDL_Vertex> out;
        auto toScreen = [&](const Vertex& v) {
            return SDL_Vertex{
                {v.position.x * sx, h - v.position.y * sy}, {v.r, v.g, v.b, v.a}, {v.uv.x, v.uv.y}};
        };
        auto mid = [](const SDL_Vertex& a, const SDL_Vertex& b) {
            return SDL_Vertex{
                {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
                {static_cast<Uint8>((a.color.r + b.color.r) / 2),
                 static_cast<Uint8>((a.color.g + b.color.g) / 2),
                 static_cast<Uint8>((a.color.b + b.color.b) / 2),
                 static_cast<Uint8>((a.color.a + b.color.a) / 2)},
                {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
        };
        std::function<void(const SDL_Vertex&, const SDL_Vertex&, const SDL_Vertex&, int)> split =
            [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
                auto extent = [](const SDL_Vertex& p, const SDL_Vertex& q) {
                    return std::max(std::fabs(p.position.x - q.position.x),
                                    std::fabs(p.position.y - q.position.y));
                };
                if (!software_ || depth >= 6 ||
                    std::max({extent(a, b), extent(b, c), extent(c, a)}) <= 128) {
                    out.insert(out.end(), {a, b, c});
                    return;
                }
                SDL_Vertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
                split(a, ab, ca, depth + 1);
                split(ab, b, bc, depth + 1);
                split(ca, bc, c, depth + 1);
                split(ab, bc, ca, depth + 1);
            };
        const auto& v = command.vertices;
        std::size_t end = std::min(v.size(), first + count);
        for (std::size_t i = first; i + 2 < end; i += 3)
            split(toScreen(v[i]), toScreen(v[i + 1]), toScreen(v[i + 2]), 0);
        if (!out.empty())
            SDL_RenderGeometry(renderer_, texture, out.data(), static_cast<int>(out.size()),
                               nullptr, 0);
    }

    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    bool quadCopies_ = false;
    bool darkenFades_ = false;
    SDL_Texture* blackout_ = nullptr; // the fade's black tile, made on the first fading frame
    bool blackoutTried_ = false;
};

} // namespace

std::unique_ptr<RenderBackend> createSdlRenderBackend(void* sdlWindow, int width, int height,
                                                      QuadBatchDrawing quads, FadeDrawing fades) {
    return std::make_unique<SdlRenderBackend>(static_cast<SDL_Window*>(sdlWindow), width, height,
                                              quads, fades);
}

} // namespace hd

// Drawing: nodes emit textured triangles into a render queue; a backend draws
// the queue. The SDL backend draws with SDL_RenderGeometry into a window or a
// software surface; a headless run draws only when it takes a screenshot.
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class Texture;

enum class BlendMode { Normal, Additive };

struct Vertex {
    Vec2 position; // design space
    Vec2 uv;       // 0 to 1, v down the picture
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Triangles that share a texture and blend mode, with the global z-order they draw at.
// A textured rectangle under an affine transform, kept whole so a backend can
// draw it as one rotated, scaled copy instead of two triangles.
struct QuadInfo {
    Affine world;
    Rect local;
    Rect uv; // a negative width mirrors the picture
    Color3 color;
    uint8_t opacity = 255;
};

struct DrawCommand {
    const Texture* texture = nullptr; // nullptr: flat colour
    BlendMode blend = BlendMode::Normal;
    float globalZ = 0;
    std::vector<Vertex> vertices; // three per triangle
    bool isQuad = false;
    QuadInfo quad;
};

class RenderQueue {
public:
    // Appends a command; commands draw in order, stably sorted by global z-order.
    void push(DrawCommand command);
    // Appends a textured quad for a node-space rectangle under a transform.
    void pushQuad(const Texture* texture, const Affine& world, Rect local, Rect uv, Color3 color,
                  uint8_t opacity, BlendMode blend, float globalZ);
    // Sorts by global z-order and returns the commands.
    const std::vector<DrawCommand>& sorted();
    void clear() { commands_.clear(); }

private:
    std::vector<DrawCommand> commands_;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws a frame: clears to black, draws the queue, then a black overlay of some opacity
    // (scene fades), and presents.
    virtual void drawFrame(RenderQueue& queue, uint8_t fadeOpacity) = 0;
    // Writes the last drawn frame to a PNG file; false on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

// A backend drawing into an SDL window (nullptr: an offscreen software surface of the given size).
std::unique_ptr<RenderBackend> createSdlRenderBackend(void* sdlWindow, int width, int height);

} // namespace hd

// Drawing: nodes emit textured quads and triangles into a render queue; a backend
// draws the queue into a window or a software surface. A headless run draws only
// when it takes a screenshot.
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
    // Every six vertices are one parallelogram of one colour, corners in the order lower
    // left, lower right, upper right, lower left, upper right, upper left (particles).
    bool quadsOfSix = false;
};

class RenderQueue {
public:
    // Appends a command; commands draw in order, stably sorted by global z-order.
    void push(DrawCommand command);
    // Appends a textured quad for a node-space rectangle under a transform.
    void pushQuad(const Texture* texture, const Affine& world, Rect local, Rect uv, Color3 color,
                  uint8_t opacity, BlendMode blend, float globalZ);
    // Sorts by global z-order and returns the commands.
    std::vector<DrawCommand>& sorted();
    void clear() { commands_.clear(); }

private:
    std::vector<DrawCommand> commands_;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws a frame: clears to black, draws the queue under a black overlay of some opacity
    // (scene fades), and presents.
    virtual void drawFrame(RenderQueue& queue, uint8_t fadeOpacity) = 0;
    // Writes the last drawn frame to a PNG file; false on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

// How a backend draws commands of many small quads (particles): as one batch of triangles,
// which graphics hardware draws fastest, or as one copy each, which the software renderer
// draws several times faster than its triangles.
enum class QuadBatchDrawing { Auto, Triangles, Copies };

// How a backend draws a fade through black: as black blended over the frame, which
// the software renderer draws fastest, or by darkening every colour drawn, which spares graphics
// hardware (and OpenGL in software) a window-sized blend; the frames look the same.
enum class FadeDrawing { Auto, Overlay, Darken };

// A backend drawing into an SDL window (nullptr: an offscreen software surface of the given size).
// Auto picks copies and an overlay on the software renderer, triangles and darkening on any other.
std::unique_ptr<RenderBackend>
createSdlRenderBackend(void* sdlWindow, int width, int height,
                       QuadBatchDrawing quads = QuadBatchDrawing::Auto,
                       FadeDrawing fades = FadeDrawing::Auto);

} // namespace hd

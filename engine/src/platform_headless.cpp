#include "platform.h"

#include "engine/render.h"

#include <SDL.h>

// The headless backend: no window and no sound device (the audio stays a recorder that
// only traces), no events of its own, and no pacing: the virtual clock advances one
// frame interval per frame as fast as the machine allows. Pictures are drawn only for
// screenshots, by the software renderer into a surface.
namespace hd {
namespace {

class HeadlessPlatform : public Platform {
public:
    bool start(const RunOptions& options, std::string&) override {
        width_ = options.width;
        height_ = options.height;
        SDL_Init(0);
        return true;
    }
    bool openWindow(const RunOptions&, const std::string&) override { return true; }
    Size frameSize() const override {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    void poll(PlatformEvents&) override {}
    void present(Director&, double, double) override {}
    RenderBackend& screenshots() override {
        if (!backend_)
            backend_ = createSdlRenderBackend(nullptr, width_, height_);
        return *backend_;
    }
    void stop() override { backend_.reset(); }

private:
    std::unique_ptr<RenderBackend> backend_;
    int width_ = 0, height_ = 0;
};

} // namespace

std::unique_ptr<Platform> createHeadlessPlatform() {
    return std::make_unique<HeadlessPlatform>();
}

} // namespace hd

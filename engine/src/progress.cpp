/*
 * Shows the left part of a picture in proportion to a percentage, and lets an action move that
 * percentage over time. The picture found at creation gives the bar its content size, which draw
 * then scales. The action writes through setPercentage, so its steps are clamped like direct
 * calls.
 */
#include "engine/progress.h"

#include "engine/log.h"
#include "engine/render.h"

#include <algorithm>

namespace hd {

std::unique_ptr<ProgressBar> ProgressBar::create(const std::string& picture) {
    auto bar = std::make_unique<ProgressBar>();
    bar->texture_ = textureCache().get(picture);
    if (bar->texture_)
        bar->setContentSize({static_cast<float>(bar->texture_->width()),
                             static_cast<float>(bar->texture_->height())});
    return bar;
}

void ProgressBar::setPercentage(float percent) {
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressBar::draw(RenderQueue& queue, const Affine& world) {
    if (!texture_ || percent_ <= 0 || opacity() == 0)
        return;
    // At 25 percent a picture 200 wide gives a share of 0.25: a quad 50 wide that shows u from 0
    // to 0.25.
    float share = percent_ / 100;
    Size size = contentSize();
    // The bar fills from the left, so the drawn quad and its picture share grow together.
    Rect local{{0, 0}, {size.width * share, size.height}};
    Rect uv{{0, 0}, {share, 1}};
    queue.pushQuad(texture_.get(), world, local, uv, color(), opacity(), BlendMode::Normal,
                   globalZOrder());
}

namespace {

class ProgressTo : public FiniteTimeAction {
public:
    ProgressTo(double duration, float percent) : FiniteTimeAction(duration), to_(percent) {}

    void start(Node* target) override {
        FiniteTimeAction::start(target);
        bar_ = dynamic_cast<ProgressBar*>(target);
        if (!bar_)
            HD_LOGE("progress", "progressTo runs on a node that is not a progress bar");
        // Read at the start, not at construction, so the action goes on from what the bar shows
        // then: from 20 to 80, t = 0.5 gives 50.
        from_ = bar_ ? bar_->percentage() : 0;
    }
    void update(double t) override {
        if (bar_)
            bar_->setPercentage(static_cast<float>(from_ + (to_ - from_) * t));
    }

private:
    ProgressBar* bar_ = nullptr;
    float from_ = 0;
    float to_;
};

} // namespace

ActionPtr progressTo(double duration, float percent) {
    return std::make_unique<ProgressTo>(duration, std::clamp(percent, 0.0f, 100.0f));
}

} // namespace hd

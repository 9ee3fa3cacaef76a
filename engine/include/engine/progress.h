// A horizontal progress bar: a node over a picture that shows only the left
// part of it, from 0 to 100 percent, and an action that fills it over time.
#pragma once

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/textures.h"

#include <memory>
#include <string>

namespace hd {

class ProgressBar : public Node {
public:
    // A bar over a picture, empty; a missing picture gives a bar that draws nothing.
    static std::unique_ptr<ProgressBar> create(const std::string& picture);

    // Sets the filled share, clamped to 0-100.
    void setPercentage(float percent);
    float percentage() const { return percent_; }
    const TexturePtr& texture() const { return texture_; }

    // Draws the left `percentage` of the picture.
    void draw(RenderQueue& queue, const Affine& world) override;

private:
    TexturePtr texture_;
    float percent_ = 0;
};

// Fills a progress bar from its current percentage to `percent` (0-100) over `duration` seconds.
ActionPtr progressTo(double duration, float percent);

} // namespace hd

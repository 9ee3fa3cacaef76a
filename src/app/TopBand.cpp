/*
 * Builds the black band as one stretched sprite and hands its ownership to the given layer.
 */
#include "app/TopBand.h"

#include "engine/textures.h"

void addTopBand(hd::Node* layer) {
    auto band = hd::Sprite::create(hd::SpriteDef{
        .picture = "black.png", .position = {0, 640}, .anchor = {0, 0}, .name = "topBand"});
    band->setScaleX(9.8f);
    band->setScaleY(10.0f);
    layer->add(std::move(band), 20);
}

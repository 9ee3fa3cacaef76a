// The black band every scene lays over everything above the design area, so
// nothing that moves in from above shows on taller screens.
#pragma once

namespace hd {
class Node;
} // namespace hd

// Adds "black.png" at (0, 640), anchor (0, 0), scaled 9.8 x 10, at z-order 20.
void addTopBand(hd::Node* layer);

/*
 * Finds the upright box around a transformed rectangle: all four corners are mapped and their
 * extremes taken, since a rotation or mirroring can make any corner the lowest or highest.
 */
#include "engine/math.h"

#include <algorithm>

namespace hd {

Rect transformRect(const Rect& r, const Affine& m) {
    Vec2 p[4] = {m.apply({r.minX(), r.minY()}), m.apply({r.maxX(), r.minY()}),
                 m.apply({r.minX(), r.maxY()}), m.apply({r.maxX(), r.maxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

} // namespace hd

#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace lq {

/// A triangle strip of constant width along a polyline (world units), for drawing the arm.
/// Two vertices per polyline point (left, then right of the direction of travel), mitred at the
/// bends (capped at three widths so a hairpin does not spike).
struct RopeMesh {
    std::vector<Vector2> vertices;
    /// u runs along the strip in units of `tileLength` (or world units when it is 0), v is 0 on
    /// the left edge and 1 on the right.
    std::vector<Vector2> uvs;
    /// Triangles, three indices each.
    std::vector<int> indices;

    static RopeMesh Build(const std::vector<Vector2>& line, float width, float tileLength = 0.0f);
};

} // namespace lq

/*
 * Builds the strip in one pass over the cleaned polyline, where each point adds a left and right
 * vertex and, after the first, two triangles back to the previous pair.
 */
#include "platform/rope/RopeMesh.h"

#include <algorithm>

namespace lq {

RopeMesh RopeMesh::Build(const std::vector<Vector2>& input, float width, float tileLength) {
    RopeMesh m;
    // Repeated points have no direction; drop them.
    std::vector<Vector2> line;
    for (Vector2 p : input)
        if (line.empty() || (p - line.back()).sqrMagnitude() > 1e-12f) line.push_back(p);
    // Writing the test as !(width > 0) also rejects a NaN width; the caller gets an empty mesh.
    if (line.size() < 2 || !(width > 0)) return m;
    float half = width * 0.5f;
    float along = 0;
    size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 dIn = i > 0 ? (line[i] - line[i - 1]).normalized() : (line[1] - line[0]).normalized();
        Vector2 dOut = i + 1 < n ? (line[i + 1] - line[i]).normalized() : dIn;
        Vector2 nIn{-dIn.y, dIn.x}, nOut{-dOut.y, dOut.x};
        Vector2 miter = (nIn + nOut).normalized();
        if (miter.sqrMagnitude() == 0) miter = nIn; // a full turn back
        float k = Vector2::Dot(miter, nIn);
        // Dividing by the cosine of half the turn keeps the width constant: at a right angle k is
        // about 0.707, so half = 0.15 gives 0.212. The cap takes over once k drops below 1/3.
        float len = std::min(half / std::max(k, 1e-3f), half * 3.0f);
        if (i > 0) along += (line[i] - line[i - 1]).magnitude();
        float u = tileLength > 0 ? along / tileLength : along;
        m.vertices.push_back(line[i] + miter * len);
        m.vertices.push_back(line[i] - miter * len);
        m.uvs.push_back({u, 0});
        m.uvs.push_back({u, 1});
        if (i > 0) {
            int b = int(2 * i);
            // For i = 1, b is 2, giving triangles 0,1,2 and 1,3,2.
            m.indices.insert(m.indices.end(), {b - 2, b - 1, b, b - 1, b + 1, b});
        }
    }
    return m;
}

} // namespace lq

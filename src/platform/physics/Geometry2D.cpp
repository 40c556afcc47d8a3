/*
 * Provides stateless polygon, segment and circle maths for the colliders. ConvexPieces is the
 * longest path: it cleans a loop, makes it counter-clockwise, cuts a concave one into triangles,
 * merges neighbours and finally splits whatever exceeds the vertex limit. The rest answers
 * containment, distance and cast questions. Counter-clockwise order is the shared convention,
 * since convexity tests and outward normals both rest on the sign of Cross.
 */
#include "platform/physics/Geometry2D.h"

#include <algorithm>
#include <cmath>

namespace lq::geom {

// Positive when b lies counter-clockwise of a, negative when clockwise, zero when parallel: (1,0)
// with (0,1) gives 1.
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum: the unit square gives 1 counter-clockwise and -1 clockwise. An empty loop gives 0.
float SignedArea(const std::vector<Vector2>& loop) {
    float s = 0;
    for (size_t i = 0, n = loop.size(); i < n; ++i)
        s += Cross(loop[i], loop[(i + 1) % n]);
    return s * 0.5f;
}

void MakeCounterClockwise(std::vector<Vector2>& loop) {
    if (SignedArea(loop) < 0) std::reverse(loop.begin(), loop.end());
}

// Monotone chain: after sorting by x then y, one pass builds the lower side and a second,
// backwards, the upper. The result is counter-clockwise.
std::vector<Vector2> ConvexHull(std::vector<Vector2> pts) {
    std::sort(pts.begin(), pts.end(),
              [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Unique compares neighbours only, so it relies on the sort above.
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-12f; }),
              pts.end());
    if (pts.size() < 3) return pts;
    std::vector<Vector2> h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Popping on zero as well as on right turns drops collinear points, leaving only real
        // corners.
        while (k >= 2 && Cross(h[k - 1] - h[k - 2], pts[i] - h[k - 2]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // Starts at the second-last point because the last one already ends the lower side. The bound
    // t keeps this pass from popping into that finished side.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 1] - h[k - 2], pts[i] - h[k - 2]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The upper side finishes on the starting point again, so that repeat is cut off.
    h.resize(k - 1);
    return h;
}

// Expects counter-clockwise order: a clockwise square turns right at each corner and fails. The
// small tolerance lets nearly straight corners pass.
bool IsConvex(const std::vector<Vector2>& loop) {
    size_t n = loop.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = loop[i], b = loop[(i + 1) % n], c = loop[(i + 2) % n];
        if (Cross(b - a, c - b) < -1e-7f) return false;
    }
    return true;
}

namespace {

// Drops repeated and collinear vertices so later steps see a clean loop.
void Clean(std::vector<Vector2>& loop) {
    bool changed = true;
    // Removing a vertex can make its neighbours collinear, so passes repeat until one removes
    // nothing.
    while (changed && loop.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < loop.size() && loop.size() >= 3; ++i) {
            size_t n = loop.size();
            Vector2 a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
            float len = (c - a).magnitude();
            // The first test catches near repeats of the previous vertex. The second scales with
            // the chord a to c, so long edges tolerate proportionally more deviation.
            if ((b - a).sqrMagnitude() < 1e-10f ||
                std::fabs(Cross(b - a, c - b)) <= 1e-6f * std::max(len, 1e-3f)) {
                loop.erase(loop.begin() + long(i));
                changed = true;
                // Revisits the slot that the next vertex moved into. At i = 0 the unsigned value
                // wraps and the loop's ++i brings it back to 0.
                --i;
            }
        }
    }
}

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    // For counter-clockwise triangles; points on an edge count as inside, so they block an ear.
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Cuts off one convex corner at a time when no other vertex lies in its triangle. Works on
// indices, so the loop's points stay untouched and are copied exactly into the triangles. A simple
// loop of n vertices gives n - 2 triangles.
std::vector<std::vector<Vector2>> EarClip(const std::vector<Vector2>& loop) {
    std::vector<std::vector<Vector2>> tris;
    std::vector<size_t> idx(loop.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = i;
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            size_t n = idx.size();
            Vector2 a = loop[idx[(i + n - 1) % n]], b = loop[idx[i]], c = loop[idx[(i + 1) % n]];
            if (Cross(b - a, c - b) <= 1e-9f) continue; // reflex or flat
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                Vector2 p = loop[idx[j]];
                // A vertex at the same position as a corner would count as inside and block the
                // ear, so it is passed over.
                if (p == a || p == b || p == c) continue;
                if (InTriangle(p, a, b, c)) empty = false;
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + long(i));
            clipped = true;
            // The erase shifted the indices, so the search starts afresh on the smaller loop.
            break;
        }
        if (!clipped) break; // numerically stuck: fan out what is left
    }
    // Normally three indices remain and this adds the last triangle.
    for (size_t i = 1; i + 1 < idx.size(); ++i)
        tris.push_back({loop[idx[0]], loop[idx[i]], loop[idx[i + 1]]});
    return tris;
}

// Joins two counter-clockwise polygons sharing the edge a→b of p (b→a of q), or returns false.
bool MergeAlongSharedEdge(const std::vector<Vector2>& p, const std::vector<Vector2>& q,
                          std::vector<Vector2>& out) {
    for (size_t i = 0; i < p.size(); ++i) {
        Vector2 a = p[i], b = p[(i + 1) % p.size()];
        for (size_t j = 0; j < q.size(); ++j) {
            // Exact comparison is enough because both pieces hold copies of the same input points.
            // The edge runs the opposite way in q since both wind counter-clockwise.
            if (!(q[j] == b && q[(j + 1) % q.size()] == a)) continue;
            out.clear();
            // p from b round to a, then q's vertices strictly between a and b.
            for (size_t k = 0; k < p.size(); ++k)
                out.push_back(p[(i + 1 + k) % p.size()]);
            // Skips q[j] and q[j + 1], the shared b and a, already taken from p. Two triangles
            // thus join into 3 + 1 = 4 vertices.
            for (size_t k = 2; k < q.size(); ++k)
                out.push_back(q[(j + k) % q.size()]);
            return true;
        }
    }
    return false;
}

} // namespace

// Needs maxVertices of at least 3, because the fan step below is maxVertices - 2. Loops that clean
// down to fewer than three vertices or to almost no area give no pieces.
std::vector<std::vector<Vector2>> ConvexPieces(std::vector<Vector2> loop, int maxVertices) {
    Clean(loop);
    if (loop.size() < 3 || std::fabs(SignedArea(loop)) < 1e-8f) return {};
    MakeCounterClockwise(loop);
    std::vector<std::vector<Vector2>> pieces;
    if (IsConvex(loop)) {
        pieces.push_back(loop);
    } else {
        pieces = EarClip(loop);
        // Greedy merge of neighbours while the union stays convex and small enough.
        bool merged = true;
        while (merged) {
            merged = false;
            for (size_t i = 0; i < pieces.size() && !merged; ++i)
                for (size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                    std::vector<Vector2> u;
                    if (!MergeAlongSharedEdge(pieces[i], pieces[j], u)) continue;
                    // Size and convexity are tested on the union before anything changes, so a
                    // refused merge leaves both pieces intact. After a success the search
                    // restarts, as the larger piece may have new partners.
                    if (int(u.size()) > maxVertices || !IsConvex(u)) continue;
                    pieces[i] = std::move(u);
                    pieces.erase(pieces.begin() + long(j));
                    merged = true;
                }
        }
    }
    // Convex pieces above the vertex limit are cut into fans.
    std::vector<std::vector<Vector2>> out;
    for (auto& p : pieces) {
        if (int(p.size()) <= maxVertices) {
            out.push_back(std::move(p));
            continue;
        }
        // Fans share p[0] and overlap by one vertex so no gap opens. Ten vertices with a limit of
        // 8 step by 6: first p[0] to p[7], then p[0], p[7], p[8], p[9].
        for (size_t i = 1; i + 1 < p.size(); i += size_t(maxVertices - 2)) {
            std::vector<Vector2> fan{p[0]};
            for (size_t k = i; k < p.size() && k <= i + size_t(maxVertices - 2); ++k)
                fan.push_back(p[k]);
            if (fan.size() >= 3) out.push_back(std::move(fan));
        }
    }
    return out;
}

// Even-odd test: each edge crossed to the right of p flips the answer, so winding doesn't matter
// and concave loops work.
bool PointInPolygon(Vector2 p, const std::vector<Vector2>& loop) {
    bool in = false;
    for (size_t i = 0, n = loop.size(), j = n - 1; i < n; j = i++) {
        Vector2 a = loop[i], b = loop[j];
        // The strict comparison on both ends counts a vertex shared by two edges consistently, and
        // it skips horizontal edges, which would divide by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Solves p0 + r·t = q0 + s·u. For (0,0)-(4,0) against (1,-1)-(1,1), denom is 8, t = 2/8 = 0.25 and
// u = 4/8 = 0.5. Parallel segments report no hit, even when they overlap, and leave t unset; other
// misses still write it.
bool SegmentIntersection(Vector2 p0, Vector2 p1, Vector2 q0, Vector2 q1, float& t) {
    Vector2 r = p1 - p0, s = q1 - q0;
    float denom = Cross(r, s);
    if (std::fabs(denom) < 1e-12f) return false;
    Vector2 w = q0 - p0;
    t = Cross(w, s) / denom;
    float u = Cross(w, r) / denom;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = ab.sqrMagnitude();
    // Clamping keeps the nearest point on the segment; a zero-length segment is treated as the
    // point a.
    float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(p - a, ab) / len2) : 0.0f;
    return (a + ab * t - p).magnitude();
}

std::vector<Vector2> CircleOutline(Vector2 center, float radius, int sides) {
    sides = std::max(sides, 3);
    // Pushes the corners out so that edge midpoints touch the circle: radius 1 with 4 sides puts
    // them at about 1.414. The minimum of 3 sides above keeps the cosine positive.
    float r = radius / std::cos(Mathf::PI / float(sides));
    std::vector<Vector2> out(static_cast<size_t>(sides));
    for (int i = 0; i < sides; ++i) {
        float a = 2.0f * Mathf::PI * float(i) / float(sides);
        out[size_t(i)] = {center.x + r * std::cos(a), center.y + r * std::sin(a)};
    }
    return out;
}

// Solves the quadratic for where the ray meets the circle; -1 means no hit. The result is in
// multiples of dir, so it is a distance only when dir has unit length.
float RayCircle(Vector2 origin, Vector2 dir, Vector2 center, float radius, float maxT) {
    Vector2 m = origin - center;
    float a = dir.sqrMagnitude();
    if (a <= 0) return -1;
    float b = Vector2::Dot(m, dir);
    float c = m.sqrMagnitude() - radius * radius;
    float disc = b * b - a * c;
    if (disc < 0) return -1;
    // The smaller root is the entry point. For a start inside the circle it is negative, so that
    // gives -1.
    float t = (-b - std::sqrt(disc)) / a;
    return (t >= 0 && t <= maxT) ? t : -1;
}

// Treats the moving circle as a ray against the polygon grown by radius: edges shifted outward,
// with a circle round each corner. The nearest hit wins, and normal is written only when there is
// one.
float CircleCastPolygon(Vector2 origin, Vector2 dir, float radius, const std::vector<Vector2>& poly,
                        float maxT, Vector2& normal) {
    float best = -1;
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = poly[i], b = poly[(i + 1) % n];
        Vector2 e = b - a;
        float len = e.magnitude();
        if (len <= 0) continue;
        Vector2 nrm{e.y / len, -e.x / len}; // outward for counter-clockwise loops
        // Edges facing away from the motion can't be entered from outside.
        if (Vector2::Dot(dir, nrm) < 0) {
            Vector2 oa = a + nrm * radius, ob = b + nrm * radius;
            float t;
            if (SegmentIntersection(origin, origin + dir * maxT, oa, ob, t)) {
                // SegmentIntersection gives a fraction of the whole cast, so it is scaled to the
                // units RayCircle returns before the two are compared.
                float tt = t * maxT;
                if (best < 0 || tt < best) {
                    best = tt;
                    normal = nrm;
                }
            }
        }
        float tc = RayCircle(origin, dir, a, radius, maxT);
        if (tc >= 0 && (best < 0 || tc < best)) {
            best = tc;
            normal = ((origin + dir * tc) - a).normalized();
        }
    }
    return best;
}

// Negative inside, positive outside, for a counter-clockwise convex polygon. At the centre of a
// unit square every edge line is 0.5 away, so the result is -0.5.
float SignedDistanceToConvex(Vector2 p, const std::vector<Vector2>& poly) {
    size_t n = poly.size();
    float maxPlane = -1e30f;
    bool inside = true;
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = poly[i], b = poly[(i + 1) % n];
        Vector2 e = (b - a).normalized();
        Vector2 nrm{e.y, -e.x};
        float dd = Vector2::Dot(p - a, nrm);
        if (dd > 0) inside = false;
        maxPlane = std::max(maxPlane, dd);
    }
    if (inside) return maxPlane;
    // Outside, edge lines alone understate the distance near corners: from (2,2) to the unit
    // square at the origin they give 1, but the corner is about 1.414 away. So the real segments
    // are measured.
    float best = 1e30f;
    for (size_t i = 0; i < n; ++i)
        best = std::min(best, DistanceToSegment(p, poly[i], poly[(i + 1) % n]));
    return best;
}

} // namespace lq::geom

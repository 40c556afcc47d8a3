/*
 * Splits a stadium into two end circles and a joining rectangle for simulation, and traces the
 * same shape as one loop for outlines. Both paths start from Mapped, which puts size, centre and
 * direction through the given map, so they agree on axis, straight length and radius. The local
 * size is kept as edited; signs and proportions are dealt with on each call.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(CapsuleCollider) {
    ReflectEnum<CapsuleDirection>({{"Vertical", 0}, {"Horizontal", 1}});
    Reflect<Collider>("Collider");
    Reflect<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .field("size", &CapsuleCollider::size)
        .field("center", &CapsuleCollider::center)
        .field("direction", &CapsuleCollider::direction);
}

// Unscaled, a vertical capsule of size 1×2 gives r = 0.5 and half = 1 - 0.5 = 0.5, so the round
// ends stay within the height of 2.
void CapsuleCollider::Mapped(const Affine2& m, Vector2& c, Vector2& axis, float& half, float& r) const {
    float w = std::fabs(size.x) * m.scaleX(), h = std::fabs(size.y) * m.scaleY();
    bool vertical = direction == CapsuleDirection::Vertical;
    Vector2 localAxis = vertical ? Vector2{0, 1} : Vector2{1, 0};
    axis = m.ApplyVector(localAxis).normalized();
    // A map that flattens the axis leaves no direction, so the local axis stands in.
    if (axis.sqrMagnitude() == 0) axis = localAxis;
    r = (vertical ? w : h) * 0.5f;
    // A capsule wider than it is long has no straight part: vertical 2×1 gives r = 1 and 0.5 - 1,
    // clamped to 0.
    half = std::max((vertical ? h : w) * 0.5f - r, 0.0f);
    c = m.Apply(center.xy());
}

void CapsuleCollider::BuildPieces(const Affine2& m, std::vector<ShapePiece>& out) const {
    Vector2 c, axis;
    float half, r;
    Mapped(m, c, axis, half, r);
    ShapePiece a;
    a.kind = ShapePiece::Kind::Circle;
    a.radius = r;
    a.center = c + axis * half;
    out.push_back(a);
    // With no straight part both ends coincide, so one circle is the whole shape and a rectangle
    // would have no length.
    if (half <= 0) return;
    a.center = c - axis * half;
    out.push_back(a);
    Vector2 perp{-axis.y, axis.x};
    ShapePiece box;
    box.points = {c - axis * half - perp * r, c + axis * half - perp * r, c + axis * half + perp * r,
                  c - axis * half + perp * r};
    out.push_back(std::move(box));
}

void CapsuleCollider::BuildOutline(const Affine2& m, int circleSides, std::vector<Vector2>& out) const {
    Vector2 c, axis;
    float half, r;
    Mapped(m, c, axis, half, r);
    if (!(r > 0)) return;
    int n = std::max(circleSides / 2, 2);
    // Each end is a half polygon whose edges touch the round end, like a circle's outline.
    float rr = r / std::cos(Mathf::PI / float(2 * n));
    float base = std::atan2(axis.y, axis.x);
    // End 0 sweeps from 90° before the axis to 90° after it, and end 1 goes on half a turn later,
    // so the loop closes counter-clockwise. With circleSides 20, n is 10 and each end adds 11
    // points.
    for (int end = 0; end < 2; ++end) {
        Vector2 ec = end == 0 ? c + axis * half : c - axis * half;
        float start = base - Mathf::PI * 0.5f + (end == 0 ? 0.0f : Mathf::PI);
        for (int i = 0; i <= n; ++i) {
            float a = start + Mathf::PI * float(i) / float(n);
            float k = (i == 0 || i == n) ? r : rr; // the ends meet the straight sides exactly
            out.push_back(ec + Vector2{std::cos(a), std::sin(a)} * k);
        }
    }
}

void CapsuleCollider::ShapeSignature(std::vector<float>& out) const {
    out.insert(out.end(),
               {size.x, size.y, center.x, center.y, float(int(direction)), isTrigger ? 1.0f : 0.0f});
}

} // namespace lq

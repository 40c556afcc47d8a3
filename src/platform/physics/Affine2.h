#pragma once
#include <cmath>

#include "platform/core/Math.h"

namespace lq {

/// A 2D affine map of the play plane: x' = a·x + c·y + tx, y' = b·x + d·y + ty. The physics layer
/// flattens every transform to one of these (z is dropped; play happens at z = 0).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    /// The x/y part of a 4x4 world matrix.
    static Affine2 FromMatrix(const Matrix4x4& m) {
        return {m.at(0, 0), m.at(1, 0), m.at(0, 1), m.at(1, 1), m.at(0, 3), m.at(1, 3)};
    }
    /// Rotation by `angle` radians followed by a move to `pos`.
    static Affine2 Rigid(Vector2 pos, float angle) {
        float cs = std::cos(angle), sn = std::sin(angle);
        return {cs, sn, -sn, cs, pos.x, pos.y};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// This map after `o` (first o, then this).
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Det() const { return a * d - b * c; }
    /// Inverse; a singular map (zero scale) inverts to the identity rather than to infinities.
    Affine2 Inverse() const {
        float det = Det();
        if (std::fabs(det) < 1e-12f) return {};
        float id = 1.0f / det;
        Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    Vector2 translation() const { return {tx, ty}; }
    /// Angle of the image of the x axis, radians.
    float angle() const { return std::atan2(b, a); }
    /// Lengths of the images of the x and y axes.
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
    bool NearlyEqual(const Affine2& o, float eps) const {
        return std::fabs(a - o.a) <= eps && std::fabs(b - o.b) <= eps && std::fabs(c - o.c) <= eps &&
               std::fabs(d - o.d) <= eps && std::fabs(tx - o.tx) <= eps && std::fabs(ty - o.ty) <= eps;
    }
};

} // namespace lq

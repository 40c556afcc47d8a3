/*
 * Builds rotations and affine matrices and takes them apart again. Euler and eulerAngles share one
 * rotation order, so a change to one needs the same change in the other. TRS expands a quaternion
 * into the 3x3 part of a matrix, and Inverse undoes such a matrix. The rotation formulas expect
 * unit quaternions, and no function here keeps state between calls.
 */
#include "platform/core/Math.h"

#include <cstring>
#include <string>

namespace lq {

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // Rotation order Z, then X, then Y (q = qy * qx * qz).
    float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f, hz = ez * Mathf::Deg2Rad * 0.5f;
    // A quaternion holds half the angle: 90 degrees about x gives (sin 45, 0, 0, cos 45), about
    // (0.707, 0, 0, 0.707).
    Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    // The axis may have any length above 1e-5; normalized() turns a shorter one into zero, which
    // names no direction.
    Vector3 a = axis.normalized();
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // Dividing by a length this close to zero would give huge or NaN components.
    if (m < 1e-8f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation. A negative dot means b is the farther of the two forms, so
    // it is flipped to take the short way.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close to parallel, sin(th) nears zero and the weights below would divide by it. At 0.9995 th
    // is about 1.8 degrees, where a straight blend is good enough. This also catches a dot rounded
    // above 1, for which acos gives NaN.
    if (d > 0.9995f) return Lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    // With th = 60 degrees and t = 0.5 both weights are sin 30 / sin 60, about 0.577.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    Vector3 u{x, y, z};
    // Short form of q * v * inverse(q) for a unit q. For 90 degrees about z and v = (1, 0, 0): t =
    // (0, 1.414, 0), t * w = (0, 1, 0) and Cross(u, t) = (-1, 0, 0), so the sum is (0, 1, 0).
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

static float Wrap360(float deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which lies outside the range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    float sinx = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, and asin would then return NaN.
    sinx = Mathf::Clamp(sinx, -1.0f, 1.0f);
    float ex, ey, ez;
    // Within about 0.8 degrees of straight up or down, y and z turn about the same axis and can't
    // be told apart. z is set to 0 and y takes the combined turn: Euler(90, 30, 10) reads back as
    // (90, 20, 0).
    if (std::fabs(sinx) > 0.9999f) {
        ex = std::copysign(90.0f, sinx);
        ey = std::atan2(-2.0f * (x * z - w * y), 1 - 2.0f * (y * y + z * z)) * Mathf::Rad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinx) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1 - 2.0f * (x * x + y * y)) * Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1 - 2.0f * (x * x + z * z)) * Mathf::Rad2Deg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

bool Color::FromHex(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255 for the six-digit form: "#ff8000" gives about (1, 0.502, 0, 1). `out`
    // stays untouched when the parse fails.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        char buf[3] = {text[1 + 2 * i], text[2 + 2 * i], 0};
        char* end = nullptr;
        v[i] = unsigned(std::strtoul(buf, &end, 16));
        if (end != buf + 2) return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

// The scale multiplies whole columns, so a point is scaled first, then rotated, then moved by
// column 3.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    r.at(0, 1) = 2 * (xy - wz) * s.y;
    r.at(0, 2) = 2 * (xz + wy) * s.z;
    r.at(1, 0) = 2 * (xy + wz) * s.x;
    r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    r.at(1, 2) = 2 * (yz - wx) * s.z;
    r.at(2, 0) = 2 * (xz - wy) * s.x;
    r.at(2, 1) = 2 * (yz + wx) * s.y;
    r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    r.at(3, 0) = 0;
    r.at(3, 1) = 0;
    r.at(3, 2) = 0;
    r.at(3, 3) = 1;
    return r;
}

// Points are column vectors, so a * b applies b first and then a.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(i, k) * o.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

// The bottom row is taken to be (0, 0, 0, 1), so there is no divide by w.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// For directions and offsets: rotation and scale apply, translation doesn't.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // General affine inverse: invert the 3x3 part, then the translation.
    Matrix4x4 r;
    float a = at(0, 0), b = at(0, 1), c = at(0, 2), d = at(1, 0), e = at(1, 1), f = at(1, 2), g = at(2, 0),
          h = at(2, 1), i = at(2, 2);
    // Cofactors of the first row. They give the determinant and, divided by it, the first column
    // of the inverse.
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A matrix that flattens space, such as one with a zero scale, has no inverse and yields
    // identity. Uniform scales below about 0.0001 land here too, since the determinant is their
    // cube.
    if (std::fabs(det) < 1e-12f) return Matrix4x4{};
    float inv = 1.0f / det;
    r.at(0, 0) = A * inv;
    r.at(0, 1) = -(b * i - c * h) * inv;
    r.at(0, 2) = (b * f - c * e) * inv;
    r.at(1, 0) = B * inv;
    r.at(1, 1) = (a * i - c * g) * inv;
    r.at(1, 2) = -(a * f - c * d) * inv;
    r.at(2, 0) = C * inv;
    r.at(2, 1) = -(a * h - b * g) * inv;
    r.at(2, 2) = (a * e - b * d) * inv;
    Vector3 t{at(0, 3), at(1, 3), at(2, 3)};
    // From p' = M * p + t follows p = inv(M) * p' - inv(M) * t, so the offset is the old one put
    // through the new 3x3 part and negated.
    Vector3 it = r.MultiplyVector(t);
    r.at(0, 3) = -it.x;
    r.at(1, 3) = -it.y;
    r.at(2, 3) = -it.z;
    return r;
}

} // namespace lq

/*
 * Provides small value types for vectors, rotations, colours, rectangles and affine transforms,
 * together with the float helpers they share. Interpolation clamps t to 0..1 through
 * Mathf::Clamp01, except in the functions named Unclamped. Equality compares floats exactly, so
 * results reached by different arithmetic may differ in the last bit. Default values are usable as
 * they stand: zero vectors, identity rotation and matrix, opaque white. Short operations are
 * inline here, and the longer quaternion and matrix work is in Math.cpp.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lq {

/// Float helpers in the engine's conventions (degrees for angles, clamped lerps).
namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 57.29578f;
// NaN fails both comparisons and comes back unchanged.
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Expects lo <= hi.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// t outside 0..1 extrapolates: from 0 to 10 at t = 1.5 gives 15.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Moves by a fixed step and lands on the target instead of passing it: from 0 toward 10 in steps
// of 4 gives 4, 8, 10. maxDelta should not be negative, as that moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
} // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Zero is not checked for, so dividing by it gives infinities or NaN.
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
    // Saves the square root when lengths are just compared: test against 25 for a length of 5.
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // A length of 1e-5 or less counts as having no direction and gives zero, so callers may
        // get a vector that is not of unit length.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    /// Moves `cur` toward `target` by at most `maxDelta`, landing exactly on it when close enough.
    static Vector2 MoveTowards(Vector2 cur, Vector2 target, float maxDelta) {
        Vector2 d = target - cur;
        float m = d.magnitude();
        // The zero test matters when maxDelta is negative: the first test then fails even at the
        // target, and the next line would divide by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        // From (0, 0) toward (3, 4) by 2: the distance is 5, the direction (0.6, 0.8) and the
        // result (1.2, 1.6).
        return cur + d / m * maxDelta;
    }
};
inline Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit on purpose of use: a 2D point can be passed wherever a Vector3 is expected, at z =
    // 0. The way back is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    explicit operator Vector2() const { return {x, y}; }
    Vector2 xy() const { return {x, y}; }
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    // Multiplies component by component, unlike Dot and Cross.
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: x cross y is +z, while y cross x is -z.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
};
inline Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

/// Unit quaternion (x, y, z, w). Euler angles are degrees, applied Z, then X, then Y.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float ex, float ey, float ez);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    /// Normalised linear interpolation, t clamped to 0..1 (takes the short way round).
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Turns at a constant rate along the short way, with t clamped to 0..1. Nearly equal rotations
    // are handed to Lerp.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // For unit quaternions this is the cosine of half the angle between the rotations, up to sign.
    // Lerp and Slerp use the sign to find the short way.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// Angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    // a * b applies b first, then a. The result isn't normalised again, so long chains of products
    // drift from unit length until Normalized is called.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(const Vector3& v) const;
    // This is the conjugate, which equals the inverse only at unit length.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;
    // Compares components, so q and -q differ here although they rotate alike.
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

/// RGBA colour, channels 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // Blends the four channels independently; colour is not weighted by alpha.
    static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    /// Parses "#rrggbb" or "#rrggbbaa"; returns false on a malformed text.
    static bool FromHex(const char* text, Color& out);
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Axis-aligned rectangle stored as its lowest corner and size; the methods expect width and height
// not to be negative.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The low edges count as inside and the high edges don't, so rectangles that share an edge
    // don't both claim a point on it. (0, 0, 10, 10) contains (0, 5) but not (10, 5), and an empty
    // rectangle contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

/// Column-major affine 4x4 matrix (only what transforms need).
struct Matrix4x4 {
    // Identity, written column by column.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 Inverse() const;
    // Columns lie one after another, so the translation at(0..2, 3) sits in m[12], m[13] and
    // m[14].
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

} // namespace lq

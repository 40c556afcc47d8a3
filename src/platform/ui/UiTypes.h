#pragma once
// Small value types shared by the UI components (alignment and padding).
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// Where content sits inside a rectangle (text, layout children).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// 0 (left) … 1 (right) for an anchor's column.
inline float AnchorX(TextAnchor a) {
    return float(int(a) % 3) * 0.5f;
}
/// 0 (top) … 1 (bottom) for an anchor's row.
inline float AnchorFromTop(TextAnchor a) {
    return float(int(a) / 3) * 0.5f;
}

/// Inner margins of a layout group in canvas units; written in templates as [left, right, top, bottom].
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

template <> struct FieldTraits<RectOffset> {
    static void Load(RectOffset& v, const Json& j, LoadContext& ctx) {
        if (j.is_object()) {
            v.left = j.value("left", v.left);
            v.right = j.value("right", v.right);
            v.top = j.value("top", v.top);
            v.bottom = j.value("bottom", v.bottom);
            return;
        }
        if (!j.is_array() || j.size() != 4) return ctx.Error("expected [left, right, top, bottom]");
        for (auto& x : j)
            if (!x.is_number_integer()) return ctx.Error("expected [left, right, top, bottom] as integers");
        v = {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
    }
    static Json Save(const RectOffset& v, SaveContext&) {
        return Json::array({v.left, v.right, v.top, v.bottom});
    }
    static void Copy(RectOffset& d, const RectOffset& s, CloneContext&) { d = s; }
};

/// Registers the names of the UI enumerations (once, from the UI module's registrations).
void RegisterUiEnums();

} // namespace lq

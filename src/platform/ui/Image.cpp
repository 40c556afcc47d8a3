/*
 * Draws a sprite, or a plain coloured quad without one, over the object's rect. Paint works out
 * corners in local space, maps them through the transform to the canvas's space and hands quads to
 * the DrawContext. A sliced image with a border becomes up to nine quads; a sliced one with no
 * border takes the simple path. SetNativeSize goes the other way and sizes the rect from the
 * sprite.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace lq {

LQ_REFLECT(Image) {
    RegisterUiEnums();
    Reflect<Image> r("Image");
    ReflectGraphicFields(r)
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::type) // "type" names the component in templates
        .field("preserveAspect", &Image::preserveAspect)
        .field("sliceBorder", &Image::sliceBorder)
        .field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)
        .method("SetNativeSize", &Image::SetNativeSize);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    Vector2 size{sprite->rect.width * pixelsPerUnitMultiplier, sprite->rect.height * pixelsPerUnitMultiplier};
    // Collapsing the anchors onto anchorMin first makes sizeDelta the whole size rather than an
    // addition to the parent's span. A 64-pixel side with multiplier 0.5 then comes out as 32
    // units.
    rt->anchorMax = rt->anchorMin;
    rt->SetSizeDelta(size);
}

namespace {
// Local point (x, y) of the rect → the paint target's coordinates.
struct Mapper {
    Matrix4x4 m;
    const UiPaint& p;
    Vector3 operator()(float x, float y) const {
        Vector3 w = m.MultiplyPoint({x, y, 0});
        // Screen space is flat, so depth from the transform is dropped.
        if (p.space == DrawSpace::Screen) return {w.x, w.y, 0};
        return w;
    }
};
} // namespace

void Image::Paint(UiPaint& paint) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = DrawColor(paint.groupAlpha);
    if (c.a <= 0) return;
    Rect r = rt->rect();
    Mapper map{rt->transform()->localToWorldMatrix(), paint};

    if (!sprite) {
        Vector3 q[4] = {map(r.x, r.y), map(r.xMax(), r.y), map(r.xMax(), r.yMax()), map(r.x, r.yMax())};
        paint.ctx.DrawQuad(nullptr, q, Rect(0, 0, 1, 1), c, paint.space);
        return;
    }

    if (type == Type::Sliced && sliceBorder > 0) {
        // Rasterise at the size the sprite's own pixels come out on screen, so borders stay crisp.
        float ps = paint.PixelScale(*rt) * pixelsPerUnitMultiplier;
        // Filled by TextureFor with the part of the returned texture that holds the sprite; the
        // slice coordinates below are measured inside it.
        Rect uv;
        auto tex = sprite->TextureFor(sprite->rect.width * ps, sprite->rect.height * ps, uv);
        if (!tex) return;
        float b = sliceBorder * pixelsPerUnitMultiplier;
        // Opposite borders may meet but not overlap: a border of 16 in a rect 20 wide is cut to
        // 10.
        float bx = std::min(b, r.width / 2), by = std::min(b, r.height / 2);
        // The border as a fraction of the sprite, scaled to its uv area: 8 of 32 source pixels is
        // a quarter of uv.width. The max avoids dividing by zero.
        float ux = uv.width * (sliceBorder / std::max(1.0f, sprite->rect.width));
        float uy = uv.height * (sliceBorder / std::max(1.0f, sprite->rect.height));
        // Scale uv borders down with the geometry when the rect is smaller than two borders.
        ux *= b > 0 ? bx / b : 0;
        uy *= b > 0 ? by / b : 0;
        const float xs[4] = {r.x, r.x + bx, r.xMax() - bx, r.xMax()};
        const float ys[4] = {r.y, r.y + by, r.yMax() - by, r.yMax()};
        const float us[4] = {uv.x, uv.x + ux, uv.x + uv.width - ux, uv.x + uv.width};
        // uv origin is the texture's top-left; y runs down.
        const float vs[4] = {uv.y + uv.height, uv.y + uv.height - uy, uv.y + uy, uv.y};
        for (int iy = 0; iy < 3; ++iy)
            for (int ix = 0; ix < 3; ++ix) {
                // Skips empty cells, such as the centre column when the two side borders already
                // fill the width.
                if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
                Vector3 q[4] = {map(xs[ix], ys[iy]), map(xs[ix + 1], ys[iy]), map(xs[ix + 1], ys[iy + 1]),
                                map(xs[ix], ys[iy + 1])};
                // Rows go up in y while v goes down, so the cell's top edge is vs[iy + 1], the
                // smaller value.
                Rect cell(us[ix], vs[iy + 1], us[ix + 1] - us[ix], vs[iy] - vs[iy + 1]);
                paint.ctx.DrawQuad(tex.get(), q, cell, c, paint.space);
            }
        return;
    }

    // The positive-size checks keep the ratios below free of division by zero.
    if (preserveAspect && sprite->rect.width > 0 && sprite->rect.height > 0 && r.width > 0 && r.height > 0) {
        float sa = sprite->rect.width / sprite->rect.height, ra = r.width / r.height;
        // A sprite wider in proportion than the rect keeps the full width and loses height;
        // otherwise the reverse. The pivot shares out the space left: a 200 × 100 sprite in a 100
        // × 100 rect gets height 50, and pivot.y 0.5 moves it up by 25.
        if (sa > ra) {
            float h = r.width / sa;
            r.y += (r.height - h) * rt->pivot.y;
            r.height = h;
        } else {
            float w = r.height * sa;
            r.x += (r.width - w) * rt->pivot.x;
            r.width = w;
        }
    }
    Vector3 q[4] = {map(r.x, r.y), map(r.xMax(), r.y), map(r.xMax(), r.yMax()), map(r.x, r.yMax())};
    paint.ctx.DrawSpriteQuad(*sprite, q, c, paint.space);
}

} // namespace lq

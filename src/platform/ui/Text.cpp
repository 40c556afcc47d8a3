/*
 * Draws a label as one textured quad. Paint rasterises the text at its on-screen pixel size, keeps
 * that texture while its inputs stay the same, and converts its size back to canvas units to align
 * it within the rectangle. PreferredSize measures separately, directly in canvas units, and
 * doesn't touch the cache.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace lq {

LQ_REFLECT(Text) {
    RegisterUiEnums();
    Reflect<Text> r("Text");
    ReflectGraphicFields(r)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("alignment", &Text::alignment)
        .field("lineSpacing", &Text::lineSpacing)
        .field("horizontalOverflow", &Text::horizontalOverflow);
}

Vector2 Text::PreferredSize() const {
    Font::Layout layout;
    layout.alignment = alignment;
    layout.lineSpacing = lineSpacing;
    if (horizontalOverflow == Overflow::Wrap)
        if (RectTransform* rt = rectTransform()) layout.wrapWidth = int(rt->rect().width);
    return Font::Measure(text, fontSize, bold, layout);
}

void Text::Paint(UiPaint& paint) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    Color c = DrawColor(paint.groupAlpha);
    if (c.a <= 0) return;
    float ps = paint.PixelScale(*rt);
    if (ps <= 0) return;
    Rect r = rt->rect();
    int px = int(std::lround(fontSize * ps));
    // 0 stands for no wrapping, so a very narrow rect is raised to 1 pixel to keep wrapping on. A
    // width of 100.3 at scale 2 wraps at 201 pixels.
    int wrap = horizontalOverflow == Overflow::Wrap ? std::max(1, int(std::floor(r.width * ps + 0.5f))) : 0;
    if (px <= 0) return;
    // Every input of Font::Render has to be compared here, or a change to it would leave the old
    // texture showing. Colour is left out because it is applied when drawing.
    if (!cache_ || cacheText_ != text || cachePx_ != px || cacheWrap_ != wrap || cacheBold_ != bold ||
        cacheAlign_ != alignment || cacheSpacing_ != lineSpacing) {
        Font::Layout layout{wrap, alignment, lineSpacing};
        cache_ = Font::Render(text, px, bold, layout);
        cacheText_ = text;
        cachePx_ = px;
        cacheWrap_ = wrap;
        cacheBold_ = bold;
        cacheAlign_ = alignment;
        cacheSpacing_ = lineSpacing;
    }
    if (!cache_) return;
    float tw = cache_->width() / ps, th = cache_->height() / ps;
    // The spare width is shared out by column: text 100 wide in a rect of 300, centred, starts 100
    // from the left.
    float x = r.x + (r.width - tw) * AnchorX(alignment);
    // Local y grows upwards, so the row's share of the spare height is taken down from the top
    // edge.
    float y = r.yMax() - th - (r.height - th) * AnchorFromTop(alignment);
    Matrix4x4 m = rt->transform()->localToWorldMatrix();
    Vector3 q[4] = {m.MultiplyPoint({x, y, 0}), m.MultiplyPoint({x + tw, y, 0}),
                    m.MultiplyPoint({x + tw, y + th, 0}), m.MultiplyPoint({x, y + th, 0})};
    if (paint.space == DrawSpace::Screen) {
        // Whole pixels keep glyphs sharp (the raster already has the on-screen size).
        float dx = std::round(q[0].x) - q[0].x, dy = std::round(q[0].y) - q[0].y;
        // All corners get the first corner's shift, so the quad keeps its size.
        for (auto& v : q)
            v = {v.x + dx, v.y + dy, 0};
    }
    paint.ctx.DrawQuad(cache_.get(), q, Rect(0, 0, 1, 1), c, paint.space);
}

} // namespace lq

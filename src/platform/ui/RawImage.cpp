/*
 * Draws a texture over the object's rect as one quad, mapping the local corners through the
 * transform and tinting with the graphic's draw colour.
 */
#include "platform/ui/RawImage.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace lq {

LQ_REFLECT(RawImage) {
    Reflect<RawImage> r("RawImage");
    ReflectGraphicFields(r).field("texture", &RawImage::texture);
}

void RawImage::Paint(UiPaint& paint) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = DrawColor(paint.groupAlpha);
    if (c.a <= 0) return;
    Rect r = rt->rect();
    Matrix4x4 m = rt->transform()->localToWorldMatrix();
    // Corners run bottom-left, bottom-right, top-right, top-left, the order Image uses too.
    Vector3 q[4] = {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.xMax(), r.y, 0}),
                    m.MultiplyPoint({r.xMax(), r.yMax(), 0}), m.MultiplyPoint({r.x, r.yMax(), 0})};
    if (paint.space == DrawSpace::Screen)
        for (auto& v : q)
            v.z = 0;
    // An unset texture is passed on as a null pointer, so the quad is still submitted.
    paint.ctx.DrawQuad(texture.get(), q, uvRect, c, paint.space);
}

} // namespace lq

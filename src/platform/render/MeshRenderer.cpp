/*
 * Draws a strip whose centre line and width are fetched afresh on each Draw. The source callback
 * wins when set; otherwise the first StripSource component not being destroyed is asked. Tint and
 * texture repeat length come from the material.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RendererFields.h"

namespace lq {

bool MeshRenderer::drawVisible() const {
    return isActiveAndEnabled();
}

void MeshRenderer::Draw(DrawContext& ctx) {
    lastTriangles_ = 0;
    scratch_.clear();
    float width = 0;
    if (source) {
        source(scratch_, width);
    } else {
        for (auto& c : gameObject()->components())
            if (auto* s = ComponentAs<StripSource>(c.get()); s && !c->IsDestroying()) {
                s->GetStrip(scratch_, width);
                break;
            }
    }
    if (scratch_.size() < 2 || width <= 0) return;
    const Material* m = drawMaterial();
    Texture* tex = m->mainTexture.get();
    float tile = tileLength;
    if (tile <= 0 && tex && tex->height() > 0) {
        float repeats = m->mainTextureScale.x > 0 ? m->mainTextureScale.x : 1.0f;
        // Width 0.5 with a 200×100 texture repeats every 0.5 × 200 / 100 = 1 unit; a scale of 2
        // makes that 0.5.
        tile = width * float(tex->width()) / float(tex->height()) / repeats;
    }
    Color c{color.r * m->color.r, color.g * m->color.g, color.b * m->color.b, color.a * m->color.a};
    // The context's counter also holds earlier draws, so the difference is this strip's share.
    int before = ctx.triangles();
    ctx.DrawStrip(scratch_, width, width, c, c, tex, tile, DrawSpace::World);
    lastTriangles_ = ctx.triangles() - before;
}

LQ_REFLECT(MeshRenderer) {
    Reflect<MeshRenderer> r("MeshRenderer");
    r.field("color", &MeshRenderer::color).field("tileLength", &MeshRenderer::tileLength);
    ReflectRendererFields(r);
}

} // namespace lq

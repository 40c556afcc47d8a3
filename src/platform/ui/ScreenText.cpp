/*
 * Draws one line of text as a screen-space quad, taking its texture from a cache keyed by text,
 * pixel size and weight.
 */
#include "platform/ui/ScreenText.h"

#include "platform/render/DrawContext.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"

namespace lq {

void ScreenText::Draw(DrawContext& ctx, const std::string& text, int pixelSize, bool bold, Vector2 centre,
                      Color color) {
    auto key = std::make_tuple(text, pixelSize, bold);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        // The check runs before the insert, so with a limit of 64 the map can hold 65 entries
        // before it is emptied.
        if (cache_.size() > limit_) cache_.clear();
        it = cache_.emplace(key, Font::Render(text, pixelSize, bold, Font::Layout{})).first;
    }
    Texture* tex = it->second.get();
    // A null render result stays cached too, so it isn't retried until the map is cleared.
    if (!tex) return;
    const float w = float(tex->width()), h = float(tex->height());
    const Vector3 q[4] = {{centre.x - w / 2, centre.y - h / 2, 0},
                          {centre.x + w / 2, centre.y - h / 2, 0},
                          {centre.x + w / 2, centre.y + h / 2, 0},
                          {centre.x - w / 2, centre.y + h / 2, 0}};
    ctx.DrawQuad(tex, q, Rect(0, 0, 1, 1), color, DrawSpace::Screen);
}

} // namespace lq

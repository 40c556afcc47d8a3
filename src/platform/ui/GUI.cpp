/*
 * Draws text labels on request and remembers those of the current frame so they can be drawn
 * again. Label records its text and draws at once if a draw context is current; DrawRecorded goes
 * through the recorded list later. Both end in DrawLabel, which takes its textures from a cache
 * that outlives the frame.
 */
#include "platform/ui/GUI.h"

#include <map>
#include <memory>
#include <tuple>

#include "platform/core/Time.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"

namespace lq {

namespace {
struct State {
    int64_t frame = -1;
    std::vector<GUI::DrawnLabel> drawn;
    // Labels that change every frame (a frame-time readout) re-render; steady ones are reused.
    std::map<std::tuple<std::string, int, bool, int, int>, std::shared_ptr<Texture>> cache;
};
State& TheState() {
    static State s;
    return s;
}
constexpr size_t kCacheLimit = 64;
} // namespace

const std::vector<GUI::DrawnLabel>& GUI::Drawn() {
    auto& s = TheState();
    // The list is emptied on the first access in a new frame, not at the frame's end.
    if (s.frame != Time::frameCount()) {
        s.frame = Time::frameCount();
        s.drawn.clear();
    }
    return s.drawn;
}

void GUI::Label(Rect position, const std::string& text, const GUIStyle& style) {
    auto& s = TheState();
    // Called for its side effect: it drops the last frame's labels before this one is added.
    Drawn();
    s.drawn.push_back({position, text, style});
    if (DrawContext* ctx = DrawContext::Current()) DrawLabel(*ctx, s.drawn.back());
}

void GUI::DrawRecorded() {
    DrawContext* ctx = DrawContext::Current();
    if (!ctx) return;
    for (const DrawnLabel& label : Drawn())
        DrawLabel(*ctx, label);
}

void GUI::DrawLabel(DrawContext& ctx, const DrawnLabel& label) {
    const Rect& position = label.position;
    const std::string& text = label.text;
    const GUIStyle& style = label.style;
    auto& s = TheState();
    if (text.empty() || style.color.a <= 0 || style.fontSize <= 0) return;

    // At least 1, because 0 would tell Font not to wrap: a width of 0.4 truncates to 0 and becomes
    // 1.
    int wrap = style.wordWrap ? std::max(1, int(position.width)) : 0;
    // Colour is left out of the key, since the texture is white and tinted when drawn.
    auto key = std::make_tuple(text, style.fontSize, style.bold, wrap, int(style.alignment));
    auto it = s.cache.find(key);
    std::shared_ptr<Texture> tex;
    if (it != s.cache.end()) {
        tex = it->second;
    } else {
        tex = Font::Render(text, style.fontSize, style.bold, Font::Layout{wrap, style.alignment, 1.0f});
        // Emptying before the insert keeps the cache at 64 entries or fewer. A null texture is
        // stored as well, so a failed render is not repeated until the cache is emptied.
        if (s.cache.size() >= kCacheLimit) s.cache.clear();
        s.cache[key] = tex;
    }
    if (!tex) return;
    float w = float(tex->width()), h = float(tex->height());
    float left = position.x + (position.width - w) * AnchorX(style.alignment);
    float top = position.y + (position.height - h) * AnchorFromTop(style.alignment);
    // Top-left, y-down → the draw context's bottom-left, y-up pixels.
    float bottom = float(ctx.pixelHeight()) - (top + h);
    // Whole pixels keep the glyphs sharp: centring 81 pixels in 200 gives an offset of 59.5.
    left = std::round(left);
    bottom = std::round(bottom);
    Vector3 q[4] = {
        {left, bottom, 0}, {left + w, bottom, 0}, {left + w, bottom + h, 0}, {left, bottom + h, 0}};
    ctx.DrawQuad(tex.get(), q, Rect(0, 0, 1, 1), style.color, DrawSpace::Screen);
}

namespace {
// A frame drawn later than it ran (headless drawing on demand) shows this frame's labels.
const bool g_replay = [] {
    RenderSystem::replayLabels = &GUI::DrawRecorded;
    return true;
}();
} // namespace

} // namespace lq

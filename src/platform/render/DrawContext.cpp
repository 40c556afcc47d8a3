#include "platform/render/DrawContext.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/SoftwareBlit.h"
#include "platform/render/Sprite.h"

namespace lq {

using namespace render_internal;

namespace {
DrawContext* g_current = nullptr;

bool g_forceTriangles = false;
bool g_sdlRotation = false;
} // namespace

namespace render_internal {
Stats& FrameStats() {
    static Stats s;
    return s;
}
void ForceTriangles(bool on) {
    g_forceTriangles = on;
}
void UseSdlRotation(bool on) {
    g_sdlRotation = on;
}
} // namespace render_internal

struct DrawContext::Impl {
    SDL_Renderer* renderer = nullptr;
    DrawContext* previous = nullptr;
    // World → viewport pixels (origin bottom-left): px = a*x + b*y + tx, py = c*x + d*y + ty.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    std::vector<SDL_Rect> clips;
    // Consecutive triangles sharing a texture go to SDL in one call.
    Texture* batchTexture = nullptr;
    bool batchOpen = false;
    std::vector<float> xy, uv;
    std::vector<SDL_Color> colors;
    std::vector<int> indices;
    // The software renderer blits rotated rectangles far faster than it fills textured triangles.
    bool software = false;
    // The software renderer's screen surface and the viewport in it: turned pictures are drawn
    // there by our own blitter (SDL rotates each one into a new surface first).
    SDL_Surface* target = nullptr;
    SDL_Rect viewport{};
    // A camera's clear, put off until something is drawn (an opaque background makes it moot).
    bool clearPending = false;
    SDL_Color clearColor{};
    int viewW = 0, viewH = 0;
    void ResolveClear();
    bool TargetClip(SDL_Rect& clip) const;
    bool BlitBatch();
    bool BlitTurned(Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle, bool mirrored,
                    SDL_Color mod);
    bool CopyRect(Texture* texture, const Vector3 corners[4], Rect uv, Color color, DrawSpace space,
                  int viewH);
};

DrawContext* DrawContext::Current() {
    return g_current;
}

DrawContext::DrawContext(SDL_Renderer* renderer, const Camera* camera, int viewW, int viewH,
                         SDL_Surface* softwareTarget)
    : impl_(std::make_unique<Impl>()), camera_(camera), viewW_(viewW), viewH_(viewH) {
    impl_->renderer = renderer;
    impl_->viewW = viewW;
    impl_->viewH = viewH;
    SDL_RendererInfo info;
    impl_->software = !g_forceTriangles && renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                      (info.flags & SDL_RENDERER_SOFTWARE);
    if (impl_->software && !g_sdlRotation && softwareTarget && CanBlitInto(softwareTarget) &&
        !SDL_GetRenderTarget(renderer)) {
        impl_->target = softwareTarget;
        SDL_RenderGetViewport(renderer, &impl_->viewport);
    }
    impl_->previous = g_current;
    g_current = this;
    if (camera) {
        ppu_ = viewH / (2.0f * std::max(1e-4f, camera->orthographicSize));
        Transform* t = camera->transform();
        Vector3 pos = t ? t->position() : Vector3{};
        Quaternion inv = t ? t->rotation().Inverse() : Quaternion{};
        // Columns of the inverse rotation, scaled to pixels; the camera's centre is the viewport's.
        Vector3 ex = inv * Vector3{1, 0, 0}, ey = inv * Vector3{0, 1, 0}, o = inv * (Vector3{} - pos);
        impl_->a = ex.x * ppu_;
        impl_->b = ey.x * ppu_;
        impl_->c = ex.y * ppu_;
        impl_->d = ey.y * ppu_;
        impl_->tx = o.x * ppu_ + viewW / 2.0f;
        impl_->ty = o.y * ppu_ + viewH / 2.0f;
    }
}

DrawContext::~DrawContext() {
    Flush();
    impl_->ResolveClear(); // nothing was drawn: the clear still shows
    if (!impl_->clips.empty() && impl_->renderer) SDL_RenderSetClipRect(impl_->renderer, nullptr);
    g_current = impl_->previous;
}

Vector2 DrawContext::WorldToPixel(Vector3 w) const {
    const Impl& m = *impl_;
    return {m.a * w.x + m.b * w.y + m.tx, m.c * w.x + m.d * w.y + m.ty};
}

void DrawContext::ClearBeforeFirstDraw(Color color) {
    impl_->clearPending = impl_->renderer != nullptr;
    impl_->clearColor = ToSdl(color);
}

void DrawContext::Impl::ResolveClear() {
    if (!clearPending) return;
    clearPending = false;
    // The whole viewport, whatever clip is set.
    if (!clips.empty()) SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (!clips.empty()) {
        const SDL_Rect& c = clips.back();
        SDL_Rect e = (c.w > 0 && c.h > 0) ? c : SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer, &e);
    }
}

void DrawContext::Flush() {
    Impl& m = *impl_;
    if (!m.batchOpen) return;
    m.ResolveClear();
    if (m.renderer && !m.indices.empty()) {
        if (m.BlitBatch()) {
            ++drawCalls_;
            ++FrameStats().drawCalls;
        } else if (SDL_Texture* tex = m.batchTexture ? m.batchTexture->DeviceTexture(m.renderer) : nullptr;
                   !m.batchTexture || tex) {
            SDL_RenderGeometryRaw(m.renderer, tex, m.xy.data(), sizeof(float) * 2, m.colors.data(),
                                  sizeof(SDL_Color), m.uv.data(), sizeof(float) * 2, int(m.xy.size() / 2),
                                  m.indices.data(), int(m.indices.size()), sizeof(int));
            ++drawCalls_;
            ++FrameStats().drawCalls;
        }
    }
    m.xy.clear();
    m.uv.clear();
    m.colors.clear();
    m.indices.clear();
    m.batchTexture = nullptr;
    m.batchOpen = false;
}

void DrawContext::DrawTriangles(Texture* texture, const Vertex* v, int n, const int* idx, int ni,
                                DrawSpace space) {
    if (!v || n <= 0) return;
    Impl& m = *impl_;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    if (m.batchOpen && m.batchTexture != texture) Flush();
    // Keep batches small enough for SDL's index type and for the software rasteriser's cache.
    if (m.xy.size() / 2 + size_t(n) > 60000) Flush();
    m.batchOpen = true;
    m.batchTexture = texture;
    int base = int(m.xy.size() / 2);
    for (int i = 0; i < n; ++i) {
        float px, py;
        if (space == DrawSpace::World) {
            px = m.a * v[i].position.x + m.b * v[i].position.y + m.tx;
            py = m.c * v[i].position.x + m.d * v[i].position.y + m.ty;
        } else {
            px = v[i].position.x;
            py = v[i].position.y;
        }
        m.xy.push_back(px);
        m.xy.push_back(float(viewH_) - py);
        m.uv.push_back(v[i].uv.x);
        m.uv.push_back(v[i].uv.y);
        m.colors.push_back(ToSdl(v[i].color));
    }
    int tris = 0;
    if (idx && ni > 0) {
        for (int i = 0; i + 2 < ni; i += 3) {
            if (idx[i] < 0 || idx[i] >= n || idx[i + 1] < 0 || idx[i + 1] >= n || idx[i + 2] < 0 ||
                idx[i + 2] >= n)
                continue;
            m.indices.push_back(base + idx[i]);
            m.indices.push_back(base + idx[i + 1]);
            m.indices.push_back(base + idx[i + 2]);
            ++tris;
        }
    } else {
        for (int i = 0; i + 2 < n; i += 3) {
            m.indices.push_back(base + i);
            m.indices.push_back(base + i + 1);
            m.indices.push_back(base + i + 2);
            ++tris;
        }
    }
    triangles_ += tris;
    FrameStats().triangles += tris;
}

namespace {
const int kQuadIndex[6] = {0, 1, 2, 0, 2, 3};

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

// The part of the target surface drawing may change: the viewport, cut by the clip rect. False
// when that is nothing.
bool DrawContext::Impl::TargetClip(SDL_Rect& clip) const {
    clip = viewport;
    if (clips.empty()) return true;
    const SDL_Rect& c = clips.back();
    if (c.w <= 0 || c.h <= 0) return false;
    SDL_Rect inView{viewport.x + c.x, viewport.y + c.y, c.w, c.h};
    return SDL_IntersectRect(&inView, &viewport, &clip);
}

// The batched triangles drawn by our own filler (the software renderer's is several times
// slower): textured ones of one colour a triangle, from a picture whose pixels we hold.
bool DrawContext::Impl::BlitBatch() {
    Texture* texture = batchTexture;
    if (!target || !texture || !texture->PixelsAreContent()) return false;
    const int tw = texture->width(), th = texture->height(), bpp = texture->bytesPerPixel();
    if (texture->pixels().size() != size_t(tw) * th * bpp) return false;
    SDL_Rect clip{};
    if (!TargetClip(clip)) return true;
    // SDL may still hold drawing it has not done.
    SDL_RenderFlush(renderer);
    const BlitSource from{texture->pixels().data(), tw, th, bpp, SDL_Rect{0, 0, tw, th}};
    return render_internal::BlitTriangles(target, clip, from, xy.data(), uv.data(), colors.data(),
                                          int(xy.size() / 2), indices.data(), int(indices.size()),
                                          SDL_Point{viewport.x, viewport.y});
}

bool DrawContext::Impl::BlitTurned(Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                                   bool mirrored, SDL_Color mod) {
    if (!target || !texture->PixelsAreContent()) return false;
    const int tw = texture->width(), th = texture->height(), bpp = texture->bytesPerPixel();
    if (texture->pixels().size() != size_t(tw) * th * bpp) return false;
    SDL_Rect clip{};
    if (!TargetClip(clip)) return true;
    // SDL may still hold drawing it has not done.
    SDL_RenderFlush(renderer);
    const Texture::PixelBlock vis = texture->VisibleBlock();
    BlitSource from{texture->pixels().data(), tw, th, bpp, src, SDL_Rect{vis.x, vis.y, vis.w, vis.h}};
    return render_internal::BlitTurned(target, clip, from, dst, SDL_Point{viewport.x, viewport.y}, angle,
                                       false, mirrored, mod);
}

bool DrawContext::Impl::CopyRect(Texture* texture, const Vector3 corners[4], Rect uvRect, Color color,
                                 DrawSpace space, int viewH) {
    Vector2 q[4];
    for (int i = 0; i < 4; ++i) {
        float x = corners[i].x, y = corners[i].y;
        if (space == DrawSpace::World) {
            float px = a * x + b * y + tx, py = c * x + d * y + ty;
            x = px, y = py;
        }
        q[i] = {x, float(viewH) - y};
    }
    Vector2 e0 = q[1] - q[0], e1 = q[3] - q[0];
    float l0 = e0.magnitude(), l1 = e1.magnitude();
    if (l0 < 0.5f || l1 < 0.5f) return false;
    // Only true rectangles (no shear) can be blitted.
    if (std::fabs(Vector2::Dot(e0, e1)) > 1e-3f * l0 * l1) return false;
    Vector2 far = q[0] + e0 + e1;
    if ((far - q[2]).sqrMagnitude() > 0.01f) return false;
    int tw = texture->width(), th = texture->height();
    SDL_Rect src{int(std::lround(uvRect.x * tw)), int(std::lround(uvRect.y * th)),
                 int(std::lround(uvRect.width * tw)), int(std::lround(uvRect.height * th))};
    if (src.w <= 0 || src.h <= 0) return false;
    Vector2 centre = (q[0] + q[2]) * 0.5f;
    SDL_FRect dst{centre.x - l0 / 2, centre.y - l1 / 2, l0, l1};
    double angle = std::atan2(e0.y, e0.x) * Mathf::Rad2Deg;
    // Texture "down" runs from the top-left corner to the bottom-left one; mirrored when it turns
    // the wrong way round from texture "right".
    Vector2 down = q[0] - q[3];
    bool mirrored = e0.x * down.y - e0.y * down.x < 0;
    bool upright = !mirrored && std::fabs(angle) < 0.01;
    SDL_Color mod = ToSdl(color);
    // An opaque picture drawn unfaded replaces what is below: no blending, and when it covers the
    // whole viewport (a level's background) the pending clear is not needed either.
    const bool replaces = upright && mod.a == 255 && texture->Opaque();
    if (replaces && clearPending && clips.empty()) {
        // The rect as SDL's software renderer rounds it.
        const int x0 = int(dst.x), y0 = int(dst.y);
        if (x0 <= 0 && y0 <= 0 && x0 + int(dst.w) >= viewW && y0 + int(dst.h) >= viewH) clearPending = false;
    }
    ResolveClear();
    // Our blitter draws the pixels SDL's rotation would, unturned ones those of its plain blit, at a
    // fraction of the cost; only a straight copy is left to SDL.
    if (!replaces && BlitTurned(texture, src, dst, upright ? 0.0 : angle, mirrored, mod)) return true;
    SDL_Texture* tex = texture->DeviceTexture(renderer);
    if (!tex) return true;
    SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(tex, mod.a);
    bool full = src.x == 0 && src.y == 0 && src.w == tw && src.h == th;
    if (upright) { // a plain blit, no rotation pass
        if (replaces) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(renderer, tex, full ? nullptr : &src, &dst);
        if (replaces) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderCopyExF(renderer, tex, full ? nullptr : &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

bool DrawContext::OffView(const Vector3 corners[4], DrawSpace space, float margin) const {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        Vector2 p =
            space == DrawSpace::World ? WorldToPixel(corners[i]) : Vector2{corners[i].x, corners[i].y};
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    float m = (space == DrawSpace::World ? margin * ppu_ : margin * 60.0f) + 1.0f;
    return maxX < -m || maxY < -m || minX > viewW_ + m || minY > viewH_ + m;
}

bool DrawContext::CopyQuad(Texture* texture, const Vector3 corners[4], Rect uv, Color color,
                           DrawSpace space) {
    Flush();
    if (!impl_->renderer || !impl_->CopyRect(texture, corners, uv, color, space, viewH_)) return false;
    ++drawCalls_;
    triangles_ += 2;
    ++FrameStats().drawCalls;
    FrameStats().triangles += 2;
    return true;
}

void DrawContext::DrawQuad(Texture* texture, const Vector3 corners[4], Rect uv, Color color, DrawSpace space,
                           const Material* material) {
    if (material) color = Mul(color, material->color);
    if (color.a <= 0.0f || OffView(corners, space, material ? material->outlineWidth : 0.0f)) return;
    const Vector2 uvs[4] = {
        {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}, {uv.x, uv.y}};
    Vertex v[4];
    if (material && material->style == RenderStyle::Outline && material->outlineWidth > 0) {
        // The shape's silhouette in the outline colour, pushed out in eight directions behind it.
        Texture* sil = texture ? texture->Silhouette().get() : nullptr;
        float off = material->outlineWidth * (space == DrawSpace::World ? 1.0f : 60.0f);
        Color oc = material->outlineColor;
        oc.a *= color.a;
        static const float dirs[8][2] = {{1, 0},
                                         {-1, 0},
                                         {0, 1},
                                         {0, -1},
                                         {0.7071f, 0.7071f},
                                         {-0.7071f, 0.7071f},
                                         {0.7071f, -0.7071f},
                                         {-0.7071f, -0.7071f}};
        for (auto& dxy : dirs) {
            Vector3 moved[4];
            for (int i = 0; i < 4; ++i)
                moved[i] = {corners[i].x + dxy[0] * off, corners[i].y + dxy[1] * off, 0};
            if (sil && impl_->software && CopyQuad(sil, moved, uv, oc, space)) continue;
            for (int i = 0; i < 4; ++i)
                v[i] = {Vector2{moved[i].x, moved[i].y}, oc, uvs[i]};
            DrawTriangles(sil, v, 4, kQuadIndex, 6, space);
        }
    }
    if (texture && impl_->software && CopyQuad(texture, corners, uv, color, space)) return;
    for (int i = 0; i < 4; ++i)
        v[i] = {Vector2{corners[i].x, corners[i].y}, color, uvs[i]};
    DrawTriangles(texture, v, 4, kQuadIndex, 6, space);
}

void DrawContext::DrawSprite(Sprite& sprite, const Matrix4x4& m, Color color, bool flipX, bool flipY,
                             const Material* material, Vector2 size) {
    Vector2 ws = sprite.worldSize();
    float w = size.x != 0 ? size.x : ws.x, h = size.y != 0 ? size.y : ws.y;
    if (w == 0 || h == 0) return;
    float x0 = -sprite.pivot.x * w, x1 = x0 + w, y0 = -sprite.pivot.y * h, y1 = y0 + h;
    // Flips mirror the quad about the pivot, as a negative scale would.
    if (flipX) x0 = -x0, x1 = -x1;
    if (flipY) y0 = -y0, y1 = -y1;
    Vector3 corners[4] = {m.MultiplyPoint({x0, y0, 0}), m.MultiplyPoint({x1, y0, 0}),
                          m.MultiplyPoint({x1, y1, 0}), m.MultiplyPoint({x0, y1, 0})};
    // A picture wholly outside the view (the share picture's copy, off to the side of the level,
    // for the main camera) is not rasterised for it either: DrawQuad would only drop it.
    if (OffView(corners, DrawSpace::World, material ? material->outlineWidth : 0.0f)) return;
    // Size on screen decides the raster size of vector sprites.
    Vector2 e0 = WorldToPixel(corners[1]) - WorldToPixel(corners[0]);
    Vector2 e1 = WorldToPixel(corners[3]) - WorldToPixel(corners[0]);
    Rect uv;
    auto tex = sprite.TextureFor(e0.magnitude(), e1.magnitude(), uv);
    if (!tex) return;
    DrawQuad(tex.get(), corners, uv, color, DrawSpace::World, material);
}

void DrawContext::DrawSpriteQuad(Sprite& sprite, const Vector3 corners[4], Color color, DrawSpace space,
                                 const Material* material) {
    if (OffView(corners, space, material ? material->outlineWidth : 0.0f)) return;
    Vector2 e0{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    Vector2 e1{corners[3].x - corners[0].x, corners[3].y - corners[0].y};
    float scale = space == DrawSpace::World ? ppu_ : 1.0f;
    Rect uv;
    auto tex = sprite.TextureFor(e0.magnitude() * scale, e1.magnitude() * scale, uv);
    if (!tex) return;
    DrawQuad(tex.get(), corners, uv, color, space, material);
}

void DrawContext::FillRect(Rect r, Color color, DrawSpace space) {
    Vector3 c[4] = {{r.x, r.y, 0}, {r.xMax(), r.y, 0}, {r.xMax(), r.yMax(), 0}, {r.x, r.yMax(), 0}};
    DrawQuad(nullptr, c, Rect(0, 0, 1, 1), color, space);
}

void DrawContext::DrawLine(Vector3 a, Vector3 b, float width, Color color, DrawSpace space) {
    DrawStrip({a.xy(), b.xy()}, width, width, color, color, nullptr, 0, space);
}

void DrawContext::DrawStrip(const std::vector<Vector2>& pts, float startWidth, float endWidth,
                            Color startColor, Color endColor, Texture* texture, float tileLength,
                            DrawSpace space) {
    // Drop repeated points: they have no direction.
    std::vector<Vector2> p;
    p.reserve(pts.size());
    for (auto& q : pts)
        if (p.empty() || (q - p.back()).sqrMagnitude() > 1e-12f) p.push_back(q);
    if (p.size() < 2) return;
    size_t n = p.size();
    std::vector<float> dist(n, 0.0f);
    for (size_t i = 1; i < n; ++i)
        dist[i] = dist[i - 1] + Vector2::Distance(p[i - 1], p[i]);
    float total = dist.back();
    if (total <= 0) return;

    // Cross-section at each point: left and right edges with a mitre join, capped so sharp turns
    // do not spike out.
    std::vector<Vector2> left(n), right(n);
    std::vector<Color> col(n);
    for (size_t i = 0; i < n; ++i) {
        float f = dist[i] / total;
        float hw = 0.5f * (startWidth + (endWidth - startWidth) * f);
        col[i] = Color::Lerp(startColor, endColor, f);
        Vector2 dIn = i > 0 ? (p[i] - p[i - 1]).normalized() : (p[1] - p[0]).normalized();
        Vector2 dOut = i + 1 < n ? (p[i + 1] - p[i]).normalized() : dIn;
        Vector2 nIn{-dIn.y, dIn.x}, nOut{-dOut.y, dOut.x};
        Vector2 miter = (nIn + nOut).normalized();
        float len = hw;
        if (miter.sqrMagnitude() < 1e-6f)
            miter = nIn;
        else {
            float cosHalf = Vector2::Dot(miter, nIn);
            len = hw / std::max(cosHalf, 0.5f);
        }
        left[i] = p[i] + miter * len;
        right[i] = p[i] - miter * len;
    }

    bool tiled = texture && tileLength > 0;
    std::vector<Vertex> verts;
    std::vector<int> idx;
    verts.reserve(n * 4);
    idx.reserve(n * 6);
    auto quad = [&](Vector2 l0, Vector2 r0, Vector2 l1, Vector2 r1, Color c0, Color c1, float u0, float u1) {
        int b = int(verts.size());
        verts.push_back({l0, c0, {u0, 0}});
        verts.push_back({r0, c0, {u0, 1}});
        verts.push_back({r1, c1, {u1, 1}});
        verts.push_back({l1, c1, {u1, 0}});
        for (int k : kQuadIndex)
            idx.push_back(b + k);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!tiled) {
            quad(left[i], right[i], left[i + 1], right[i + 1], col[i], col[i + 1], dist[i] / total,
                 dist[i + 1] / total);
            continue;
        }
        // One quad per texture repeat inside the segment, so u stays in 0..1 (no wrap needed).
        float t0 = dist[i] / tileLength, t1 = dist[i + 1] / tileLength;
        float a = t0;
        while (a < t1 - 1e-6f) {
            float tile = std::floor(a + 1e-6f);
            float b = std::min(t1, tile + 1.0f);
            float fa = (a - t0) / (t1 - t0), fb = (b - t0) / (t1 - t0);
            auto leftAt = [&](float f) { return left[i] + (left[i + 1] - left[i]) * f; };
            auto rightAt = [&](float f) { return right[i] + (right[i + 1] - right[i]) * f; };
            quad(leftAt(fa), rightAt(fa), leftAt(fb), rightAt(fb), Color::Lerp(col[i], col[i + 1], fa),
                 Color::Lerp(col[i], col[i + 1], fb), a - tile, b - tile);
            a = b;
        }
    }
    DrawTriangles(texture, verts.data(), int(verts.size()), idx.data(), int(idx.size()), space);
}

void DrawContext::PushClipRect(Rect r) {
    Impl& m = *impl_;
    Flush();
    SDL_Rect c{int(std::floor(r.x)), int(std::floor(viewH_ - r.yMax())), int(std::ceil(r.width)),
               int(std::ceil(r.height))};
    if (!m.clips.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&c, &m.clips.back(), &out)) out = SDL_Rect{0, 0, 0, 0};
        c = out;
    }
    m.clips.push_back(c);
    if (m.renderer) {
        // An empty SDL clip rect means "no clipping"; keep a 1 px sliver off-screen instead.
        SDL_Rect e = (c.w > 0 && c.h > 0) ? c : SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(m.renderer, &e);
    }
}

void DrawContext::PopClipRect() {
    Impl& m = *impl_;
    if (m.clips.empty()) return;
    Flush();
    m.clips.pop_back();
    if (!m.renderer) return;
    if (m.clips.empty())
        SDL_RenderSetClipRect(m.renderer, nullptr);
    else
        SDL_RenderSetClipRect(m.renderer, &m.clips.back());
}

} // namespace lq

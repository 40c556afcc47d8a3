#pragma once
#include <memory>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace lq {

class Camera;
class Material;
class Sprite;
class Texture;

/// Where vertex positions are given: world units seen through the current camera, or screen pixels
/// of the current target (origin bottom-left, y up, like Input and Camera::WorldToScreenPoint).
enum class DrawSpace { World, Screen };

/// One vertex of a textured triangle. `uv` is 0..1 with (0,0) the texture's top-left corner.
struct Vertex {
    Vector2 position;
    Color color = Color::white();
    Vector2 uv;
};

/// The drawing API a Drawable uses inside Draw (and OnGUI code during the label pass). Only valid
/// during that call; DrawContext::Current() is null at any other time. Main thread only.
class DrawContext {
  public:
    /// The context of the draw in progress, or null.
    static DrawContext* Current();

    /// The camera being drawn; null in the overlay and label passes.
    const Camera* camera() const { return camera_; }
    /// Size of the current viewport in pixels.
    int pixelWidth() const { return viewW_; }
    int pixelHeight() const { return viewH_; }
    /// Screen pixels per world unit through the current camera (1 without a camera).
    float pixelsPerUnit() const { return ppu_; }
    /// World point → pixels of the current viewport (origin bottom-left).
    Vector2 WorldToPixel(Vector3 world) const;

    /// Triangles (indices in threes; no indices = every three vertices). `texture` null: plain colour.
    void DrawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, DrawSpace space);
    /// A quad with corners bottom-left, bottom-right, top-right, top-left; `uv` is the texture
    /// rectangle (0..1, origin top-left) shown on it. A material with the Outline style draws a
    /// bright outline around the texture's shape behind it.
    void DrawQuad(Texture* texture, const Vector3 corners[4], Rect uv, Color color, DrawSpace space,
                  const Material* material = nullptr);
    /// A sprite placed by a world matrix, pivot at the matrix origin. `size` (world units, 0,0 =
    /// the sprite's own size) stretches it. SVG sprites are rasterised for the size on screen.
    void DrawSprite(Sprite& sprite, const Matrix4x4& localToWorld, Color color, bool flipX = false,
                    bool flipY = false, const Material* material = nullptr, Vector2 size = {0, 0});
    /// A sprite stretched over a quad (UI images): corners as DrawQuad.
    void DrawSpriteQuad(Sprite& sprite, const Vector3 corners[4], Color color, DrawSpace space,
                        const Material* material = nullptr);
    void FillRect(Rect rect, Color color, DrawSpace space);
    void DrawLine(Vector3 a, Vector3 b, float width, Color color, DrawSpace space);
    /// A strip along `points` with mitred joins; width and colour blend from start to end. With a
    /// texture, u runs along the strip and repeats every `tileLength` units (0: stretched once).
    void DrawStrip(const std::vector<Vector2>& points, float startWidth, float endWidth, Color startColor,
                   Color endColor, Texture* texture, float tileLength, DrawSpace space);
    /// Limits drawing to `rect` (screen pixels, origin bottom-left) intersected with the current clip.
    void PushClipRect(Rect rect);
    void PopClipRect();

    /// Counters of the current frame (benchmarks, tests).
    int drawCalls() const { return drawCalls_; }
    int triangles() const { return triangles_; }

    // Render module internals. `softwareTarget`: the surface the software renderer draws into
    // (Window::softwareTarget) when drawing to the screen; turned pictures are then drawn straight
    // into it.
    DrawContext(SDL_Renderer* renderer, const Camera* camera, int viewW, int viewH,
                SDL_Surface* softwareTarget = nullptr);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    void Flush();
    /// Clears the viewport to `color` before the first thing drawn, or not at all when that first
    /// thing is an opaque picture covering the whole viewport.
    void ClearBeforeFirstDraw(Color color);

  private:
    bool OffView(const Vector3 corners[4], DrawSpace space, float margin) const;
    bool CopyQuad(Texture* texture, const Vector3 corners[4], Rect uv, Color color, DrawSpace space);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    const Camera* camera_;
    int viewW_, viewH_;
    float ppu_ = 1;
    int drawCalls_ = 0, triangles_ = 0;
};

} // namespace lq

#pragma once
#include <functional>
#include <vector>

#include "platform/render/Renderer.h"

namespace lq {

/// A component on the same object that supplies a MeshRenderer's strip (the arm rope).
class StripSource {
  public:
    virtual ~StripSource() = default;
    /// Fills the strip's centre line (world units) and its width (world units).
    virtual void GetStrip(std::vector<Vector2>& worldPoints, float& width) = 0;
};

/// Draws a textured strip (the arm) along a centre line that a source supplies each frame. The
/// material's main texture runs along the strip and repeats every `tileLength` world units
/// (0: every width × texture aspect). Swap material()->mainTexture to change its look.
class MeshRenderer : public Renderer {
  public:
    using Source = std::function<void(std::vector<Vector2>& points, float& width)>;
    /// Where the strip comes from; when empty, the first StripSource component on this object.
    Source source;
    Color color = Color::white();
    float tileLength = 0.0f;

    /// Triangles of the last draw (tests).
    int lastTriangleCount() const { return lastTriangles_; }

    bool drawVisible() const override;
    void Draw(DrawContext& ctx) override;

  private:
    int lastTriangles_ = 0;
    std::vector<Vector2> scratch_;
};

} // namespace lq

#pragma once
#include <vector>

#include "platform/render/Renderer.h"

namespace lq {

/// A line through points, drawn as a strip whose width blends from startWidth to endWidth.
/// Points are world positions, or local to the object when useWorldSpace is false.
class PolylineRenderer : public Renderer {
  public:
    std::vector<Vector3> points;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color = Color::white();
    bool useWorldSpace = true;
    /// Joins the last point back to the first.
    bool loop = false;
    /// How the material's texture lies along the line: stretched once over its whole length, or
    /// repeated at the texture's own aspect over the width (as the arm's strip is), so shortening
    /// the line from its end leaves the pattern where it is.
    enum class TextureMode { Stretch, Tile };
    TextureMode textureMode = TextureMode::Stretch;

    int positionCount() const { return int(points.size()); }
    /// Grows with points at the origin or drops points from the end.
    void SetPositionCount(int n);
    /// Out-of-range indices are ignored (set) or read as zero (get).
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& p) { points = p; }
    /// The points in world space.
    std::vector<Vector2> WorldPoints() const;

    bool drawVisible() const override;
    void Draw(DrawContext& ctx) override;
};

} // namespace lq

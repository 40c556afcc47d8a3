#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"

namespace lq {

class RenderTexture;

enum class CameraClearFlags { SolidColor, Depth, Nothing };

/// An orthographic camera looking along +z. Screen points are pixels of the game viewport (the
/// letterboxed 9:16 area, or the target texture), origin bottom-left, y up; z is the distance in
/// front of the camera. Main thread only.
class Camera : public Component {
  public:
    Camera();
    ~Camera() override;

    bool orthographic = true;
    /// Half the view height in world units (8 shows 9 × 16 units at 9:16).
    float orthographicSize = 8.0f;
    Color backgroundColor{0.16f, 0.17f, 0.22f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    /// Cameras draw in increasing depth; the later ones on top.
    float depth = 0.0f;
    /// Layers of objects this camera draws.
    LayerMask cullingMask{0xffffffffu};
    /// Part of the screen, normalised (0,0 bottom-left … 1,1).
    Rect rect{0, 0, 1, 1};
    /// When set the camera draws into this texture, not the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    /// The enabled camera tagged "MainCamera" (or else the first enabled camera); null if none.
    static Camera* main();
    /// Enabled cameras of the current scene, by depth (ties: creation order).
    static std::vector<Camera*> allCameras();

    /// Viewport in pixels of the target (origin bottom-left).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    /// Pixels per world unit on the target.
    float pixelsPerUnit() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// Viewport points are 0..1 across the camera's pixel rect.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    /// Draws the scene through this camera once, now, into targetTexture (or the screen).
    void Render();

    uint64_t creationOrder() const { return order_; }

  private:
    uint64_t order_;
};

} // namespace lq

#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Drawable.h"

namespace lq {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// The root of a UI tree, and the Drawable that draws it. A root canvas sizes its RectTransform to
/// the screen divided by its scale factor (set by a CanvasScaler beside it) and places itself:
/// - ScreenSpaceOverlay: in screen pixels (origin bottom-left), drawn after every camera.
/// - ScreenSpaceCamera with `worldCamera`: in world space on the plane `planeDistance` in front of
///   that camera, exactly covering its view, drawn by that camera and sorted with its sprites by
///   sortingLayerName / sortingOrder / z. Without a camera it behaves as an overlay.
/// - WorldSpace: placed by its own Transform and RectTransform; drawn by every camera that sees
///   its layer.
/// A canvas below another canvas is nested: with `overrideSorting` it sorts on its own, else it is
/// drawn as part of its parent. Children draw in hierarchy order, later siblings on top.
/// Adding a canvas adds the EventSystem to its scene. Main thread only.
class Canvas : public Component, public Drawable {
  public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    /// World units in front of the camera (ScreenSpaceCamera).
    float planeDistance = 10.0f;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool overrideSorting = false;

    /// Canvas units → pixels (1 without a scaler).
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float s) { scaleFactor_ = s > 0 ? s : 1.0f; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    /// The camera through which screen points meet this canvas: worldCamera for camera and world
    /// canvases, null for overlays.
    const Camera* eventCamera() const;
    /// Size of the screen (or of the camera's view) in pixels that a root canvas covers.
    Vector2 screenSize() const;

    /// Sizes and places the canvas, then lays out every rectangle under it (layout groups, fitters,
    /// anchors). Runs every frame before input and before drawing; call it to read fresh positions.
    void UpdateLayout();
    /// Only the root's own size and placement (no layout below it).
    void UpdateRootRect();
    /// UpdateLayout on every root canvas of the current scene.
    static void ForceUpdateCanvases();

    /// Graphics of this canvas under `screen` that take presses, appended in draw order (the last
    /// one is on top). Nested canvases that sort on their own are not included.
    void Raycast(Vector2 screen, std::vector<class Graphic*>& out) const;

    void Awake() override;

    // Drawable
    GameObject* drawObject() const override { return gameObject(); }
    bool drawVisible() const override;
    int drawSortingLayer() const override;
    int drawSortingOrder() const override;
    float drawZ() const override;
    bool DrawnBy(const Camera* camera) const override;
    void Draw(DrawContext& ctx) override;
    void PrepareUndrawn() override;

  private:
    float scaleFactor_ = 1.0f;
};

} // namespace lq

#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Drawable.h"

namespace lq {

class Camera;
class ContentSizeFitter;
class LayoutGroup;
class RectTransform;
class Text;
class Transform;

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
    /// Once a pass has found the layout settled (it moved nothing), further passes are left out
    /// until something the layout reads changes: a rect's fields or its Transform's position, a
    /// fitter's text or settings, a group's settings, the screen or camera the canvas covers, or
    /// the shape of the tree (objects added, removed, re-parented, activated, components enabled).
    void UpdateLayout();
    /// How many times UpdateLayout has really laid the tree out.
    int layoutPasses() const { return layoutPasses_; }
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
    // What the layout pass reads and writes of one object: its Transform's position and its
    // rect's fields.
    struct NodeState {
        float v[13];
    };
    // Objects with a fitter or a group, whose settings (and text) the pass reads as well.
    struct LayoutExtra {
        ContentSizeFitter* fitter;
        Text* text;
        LayoutGroup* group;
    };
    // What the root's placement was last worked out from (and what it wrote).
    struct RootKey {
        float v[28];
        uint64_t ownVersion, cameraVersion;
        const void* camera;
    };
    class Probe;
    void CollectLayoutNodes();
    /// Records (or compares with the record) everything the layout pass reads and writes.
    bool ProbeLayout(bool record);
    RootKey MakeRootKey(RectTransform* rt, const class CanvasScaler* scaler) const;

    float scaleFactor_ = 1.0f;
    int layoutPasses_ = 0;
    // The objects the layout pass visits, valid while GameObject::shapeClock() is nodesClock_.
    std::vector<Transform*> nodes_;
    std::vector<RectTransform*> nodeRects_;
    std::vector<LayoutExtra> extras_;
    uint64_t nodesClock_ = 0;
    // What the tree looked like after the last pass, and whether that pass changed nothing.
    std::vector<NodeState> probedNodes_;
    std::vector<uint32_t> probed_;
    std::vector<std::string> probedText_;
    std::vector<float> scratch_;
    bool probedValid_ = false;
    bool settled_ = false;
    // The root's own components and whether it is a root, valid while shapeClock() is rootClock_.
    uint64_t rootClock_ = 0;
    RectTransform* rootRect_ = nullptr;
    const class CanvasScaler* rootScaler_ = nullptr;
    bool isRoot_ = false;
    bool rootKeyValid_ = false;
    RootKey rootKey_{};
};

} // namespace lq

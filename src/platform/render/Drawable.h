#pragma once
#include <cstdint>
#include <vector>

namespace lq {

class Camera;
class DrawContext;
class GameObject;

/// The draw-queue contract. Anything that draws (sprites, polylines, meshes, skeletons, UI canvases)
/// implements Drawable; construction registers it and destruction removes it, so there is nothing
/// else to call. Every frame the render system asks each camera for the drawables that are visible
/// to it (drawVisible() and DrawnBy(camera)), sorts them by
///   sorting layer value → sorting order → z (larger z, farther from the camera, first) → creation order
/// and calls Draw once per camera that draws it. After all cameras, the overlay pass draws the
/// drawables with DrawnBy(nullptr) true (screen-space overlay canvases) in the same order, in
/// screen pixels. Main thread only; Draw must not create or destroy drawables.
class Drawable {
  public:
    Drawable();
    virtual ~Drawable();
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    /// The scene object it belongs to (null: not drawn). Only drawables of the rendering scene draw.
    virtual GameObject* drawObject() const = 0;
    /// Active, enabled and has something to show.
    virtual bool drawVisible() const = 0;
    /// SortingLayer value (see SortingLayer::GetLayerValueFromName).
    virtual int drawSortingLayer() const = 0;
    virtual int drawSortingOrder() const = 0;
    /// World z used to break ties within one layer and order.
    virtual float drawZ() const = 0;
    /// Whether `camera` draws it; null asks about the screen overlay pass. Default: cameras whose
    /// culling mask holds the object's layer, never the overlay.
    virtual bool DrawnBy(const Camera* camera) const;
    /// Emits its geometry through `ctx` (world space for cameras; screen pixels in the overlay pass).
    virtual void Draw(DrawContext& ctx) = 0;
    /// What Draw does that the game can see (a canvas lays its rectangles out), for a frame that is
    /// not drawn (see RenderSystem). Called once per such frame when a camera or the overlay would
    /// draw it.
    virtual void PrepareUndrawn() {}
    /// Whether PrepareUndrawn has work to do (an undrawn frame passes over the others unasked).
    bool preparesUndrawn() const { return preparesUndrawn_; }

    /// Creation order (last tie breaker).
    uint64_t drawSequence() const { return sequence_; }
    /// Every live drawable, in creation order.
    static const std::vector<Drawable*>& All();

  protected:
    /// Called by drawables that override PrepareUndrawn.
    void SetPreparesUndrawn() { preparesUndrawn_ = true; }

  private:
    uint64_t sequence_;
    bool preparesUndrawn_ = false;
};

} // namespace lq

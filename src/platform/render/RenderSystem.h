#pragma once
#include <vector>

#include "platform/core/Scene.h"

namespace lq {

class Camera;
class Drawable;
class RenderTexture;

/// Draws the scene every frame (Scene's render hook): clear, every enabled camera by depth
/// (targetTexture cameras into their textures), the screen overlay pass, then Scene::CallOnGUI()
/// for immediate-mode labels, then present. Without a current Window only the labels run (their
/// DrawContext::Current() is null). Add it with scene.GetOrAddSystem<RenderSystem>().
class RenderSystem : public SceneSystem {
  public:
    void Render() override;
    int Order() const override { return 1000; }

    /// Present the frame after drawing (tests turn it off and read the back buffer instead).
    bool present = true;

    /// Draws `camera` into its target texture, or the current window's viewport when it has none.
    static void RenderCamera(const Camera& camera);
    /// The drawables `camera` draws (null: the overlay pass), in draw order.
    static std::vector<Drawable*> SortedFor(const Camera* camera);

    /// Draw calls and triangles of the last frame.
    int lastDrawCalls = 0;
    int lastTriangles = 0;
};

} // namespace lq

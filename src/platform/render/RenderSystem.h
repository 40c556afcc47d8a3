#pragma once
#include <vector>

#include "platform/core/Scene.h"

namespace lq {

class Camera;
class Drawable;
class RenderTexture;
class Window;

/// Draws the scene every frame (Scene's render hook): clear, every enabled camera by depth
/// (targetTexture cameras into their textures), the screen overlay pass, then Scene::CallOnGUI()
/// for immediate-mode labels, then present. Without a current Window only the labels run (their
/// DrawContext::Current() is null). Add it with scene.GetOrAddSystem<RenderSystem>().
///
/// A frame that does not draw (SkipRender: Engine::drawEveryFrame off, as headless runs have it)
/// does everything else: canvases lay out, OnGUI runs and its labels are recorded. The frame is
/// drawn when a picture of it is read (Window::ReadPixels, Capture, SavePng, or reading a render
/// texture a camera draws into), from the same state, so the picture is what drawing every frame
/// would show (the current scene is drawn; a game has one).
class RenderSystem : public SceneSystem {
  public:
    ~RenderSystem() override;
    void Render() override;
    void SkipRender() override;
    int Order() const override { return 1000; }

    /// Draws the last frame on `window` if its drawing was put off (Window does this before it
    /// reads the back buffer). Nothing to do otherwise.
    static void DrawPendingFrame(Window& window);
    /// Draws the cameras that render into `target` if their drawing was put off this frame
    /// (before the texture's pixels are read).
    static void DrawPendingTarget(RenderTexture& target);
    /// Frames whose drawing has been put off so far in this process (tests, benchmarks).
    static uint64_t skippedFrames();

    /// Present the frame after drawing (tests turn it off and read the back buffer instead).
    bool present = true;

    /// Draws `camera` into its target texture, or the current window's viewport when it has none.
    static void RenderCamera(const Camera& camera);
    /// The drawables `camera` draws (null: the overlay pass), in draw order.
    static std::vector<Drawable*> SortedFor(const Camera* camera);

    /// Draw calls and triangles of the last frame.
    int lastDrawCalls = 0;
    int lastTriangles = 0;

    /// Draws the labels OnGUI recorded this frame into the current DrawContext (the UI layer sets
    /// it; a put-off frame replays its labels instead of running OnGUI twice).
    static void (*replayLabels)();

  private:
    void DrawFrame(Window& window, Scene* scene, bool runGui);
    void PrepareUndrawn();
    Window* pendingWindow_ = nullptr;
};

} // namespace lq

#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"

namespace lq {

class Camera;
class DragHand;
class LevelContent;
class Window;

/// One level instance in its own headless scene (plane physics, a main camera of orthographic size
/// 8 on a 540 × 960 screen, optionally the renderer), with a pointer the checker drives frame by
/// frame at a fixed 1/60 s.
class LevelRunner {
  public:
    /// `render`: draw every frame into a headless window (screenshots).
    explicit LevelRunner(bool render = false);
    ~LevelRunner();

    /// Builds "Level/lv<n>" into the scene; false with the loader's fault lines in `errors`.
    bool Load(int level, std::vector<std::string>& errors);
    /// Builds a template given as JSON (`fileName` names it in fault lines).
    bool Build(const nlohmann::json& text, const std::string& fileName, std::vector<std::string>& errors);
    GameObject* root() const { return root_; }
    LevelContent* content() const;
    DragHand* hand() const;

    /// One frame through Engine::Tick (the pointer is fed in its input step).
    void Frame();
    void Frames(int n);
    void PointerDown(Vector2 world);
    void PointerMove(Vector2 world);
    void PointerUp();

    Vector2 WorldToScreen(Vector2 world) const;
    bool SavePng(const std::string& file);
    float time() const { return frames_ / 60.0f; }

    /// The level is decided: won (hand home with the target, no loss), lost, or neither yet.
    enum class Outcome { Undecided, Won, Lost };
    Outcome outcome() const;

    Scene& scene() { return scene_; }

  private:
    void FeedPointer();
    Scene scene_;
    Engine engine_;
    std::unique_ptr<Window> window_;
    Camera* camera_ = nullptr;
    GameObject* root_ = nullptr;
    bool down_ = false, press_ = false, release_ = false;
    Vector2 pointer_{};
    int frames_ = 0;
};

/// How a bot play went.
struct PlayResult {
    LevelRunner::Outcome outcome = LevelRunner::Outcome::Undecided;
    std::string detail; ///< why, when not won
    float seconds = 0;  ///< game time until decided
};

/// Drags the hand from its start through `path` (world points, the last one over the target) and
/// releases there, then lets the level play until it is decided or `timeout` seconds have passed.
/// Bend points (interior points of the path) are passed a little outside the corner they wrap, as a
/// finger leads a hand around an obstacle instead of into it.
/// `offsetBends` false drags exactly through the points; `done` (optional) ends the wait after the
/// release early (hint recording, where the level is never decided).
PlayResult PlayPath(LevelRunner& run, const std::vector<Vector2>& path, float timeout = 14.0f,
                    const std::string& shotPrefix = "", bool offsetBends = true,
                    const std::function<bool()>& done = {});

/// The level's hint path in world space, from the character's end to the target.
std::vector<Vector2> HintPath(LevelContent* level);

/// The hint path as the bot drags it: without its first point when that is the shoulder (right
/// beside the hand).
std::vector<Vector2> HintBotPath(LevelRunner& run);

/// The level's true target (the first object named "target"), or null.
GameObject* FindTarget(GameObject* root);

} // namespace lq

#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/SkeletonData.h"
#include "platform/render/Renderer.h"

namespace lq {

/// A skeleton character or prop: draws its data's parts as sprites in world space at its transform
/// (one drawable, parts in data order) and plays one named animation on track 0 in game time.
/// Works the same in popups: they place it in world space in front of the UI camera.
class SkeletonAnimation : public Renderer {
  public:
    std::shared_ptr<SkeletonData> skeletonData;
    /// Animation started when the component wakes (empty: rest pose).
    std::string startingAnimation;
    /// Loop flag of the current animation (also used by the starting animation).
    bool loop = true;
    float timeScale = 1.0f;
    /// Tint of every part; its alpha is the skeleton's alpha.
    Color skeletonColor = Color::white();
    /// One part may show a picture of this instance's own in place of the data's (a pose that
    /// holds whatever this level's prize is). Scaled so its larger side is `attachmentSize` world
    /// units (0: the picture's own size); the part's animation still moves it.
    std::string attachmentPart;
    std::shared_ptr<Sprite> attachment;
    float attachmentSize = 0;

    /// Starts `name` from its first frame on `track` (only track 0 exists; others are accepted and
    /// treated as 0), looping or not, and sets `loop`; setting the current animation again restarts
    /// it. An empty name clears to the rest pose. Unknown names log an error and change nothing
    /// (returns false).
    bool SetAnimation(int track, const std::string& name, bool looping);
    /// Current animation name (empty when none).
    const std::string& AnimationName() const { return current_; }
    /// Seconds into the current animation (wraps when looping, holds the end otherwise).
    float trackTime() const { return time_; }
    bool HasAnimation(const std::string& name) const;
    /// Duration of an animation in seconds (0 when unknown).
    float Duration(const std::string& name) const;

    float alpha() const { return skeletonColor.a; }
    void SetAlpha(float a) { skeletonColor.a = a; }

    /// Called with the animation's name each time it reaches its end (every loop when looping).
    std::function<void(const std::string& name)> onComplete;

    /// World transform of a part at the current pose (tests, attaching props). False if unknown.
    bool PartWorldMatrix(const std::string& part, Matrix4x4& out) const;
    /// Sprite a part shows at the current pose (null if none).
    std::shared_ptr<Sprite> PartSprite(const std::string& part) const;
    float PartAlpha(const std::string& part) const;

    void Awake() override;
    void Update() override;
    bool drawVisible() const override;
    void Draw(DrawContext& ctx) override;

  private:
    struct Pose {
        Vector2 position;
        float rotation = 0;
        Vector2 scale{1, 1};
        float alpha = 1;
        std::shared_ptr<Sprite> sprite;
    };
    void EvaluatePose(std::vector<Pose>& out) const;
    void ApplyAnimation(const SkeletonData::Animation& anim, std::vector<Pose>& out) const;
    std::vector<Matrix4x4> PartMatrices(const std::vector<Pose>& pose) const;
    std::string current_;
    float time_ = 0;
    bool completed_ = false;
    uint64_t playId_ = 0;
    mutable std::vector<Pose> pose_;
};

} // namespace lq

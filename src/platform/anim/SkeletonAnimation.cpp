/*
 * Plays keyed animations over a hierarchy of sprite parts. SetAnimation selects the animation and
 * resets its clock, Update advances the clock and reports completions, and the pose is computed
 * only on demand from that clock. EvaluatePose starts from the rest pose, lays the animation's
 * keys over it and then puts in the attachment; PartMatrices turns the result into world matrices.
 * Draw and the part queries share this path and the scratch buffer pose_, so a pose is valid only
 * until the next evaluation.
 */
#include "platform/anim/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RendererFields.h"
#include "platform/render/Sprite.h"

namespace lq {

namespace {
// Linear blend between the keys around `t`; holds the first and last values outside them.
void Sample(const std::vector<SkeletonData::Key>& keys, float t, int n, float* out) {
    if (keys.empty()) return;
    if (t <= keys.front().time) {
        for (int c = 0; c < n; ++c)
            out[c] = keys.front().v[c];
        return;
    }
    if (t >= keys.back().time) {
        for (int c = 0; c < n; ++c)
            out[c] = keys.back().v[c];
        return;
    }
    size_t i = 1;
    // Finds the first key at or after t. The early returns above guarantee that one exists and
    // that a key lies before it.
    while (i < keys.size() && keys[i].time < t)
        ++i;
    const auto& a = keys[i - 1];
    const auto& b = keys[i];
    // With keys at 1 and 3 seconds and t at 1.5, f is 0.25, so values 10 and 20 blend to 12.5. The
    // test keeps the divisor above zero.
    float f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
    for (int c = 0; c < n; ++c)
        out[c] = a.v[c] + (b.v[c] - a.v[c]) * f;
}
} // namespace

static std::string DescribeOwner(const Component* c) {
    return c->gameObject() ? "\"" + c->gameObject()->name + "\"" : "an unattached skeleton";
}

bool SkeletonAnimation::SetAnimation(int track, const std::string& name, bool looping) {
    if (name.empty()) {
        current_.clear();
        time_ = 0;
        completed_ = false;
        loop = looping;
        return true;
    }
    if (!skeletonData) {
        Log::Error("skeleton " + DescribeOwner(this) + " has no skeleton data; cannot play \"" + name + "\"");
        return false;
    }
    if (!skeletonData->FindAnimation(name)) {
        Log::Error("skeleton " + DescribeOwner(this) + " (" + skeletonData->path + ") has no animation \"" +
                   name + "\"");
        return false;
    }
    std::string n = name; // `name` may be AnimationName() itself
    current_ = n;
    // Changes on each successful start, even of the same name, so Update can tell that a listener
    // started something during its callback.
    ++playId_;
    loop = looping;
    time_ = 0;
    completed_ = false;
    return true;
}

bool SkeletonAnimation::HasAnimation(const std::string& name) const {
    return skeletonData && skeletonData->FindAnimation(name);
}

float SkeletonAnimation::Duration(const std::string& name) const {
    const auto* a = skeletonData ? skeletonData->FindAnimation(name) : nullptr;
    return a ? a->duration : 0.0f;
}

void SkeletonAnimation::Awake() {
    if (!startingAnimation.empty()) SetAnimation(0, startingAnimation, loop);
}

void SkeletonAnimation::Update() {
    if (current_.empty() || !skeletonData) return;
    const auto* anim = skeletonData->FindAnimation(current_);
    if (!anim) return;
    // The callback gets a copy because a listener may call SetAnimation, which overwrites current_
    // while the name is still in use.
    std::string name = current_;
    // An animation without length has no end to reach: played once it reports completion a single
    // time, looping it never reports.
    if (anim->duration <= 0) {
        if (!loop && !completed_) {
            completed_ = true;
            if (onComplete) onComplete(name);
        }
        return;
    }
    // A finished one-shot keeps its clock at the end, holding the last pose until SetAnimation
    // resets it.
    if (completed_) return;
    time_ += Time::deltaTime() * timeScale;
    if (time_ < anim->duration) return;
    if (loop) {
        // A long frame can pass the end several times: with duration 0.5 and a clock at 1.2 there
        // are 2 wraps, the clock becomes 0.2 and the listener is called twice.
        int wraps = int(time_ / anim->duration);
        time_ = std::fmod(time_, anim->duration);
        uint64_t id = playId_;
        for (int i = 0; i < wraps && onComplete; ++i) {
            onComplete(name);
            if (playId_ != id) break; // the listener started an animation
        }
    } else {
        time_ = anim->duration;
        // Set before the callback: a listener that starts a new animation resets this flag, and
        // setting it afterwards would mark the new one as finished.
        completed_ = true;
        if (onComplete) onComplete(name);
    }
}

void SkeletonAnimation::EvaluatePose(std::vector<Pose>& out) const {
    out.clear();
    if (!skeletonData) return;
    const auto& parts = skeletonData->parts;
    out.resize(parts.size());
    // Every part starts from its rest values, so properties the animation does not key keep them
    // and nothing carries over from an earlier pose.
    for (size_t i = 0; i < parts.size(); ++i) {
        out[i].position = parts[i].position;
        out[i].rotation = parts[i].rotation;
        out[i].scale = parts[i].scale;
        out[i].alpha = parts[i].alpha;
        out[i].sprite = parts[i].sprite;
    }
    const auto* anim = current_.empty() ? nullptr : skeletonData->FindAnimation(current_);
    if (anim) ApplyAnimation(*anim, out);
    if (!attachment || attachmentPart.empty()) return;
    const int held = skeletonData->FindPart(attachmentPart);
    if (held < 0) return;
    Pose& p = out[size_t(held)];
    // Applied after the animation, so the picture wins over any sprite keys of that part while its
    // keyed position, rotation and alpha remain.
    p.sprite = attachment;
    const Vector2 size = attachment->worldSize();
    const float larger = std::max(size.x, size.y);
    // The factor multiplies the animated scale: a 2 by 4 picture with attachmentSize 1 is scaled
    // by 0.25, so its larger side becomes 1 before the part's own scale counts.
    if (attachmentSize > 0 && larger > 0) p.scale = p.scale * (attachmentSize / larger);
}

void SkeletonAnimation::ApplyAnimation(const SkeletonData::Animation& anim, std::vector<Pose>& out) const {
    for (auto& [index, tl] : anim.parts) {
        // The index must refer to one of the data's parts, as out holds exactly one pose for each
        // of them.
        Pose& p = out[size_t(index)];
        float v[2];
        // A property is overwritten only if it has keys; otherwise Sample would leave v unset.
        if (!tl.position.empty()) Sample(tl.position, time_, 2, v), p.position = {v[0], v[1]};
        if (!tl.scale.empty()) Sample(tl.scale, time_, 2, v), p.scale = {v[0], v[1]};
        if (!tl.rotation.empty()) Sample(tl.rotation, time_, 1, v), p.rotation = v[0];
        if (!tl.alpha.empty()) Sample(tl.alpha, time_, 1, v), p.alpha = v[0];
        if (!tl.sprite.empty()) {
            // Sprites step: the last key at or before the time holds.
            const SkeletonData::SpriteKey* k = &tl.sprite.front();
            // The scan keeps the last match, so keys must be in time order. With keys at 0.2 and
            // 0.5, a clock at 0.4 shows the first, and so does a clock at 0.1, before any key.
            for (auto& sk : tl.sprite)
                if (sk.time <= time_) k = &sk;
            p.sprite = k->sprite;
        }
    }
}

std::vector<Matrix4x4> SkeletonAnimation::PartMatrices(const std::vector<Pose>& pose) const {
    std::vector<Matrix4x4> m(pose.size());
    Matrix4x4 root = transform() ? transform()->localToWorldMatrix() : Matrix4x4{};
    for (size_t i = 0; i < pose.size(); ++i) {
        Matrix4x4 local = Matrix4x4::TRS(Vector3{pose[i].position.x, pose[i].position.y, 0},
                                         Quaternion::Euler(0, 0, pose[i].rotation),
                                         Vector3{pose[i].scale.x, pose[i].scale.y, 1});
        int parent = skeletonData->parts[i].parent;
        // Parts must be listed after their parents, since the parent's matrix is read from the
        // entries already computed. A negative parent index attaches the part to the object's own
        // transform.
        m[i] = (parent >= 0 ? m[size_t(parent)] : root) * local;
    }
    return m;
}

bool SkeletonAnimation::PartWorldMatrix(const std::string& part, Matrix4x4& out) const {
    int i = skeletonData ? skeletonData->FindPart(part) : -1;
    if (i < 0) return false;
    EvaluatePose(pose_);
    // Computes the matrices of all parts for one result, because a part's place depends on its
    // chain of parents.
    out = PartMatrices(pose_)[size_t(i)];
    return true;
}

std::shared_ptr<Sprite> SkeletonAnimation::PartSprite(const std::string& part) const {
    int i = skeletonData ? skeletonData->FindPart(part) : -1;
    if (i < 0) return nullptr;
    EvaluatePose(pose_);
    return pose_[size_t(i)].sprite;
}

float SkeletonAnimation::PartAlpha(const std::string& part) const {
    int i = skeletonData ? skeletonData->FindPart(part) : -1;
    if (i < 0) return 0;
    EvaluatePose(pose_);
    // The part's alpha is multiplied by the skeleton's, as in Draw: 0.5 and 0.5 give 0.25.
    return pose_[size_t(i)].alpha * skeletonColor.a;
}

bool SkeletonAnimation::drawVisible() const {
    return skeletonData && skeletonColor.a > 0.0f && isActiveAndEnabled();
}

void SkeletonAnimation::Draw(DrawContext& ctx) {
    EvaluatePose(pose_);
    auto matrices = PartMatrices(pose_);
    const Material* mat = drawMaterial();
    for (size_t i = 0; i < pose_.size(); ++i) {
        const Pose& p = pose_[i];
        // Skipping a part here hides only that part: its matrix is already computed, so its
        // children still follow it and are drawn by their own alpha.
        if (!p.sprite || p.alpha <= 0) continue;
        Color c = skeletonColor;
        c.a *= p.alpha;
        ctx.DrawSprite(*p.sprite, matrices[i], c, false, false, mat);
    }
}

LQ_REFLECT(SkeletonAnimation) {
    Reflect<SkeletonAnimation> r("SkeletonAnimation");
    // The field called AnimationName fills startingAnimation, which Awake plays, whereas the
    // method AnimationName() returns the animation current at the time.
    r.field("skeletonData", &SkeletonAnimation::skeletonData)
        .field("AnimationName", &SkeletonAnimation::startingAnimation)
        .field("loop", &SkeletonAnimation::loop)
        .field("timeScale", &SkeletonAnimation::timeScale)
        .field("skeletonColor", &SkeletonAnimation::skeletonColor)
        .field("attachmentPart", &SkeletonAnimation::attachmentPart)
        .field("attachment", &SkeletonAnimation::attachment)
        .field("attachmentSize", &SkeletonAnimation::attachmentSize);
    ReflectRendererFields(r);
}

} // namespace lq

#include "platform/anim/SkeletonAnimation.h"

namespace lq {
bool SkeletonAnimation::SetAnimation(int, const std::string& name, bool l) {
    current_ = name;
    loop = l;
    time_ = 0;
    return true;
}
bool SkeletonAnimation::HasAnimation(const std::string& name) const {
    return skeletonData && skeletonData->FindAnimation(name);
}
float SkeletonAnimation::Duration(const std::string&) const { return 0; }
bool SkeletonAnimation::PartWorldMatrix(const std::string&, Matrix4x4&) const { return false; }
std::shared_ptr<Sprite> SkeletonAnimation::PartSprite(const std::string&) const { return nullptr; }
float SkeletonAnimation::PartAlpha(const std::string&) const { return 0; }
void SkeletonAnimation::Awake() {}
void SkeletonAnimation::Update() {}
bool SkeletonAnimation::drawVisible() const { return isActiveAndEnabled() && skeletonData; }
void SkeletonAnimation::Draw(DrawContext&) {}
void SkeletonAnimation::EvaluatePose(std::vector<Pose>&) const {}
std::vector<Matrix4x4> SkeletonAnimation::PartMatrices(const std::vector<Pose>&) const { return {}; }
} // namespace lq

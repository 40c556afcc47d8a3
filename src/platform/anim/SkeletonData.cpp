#include "platform/anim/SkeletonData.h"

namespace lq {
const SkeletonData::Animation* SkeletonData::FindAnimation(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}
int SkeletonData::FindPart(const std::string& name) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return int(i);
    return -1;
}
std::shared_ptr<SkeletonData> SkeletonData::FromJson(const nlohmann::json&, const std::string&, std::string& error) {
    error = "not built yet";
    return nullptr;
}
} // namespace lq

#include "platform/render/Drawable.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace lq {

namespace {
std::vector<Drawable*>& Registry() {
    static std::vector<Drawable*> all;
    return all;
}
uint64_t g_next = 1;
} // namespace

Drawable::Drawable() : sequence_(g_next++) {
    Registry().push_back(this);
}

Drawable::~Drawable() {
    auto& r = Registry();
    // Usually the newest goes first (a level torn down in reverse); search from the back.
    auto it = std::find(r.rbegin(), r.rend(), this);
    if (it != r.rend()) r.erase(std::next(it).base());
}

bool Drawable::DrawnBy(const Camera* camera) const {
    if (!camera) return false;
    GameObject* go = drawObject();
    return go && camera->cullingMask.Contains(go->layer);
}

const std::vector<Drawable*>& Drawable::All() {
    return Registry();
}

} // namespace lq

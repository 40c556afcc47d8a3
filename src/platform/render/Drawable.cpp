#include "platform/render/Drawable.h"

#include <algorithm>

namespace lq {
namespace {
std::vector<Drawable*>& Registry() {
    static std::vector<Drawable*> all;
    return all;
}
uint64_t g_next = 1;
} // namespace
Drawable::Drawable() : sequence_(g_next++) { Registry().push_back(this); }
Drawable::~Drawable() {
    auto& r = Registry();
    r.erase(std::find(r.begin(), r.end(), this));
}
bool Drawable::DrawnBy(const Camera* camera) const { return camera != nullptr; }
const std::vector<Drawable*>& Drawable::All() { return Registry(); }
} // namespace lq

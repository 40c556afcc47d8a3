#include "platform/render/RenderSystem.h"

#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"

namespace lq {
void RenderSystem::Render() {
    if (auto* s = Scene::Current()) s->CallOnGUI();
}
void RenderSystem::RenderCamera(const Camera&) {}
std::vector<Drawable*> RenderSystem::SortedFor(const Camera*) { return {}; }
} // namespace lq

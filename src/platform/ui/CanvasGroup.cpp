/*
 * Works out the opacity and switches that apply to an object by walking from it up through its
 * parents on each call. Nothing is cached, so a changed field counts from the next query. The
 * three static queries share one walker and differ only in the visitor they pass. For a null
 * object they answer 1, true and true.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/UiTweens.h"

namespace lq {

LQ_REFLECT(CanvasGroup) {
    Reflect<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

TweenRef CanvasGroup::DOFade(float to, float duration) {
    return UiTweens::Fade(this, to, duration);
}

namespace {
// Walks the enabled groups from `go` up; `visit` returns false to stop early.
template <class F> void ForGroups(const GameObject* go, F&& visit) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // Visited before the ignoreParentGroups test, so a group that cuts off its parents
            // still counts itself.
            if (!visit(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
} // namespace

float CanvasGroup::AlphaAt(const GameObject* go) {
    float a = 1;
    ForGroups(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject* go) {
    bool ok = true;
    // The assignment is also the visitor's result: the first false ends the walk and stays in
    // `ok`.
    ForGroups(go, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

} // namespace lq

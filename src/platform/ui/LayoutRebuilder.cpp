/*
 * Lays out a UI subtree in two passes: sizes are fitted from the leaves up, then positions are
 * applied from the root down. The order matters because groups read the fitted sizes of their
 * children.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace lq {

namespace {
void FitUp(Transform* t) {
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf()) FitUp(c);
    if (auto* f = t->gameObject()->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit();
}

void LayOutDown(Transform* t, bool force) {
    GameObject* go = t->gameObject();
    // Runs before descending, so what a parent's group wrote into this rect's fields reaches its
    // Transform in the same pass.
    if (auto* r = go->GetComponent<RectTransform>()) r->Apply();
    if (auto* g = go->GetComponent<LayoutGroup>(); g && g->enabled()) {
        bool changed = g->Changed();
        if (changed || force) {
            g->SetLayout();
            g->Changed(); // absorb the group's own writes so the next pass sees no change
        }
    }
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf()) LayOutDown(c, force);
}
} // namespace

// An inactive ancestor also stops the rebuild, even when forced.
void LayoutRebuilder::Rebuild(Transform* root, bool force) {
    if (!root || !root->gameObject()->activeInHierarchy()) return;
    FitUp(root);
    LayOutDown(root, force);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt) return;
    // The root canvas's rect is refreshed first because rects stretched below it take their size
    // from it.
    if (Canvas* root = rt->rootCanvas()) root->UpdateRootRect();
    Rebuild(rt->transform(), true);
}

} // namespace lq

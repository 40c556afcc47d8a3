/*
 * Builds scene objects, owns their components and carries active state down the hierarchy. An
 * object's effective state is its own flag combined with its parent's; when it flips, the scene is
 * told for each component, and then the children are updated. Changes to components or active
 * flags also advance a shared clock that tree caches compare against.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Scene.h"

namespace lq {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    objectKind_ = ObjectKind::GameObject;
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The transform is linked by hand and goes in first, which the destructor relies on to destroy
    // it last.
    t->gameObject_ = this;
    components_.push_back(std::move(t));
    if (Scene* s = Scene::Current()) s->AddObject(this);
}

GameObject::~GameObject() {
    NoteShapeChange();
    // Components go first (their destructors may still look at the object), transform last.
    while (components_.size() > 1)
        components_.pop_back();
    components_.clear();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, bool activate) {
    Component* raw = c.get();
    // The back link and the list entry must exist before the scene is told, since activation can
    // run code that looks up the object or its components.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    NoteShapeChange();
    if (scene_) {
        scene_->RegisterBehaviour(raw);
        if (activate && activeInHierarchy_ && !buildingSuspended()) scene_->ComponentActivated(raw);
    }
    return raw;
}

void GameObject::RemoveComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
    NoteShapeChange();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    NoteShapeChange();
    Transform* p = transform_->parent();
    // Under an inactive parent the effective state stays false, so switching this flag on runs no
    // callbacks until the parent becomes active.
    UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // While the object is being built the state still changes, but the callbacks are left to
        // the later ActivateTree.
        if (scene_ && !buildingSuspended()) {
            // Snapshot: callbacks may add components.
            std::vector<Component*> comps;
            for (auto& c : components_)
                comps.push_back(c.get());
            for (Component* c : comps) {
                if (now)
                    scene_->ComponentActivated(c);
                else
                    scene_->ComponentDeactivated(c, true);
            }
        }
    }
    // Children follow even when this object did not change (a re-parent may have).
    std::vector<Transform*> kids = transform_->children();
    for (Transform* child : kids)
        child->gameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

GameObject* GameObject::Find(const std::string& n) {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    // A linear scan in the scene's order, so with duplicate names the first active object not
    // being destroyed wins.
    for (auto& go : s->objects())
        if (go->name == n && go->activeInHierarchy() && !go->IsDestroying()) return go.get();
    return nullptr;
}

} // namespace lq

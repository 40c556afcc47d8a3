#pragma once
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace lq {

class Scene;

/// A scene object: name, tag, layer (0–31), active flag, one Transform and its components.
/// The scene owns every object; hierarchy links are non-owning. Main thread only.
class GameObject : public Object {
  public:
    /// Creates an object in the current scene (at the root, active).
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs OnEnable/OnDisable down the hierarchy; deactivating stops hosted routines.
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    /// Adds an already constructed component (used by template loading and cloning). When
    /// `activate` is false, Awake/OnEnable wait for the caller's ActivateTree.
    Component* AttachComponent(std::unique_ptr<Component> c, bool activate = true);

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The engine keeps this object across scene loads (the game has one scene; kept for clarity).
    static void DontDestroyOnLoad(GameObject* go) {
        if (go) go->dontDestroyOnLoad = true;
    }
    bool dontDestroyOnLoad = false;

    /// First active object with this name in the current scene, or null.
    static GameObject* Find(const std::string& name);

    /// While a template or clone is being built, activation callbacks wait for Scene::ActivateTree.
    bool buildingSuspended() const { return building_; }
    void SetBuilding(bool b) { building_ = b; }

    /// Counts changes to the shape of any tree: re-parenting and sibling order, active flags,
    /// components added, removed or marked for destruction, and components enabled or disabled.
    /// A cache built by walking a tree keeps the count it was built at and rebuilds when it moved.
    static uint64_t shapeClock() { return shapeClock_; }
    static void NoteShapeChange() { ++shapeClock_; }

  private:
    friend class Scene;
    friend class Transform;
    void UpdateActiveInHierarchy(bool parentActive);
    void RemoveComponent(Component* c);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool building_ = false;
    size_t sceneIndex_ = 0;
    static inline uint64_t shapeClock_ = 1;
};

template <class T> T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>())
        out.push_back(t);
    for (Transform* child : transform_->children()) {
        auto sub = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

} // namespace lq

// Instantiate of a live subtree (the capture copy of a level): the same registrations that load
// templates copy the fields, and one old-to-new map remaps references into the copy.
#include <set>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Templates.h"

namespace lq {
namespace {

class CloneMap : public CloneContext {
  public:
    std::unordered_map<const Object*, Object*> map;
    // Inside the subtree: the copy (null when the original was not copied). Outside: itself.
    Object* Map(Object* old) override {
        if (!old) return nullptr;
        auto it = map.find(old);
        return it == map.end() ? old : it->second;
    }
};

} // namespace

GameObject* Instantiate(GameObject* original, Transform* parent) {
    if (!original || original->IsDestroying()) return nullptr;
    Scene* scene =
        parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : original->scene();
    if (!scene) return nullptr;

    // Snapshot the subtree first: the copy may be going under the original itself.
    struct Node {
        GameObject* src;
        int parentIndex;
    };
    std::vector<Node> nodes{{original, -1}};
    for (size_t i = 0; i < nodes.size(); ++i)
        for (Transform* child : nodes[i].src->transform()->children())
            if (!child->gameObject()->IsDestroying()) nodes.push_back({child->gameObject(), int(i)});

    CloneMap ctx;
    struct Pending {
        Component* dst;
        const Component* src;
        const TypeInfo* type;
    };
    std::vector<Pending> pending;
    std::vector<GameObject*> copies(nodes.size(), nullptr);
    std::set<std::string> reported;

    for (size_t i = 0; i < nodes.size(); ++i) {
        GameObject* src = nodes[i].src;
        auto* go = new GameObject(src->name);
        go->SetBuilding(true);
        copies[i] = go;
        go->tag = src->tag;
        go->layer = src->layer;
        Transform* p = nodes[i].parentIndex < 0 ? parent : copies[nodes[i].parentIndex]->transform();
        if (p) go->transform()->SetParent(p, false);
        Transform* st = src->transform();
        Transform* dt = go->transform();
        dt->SetLocalPosition(st->localPosition());
        dt->SetLocalRotation(st->localRotation());
        dt->SetLocalScale(st->localScale());
        go->SetActive(src->activeSelf());
        ctx.map[src] = go;
        ctx.map[st] = dt;

        for (auto& c : src->components()) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            if (c->IsDestroying()) {
                ctx.map[c.get()] = nullptr;
                continue;
            }
            const TypeInfo* ti = c->GetTypeInfo();
            if (!ti || !ti->create) {
                ctx.map[c.get()] = nullptr;
                std::string type = ReflectedTypeName(typeid(*c));
                if (reported.insert(type).second)
                    Log::Error("Instantiate \"" + original->name + "\": component type " + type +
                               " is not registered; it is not copied");
                continue;
            }
            Component* nc = go->AttachComponent(ti->create(), false);
            if (!c->enabled()) nc->SetEnabled(false); // only the flag while building
            ctx.map[c.get()] = nc;
            pending.push_back({nc, c.get(), ti});
        }
    }

    // Every object exists now, so references map in the same pass as the plain values.
    for (auto& p : pending)
        for (const FieldInfo* f : p.type->AllFields())
            f->copy(p.dst, p.src, ctx);

    scene->ActivateTree(copies[0]);
    return copies[0];
}

} // namespace lq

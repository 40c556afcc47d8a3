/*
 * Turns JSON templates into GameObject trees and writes trees back in the same JSON form. Building
 * goes through Builder in three passes: create objects and components while queueing field values,
 * load the queued values, then resolve the object references that loading deferred. Faults are
 * collected instead of stopping the build at the first one, and the tree is activated only if no
 * error was recorded; otherwise what was made is destroyed. Saving goes through Saver, which
 * leaves out values equal to the defaults. Both sides share ResolvePath and a set of keys, so a
 * key that Saver starts to write must also be accepted by Builder.
 */
#include "platform/reflect/Templates.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace lq {
namespace {

// Prefabs include prefabs; a chain this deep is a mistake even without a cycle.
constexpr int kMaxPrefabDepth = 32;
// Objects under objects, counted across prefabs.
constexpr int kMaxNodeDepth = 256;

// Paths are relative to the root and leave out its own name. One leading "./" is dropped, so
// "./Arm/Hand" is looked up as "Arm/Hand", while "", "." and "./" give the root itself. A null
// root gives null, so references in a file whose root failed to build end up reported as
// unresolved.
GameObject* ResolvePath(GameObject* root, std::string path) {
    if (!root) return nullptr;
    if (path.rfind("./", 0) == 0) path.erase(0, 2);
    if (path.empty() || path == ".") return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// The root of one file's text: references written in that file resolve against it.
struct FileScope {
    std::string file;
    // Set once the file's node tree is built, and left null if that failed, so paths can be
    // resolved through it only after BuildFile returns.
    GameObject* root = nullptr;
};

// One Builder serves one build: its queues and fault lists are not reset between calls. The
// document given to BuildTop must outlive that call, because queued assignments point into it.
class Builder : public LoadContext {
  public:
    std::vector<std::string> errors;
    // Faults of assets that degrade: reported, but the template still builds.
    std::vector<std::string> degraded;

    // The order matters. Fields load only after the whole tree exists, when overrides have already
    // replaced the prefab values, and references resolve last, when names and children are in
    // place. The later passes run even after faults, so one attempt reports as many problems as it
    // can.
    GameObject* BuildTop(const Json& j, const std::string& fileName, Transform* parent) {
        GameObject* root = BuildFile(j, fileName, parent);
        SetFields();
        ResolveRefs();
        return root;
    }

    // Everything made so far, for the clean-up after a fault.
    std::vector<Ref<GameObject>> created;

    // LoadContext (used by field loaders while fields are set).
    void Error(const std::string& message) override { Fault(scope_->file, CurrentPath(), message); }
    void DeferRef(const std::string& objectPath,
                  std::function<bool(GameObject* found, std::string& err)> assign) override {
        // Scope and path are stored now because SetFields moves both on to the next field long
        // before ResolveRefs reads them.
        refs_.push_back({objectPath, std::move(assign), scope_, CurrentPath()});
    }
    std::shared_ptr<Asset> LoadAsset(std::type_index type, const std::string& path) override {
        std::string err;
        auto a = Resources::LoadAsset(type, path, &err);
        if (a) return a;
        // An error text that already mentions the path is used as it is. The empty check is needed
        // because searching for an empty string succeeds in every text, which would drop the asset
        // prefix.
        std::string why =
            !path.empty() && err.find(path) != std::string::npos ? err : "asset \"" + path + "\": " + err;
        // An asset type that does not degrade records an error and so fails the whole template. In
        // both cases the field loader gets null.
        if (!Resources::Degrades(type)) {
            Error(why);
        } else {
            // A sound or picture that cannot be read costs only itself: the field stays empty.
            std::string line = scope_->file + ": " + CurrentPath() + ": " + why + "; left empty";
            if (seen_.insert(line).second) degraded.push_back(std::move(line));
        }
        return nullptr;
    }
    void Push(const std::string& element) override { push_.push_back(element); }
    void Pop() override {
        if (!push_.empty()) push_.pop_back();
    }

  private:
    // A field value waiting for SetFields. It owns neither the value nor the scope. The scope is
    // that of the file the value was written in, which for an override is the including file and
    // not the prefab.
    struct Assignment {
        Component* comp;
        const FieldInfo* field;
        const Json* value;
        const FileScope* scope;
        std::string path;
    };
    // A reference waiting for ResolveRefs. `assign` returns false if the object found does not
    // suit, and may put the reason in its string argument.
    struct PendingRef {
        std::string objectPath;
        std::function<bool(GameObject*, std::string&)> assign;
        const FileScope* scope;
        std::string at;
    };

    std::deque<FileScope> scopes_; // stable addresses: assignments point at them
    // Keeps prefab documents alive, since Assignment::value points into them until SetFields is
    // done.
    std::vector<std::shared_ptr<const Json>> held_;
    // The prefabs being built right now, outermost first. The top file is not on it.
    std::vector<std::string> prefabStack_;
    std::vector<Assignment> assignments_;
    // Position in assignments_ of the value queued for a component's field, so that a later value
    // replaces it instead of adding a second load.
    std::map<std::pair<Component*, const FieldInfo*>, size_t> assignmentIndex_;
    std::vector<PendingRef> refs_;
    std::set<std::string> seen_;
    // Null outside SetFields. Error and DeferRef depend on it, so they belong in a field's load;
    // an `assign` callback runs later and reports through its string argument instead.
    const FileScope* scope_ = nullptr;
    int nodeDepth_ = 0;
    std::string path_;
    std::vector<std::string> push_;

    // With path_ "/components/0/points" and "2" pushed, the result is "/components/0/points/2".
    std::string CurrentPath() const {
        std::string p = path_;
        for (auto& e : push_)
            p += "/" + JsonPointerToken(e);
        return p;
    }

    // An empty path means the top of the document and is printed as "/", as in "menu.json: /:
    // expected an object".
    void Fault(const std::string& file, const std::string& path, const std::string& message) {
        std::string line = file + ": " + (path.empty() ? "/" : path) + ": " + message;
        // A prefab included twice would repeat its faults word for word.
        if (seen_.insert(line).second) errors.push_back(std::move(line));
    }

    GameObject* BuildFile(const Json& j, const std::string& fileName, Transform* parent) {
        // The scope is made before the nodes because component values found on the way down store
        // its address.
        FileScope& scope = scopes_.emplace_back();
        scope.file = fileName;
        GameObject* root = BuildNode(j, scope, "", parent);
        scope.root = root;
        return root;
    }

    GameObject* NewObject(const std::string& name, Transform* parent) {
        auto* go = new GameObject(name);
        go->SetBuilding(true);
        // Recorded before it is parented, so Build can still find and destroy the object if a
        // later step throws.
        created.emplace_back(go);
        if (parent) go->transform()->SetParent(parent, false);
        return go;
    }

    // Returns null after recording a fault; the caller's loop then goes on with the next sibling,
    // so its faults are reported too.
    GameObject* BuildNode(const Json& node, const FileScope& scope, const std::string& path,
                          Transform* parent) {
        if (!node.is_object()) {
            Fault(scope.file, path, "expected an object");
            return nullptr;
        }
        // Building recurses through children and prefabs; a template in memory has no depth bound of
        // its own (one read from a file has).
        if (nodeDepth_ >= kMaxNodeDepth) {
            // The outermost node sees depth 0, so 256 levels are built and the 257th is refused.
            Fault(scope.file, path, "objects nested deeper than " + std::to_string(kMaxNodeDepth));
            return nullptr;
        }
        // Restores the depth on every way out, exceptions included. An include uses two levels,
        // because both the node holding "prefab" and the root node of that prefab pass through
        // here.
        struct Deeper {
            int& d;
            explicit Deeper(int& depth) : d(depth) { ++d; }
            ~Deeper() { --d; }
        } deeper(nodeDepth_);
        if (node.contains("prefab")) return BuildPrefabNode(node, scope, path, parent);
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end() && it->is_string()) name = it->get<std::string>();
        GameObject* go = NewObject(name, parent);
        ApplyKeys(go, node, scope, path, false);
        return go;
    }

    GameObject* BuildPrefabNode(const Json& node, const FileScope& scope, const std::string& path,
                                Transform* parent) {
        const Json& p = node["prefab"];
        if (!p.is_string() || p.get<std::string>().empty()) {
            Fault(scope.file, path + "/prefab", "expected a template path");
            return nullptr;
        }
        std::string prefab = p.get<std::string>();
        // Since the top file is not on the stack, a cycle through it shows one round later: if top
        // file A and prefab B include each other, the second visit to B is refused and reported as
        // "B -> A -> B".
        for (size_t i = 0; i < prefabStack_.size(); ++i)
            if (prefabStack_[i] == prefab) {
                std::string chain;
                for (size_t k = i; k < prefabStack_.size(); ++k)
                    chain += prefabStack_[k] + " -> ";
                Fault(scope.file, path + "/prefab", "prefab include cycle: " + chain + prefab);
                return nullptr;
            }
        if (int(prefabStack_.size()) >= kMaxPrefabDepth) {
            Fault(scope.file, path + "/prefab",
                  "prefabs nested deeper than " + std::to_string(kMaxPrefabDepth));
            return nullptr;
        }
        std::string err;
        auto pj = Resources::LoadJson(prefab, &err);
        if (!pj) {
            Fault(scope.file, path + "/prefab", "bad prefab \"" + prefab + "\": " + err);
            return nullptr;
        }
        held_.push_back(pj);
        prefabStack_.push_back(prefab);
        // The prefab's root is placed directly under the including node's parent; the including
        // node gets no object of its own.
        GameObject* root = BuildFile(*pj, prefab + ".json", parent);
        prefabStack_.pop_back();
        if (!root) return nullptr;

        // The node's own keys come first and the overrides after them, so an override wins where
        // both set the same value, and it can address children the node has just added. Both use
        // the including file's scope, so references written here resolve from that file's root and
        // not from the prefab's.
        ApplyKeys(root, node, scope, path, true);
        if (auto it = node.find("overrides"); it != node.end()) {
            std::string opath = path + "/overrides";
            if (!it->is_object()) {
                Fault(scope.file, opath, "expected an object of object paths");
            } else {
                for (auto& [objPath, ov] : it->items()) {
                    std::string at = opath + "/" + JsonPointerToken(objPath);
                    GameObject* target = ResolvePath(root, objPath);
                    if (!target) {
                        Fault(scope.file, at, "no object \"" + objPath + "\" in prefab " + prefab);
                        continue;
                    }
                    if (!ov.is_object()) {
                        Fault(scope.file, at, "expected an object");
                        continue;
                    }
                    ApplyKeys(target, ov, scope, at, true, /*isOverride=*/true);
                }
            }
        }
        return root;
    }

    // The keys of a node applied to `go`. `merge`: components entries update the object's
    // components of the same type instead of adding new ones (prefab entries and overrides).
    void ApplyKeys(GameObject* go, const Json& node, const FileScope& scope, const std::string& path,
                   bool merge, bool isOverride = false) {
        // Object values are written at once, while component fields are only queued. A bad value
        // is reported and the loop goes on with the next key.
        for (auto& [key, v] : node.items()) {
            std::string at = path + "/" + JsonPointerToken(key);
            if (key == "name") {
                if (v.is_string())
                    go->name = v.get<std::string>();
                else
                    Fault(scope.file, at, "expected a string");
            } else if (key == "tag") {
                if (v.is_string())
                    go->tag = v.get<std::string>();
                else
                    Fault(scope.file, at, "expected a string");
            } else if (key == "layer") {
                // The range is checked on 64 bits before narrowing, so 4294967296 is a fault and
                // does not wrap round to layer 0.
                if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31)
                    go->layer = v.get<int>();
                else
                    Fault(scope.file, at, "expected a layer number 0-31");
            } else if (key == "active") {
                if (v.is_boolean())
                    go->SetActive(v.get<bool>());
                else
                    Fault(scope.file, at, "expected a boolean");
            } else if (key == "transform") {
                ApplyTransform(go, v, scope, at);
            } else if (key == "components") {
                if (!v.is_array()) {
                    Fault(scope.file, at, "expected an array");
                    continue;
                }
                // Starts afresh for each "components" array, so the first entry of a type in an
                // override again addresses the first component of that type.
                std::map<std::string, int> seenTypes;
                for (size_t i = 0; i < v.size(); ++i)
                    ApplyComponent(go, v[i], scope, at + "/" + std::to_string(i), merge, seenTypes);
            } else if (key == "children") {
                if (!v.is_array()) {
                    Fault(scope.file, at, "expected an array");
                    continue;
                }
                // Children are added even when merging. To change a child the prefab already has,
                // name its path under "overrides"; listing it here makes a second object.
                for (size_t i = 0; i < v.size(); ++i)
                    BuildNode(v[i], scope, at + "/" + std::to_string(i), go->transform());
            } else if ((key == "prefab" || key == "overrides") && merge && !isOverride) {
                // Handled by BuildPrefabNode.
            } else {
                // "overrides" on a node without "prefab" ends up here too, as does either key
                // inside an override entry.
                Fault(scope.file, at, "unknown key \"" + key + "\"");
            }
        }
    }

    // Fills only the elements given, so the caller's starting values supply a missing z: [2, 3]
    // becomes (2, 3, 0) as a position and (2, 3, 1) as a scale. After a false return `out` may be
    // partly written and must not be used.
    bool ReadVector(const Json& v, float* out, const FileScope& scope, const std::string& at) {
        if (!v.is_array() || v.size() < 2 || v.size() > 3) {
            Fault(scope.file, at, "expected an array of 2 or 3 numbers");
            return false;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                Fault(scope.file, at + "/" + std::to_string(i), "expected a number");
                return false;
            }
            if (!FitsFloat(v[i])) {
                Fault(scope.file, at + "/" + std::to_string(i), "number out of range");
                return false;
            }
            out[i] = v[i].get<float>();
        }
        return true;
    }

    // A key that is present replaces the whole vector: position [1, 2] over a prefab's (0, 0, 5)
    // gives (1, 2, 0). A key that is absent leaves the prefab's value alone.
    void ApplyTransform(GameObject* go, const Json& t, const FileScope& scope, const std::string& path) {
        if (!t.is_object()) {
            Fault(scope.file, path, "expected an object");
            return;
        }
        Transform* tr = go->transform();
        for (auto& [key, v] : t.items()) {
            std::string at = path + "/" + JsonPointerToken(key);
            if (key == "position") {
                float f[3] = {0, 0, 0};
                if (ReadVector(v, f, scope, at)) tr->SetLocalPosition({f[0], f[1], f[2]});
            } else if (key == "rotation") {
                // A single number is the z angle, so 90 gives (0, 0, 90) and clears any x and y
                // from a prefab. The size test below keeps out two-element arrays, which
                // ReadVector alone would accept.
                if (v.is_number() && !FitsFloat(v)) {
                    Fault(scope.file, at, "number out of range");
                } else if (v.is_number()) {
                    tr->SetLocalEulerAngles({0, 0, v.get<float>()});
                } else if (v.is_array() && v.size() == 3) {
                    float f[3] = {0, 0, 0};
                    if (ReadVector(v, f, scope, at)) tr->SetLocalEulerAngles({f[0], f[1], f[2]});
                } else {
                    Fault(scope.file, at, "expected z degrees or [x, y, z] degrees");
                }
            } else if (key == "scale") {
                // A single number scales evenly: 2 gives (2, 2, 2). The range test comes first so
                // that the conversion to float only sees numbers that fit.
                if (v.is_number() && !FitsFloat(v)) {
                    Fault(scope.file, at, "number out of range");
                } else if (v.is_number()) {
                    float s = v.get<float>();
                    tr->SetLocalScale({s, s, s});
                } else {
                    float f[3] = {1, 1, 1};
                    if (ReadVector(v, f, scope, at)) tr->SetLocalScale({f[0], f[1], f[2]});
                }
            } else {
                Fault(scope.file, at, "unknown key \"" + key + "\"");
            }
        }
    }

    void ApplyComponent(GameObject* go, const Json& entry, const FileScope& scope, const std::string& path,
                        bool merge, std::map<std::string, int>& seenTypes) {
        if (!entry.is_object()) {
            Fault(scope.file, path, "expected an object");
            return;
        }
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) {
            Fault(scope.file, path, "a component needs a \"type\" name");
            return;
        }
        std::string typeName = typeIt->get<std::string>();
        if (typeName == "Transform") {
            Fault(scope.file, path + "/type", "the transform is implicit: write \"transform\" on the object");
            return;
        }
        const TypeInfo* ti = TypeRegistry::Find(typeName);
        if (!ti) {
            Fault(scope.file, path + "/type", "unknown component type \"" + typeName + "\"");
            return;
        }
        // When merging into an object with two components of type T, the first and second T
        // entries update those two, and a third finds no match and adds a component. Without
        // merging, each entry that reaches this point asks for a new one.
        int occurrence = seenTypes[typeName]++;
        Component* comp = nullptr;
        if (merge) {
            // The n-th entry of a type updates the n-th component of that type.
            int n = 0;
            for (auto& c : go->components())
                if (c->GetTypeInfo() == ti && n++ == occurrence) {
                    comp = c.get();
                    break;
                }
        }
        if (!comp) {
            if (!ti->create) {
                Fault(scope.file, path + "/type",
                      "component type \"" + typeName + "\" cannot be created (abstract)");
                return;
            }
            comp = go->AttachComponent(ti->create(), false);
        }
        for (auto& [key, v] : entry.items()) {
            if (key == "type") continue;
            std::string at = path + "/" + JsonPointerToken(key);
            const FieldInfo* f = ti->FindField(key);
            // A registered field called "enabled" takes precedence; the component's own flag is
            // set only for types without one. Saver::Node follows the same rule.
            if (!f && key == "enabled") {
                if (v.is_boolean())
                    comp->SetEnabled(v.get<bool>()); // only the flag while building
                else
                    Fault(scope.file, at, "expected a boolean");
                continue;
            }
            if (!f) {
                Fault(scope.file, at, "unknown field \"" + key + "\" of " + typeName);
                continue;
            }
            // The last writer wins (an override over its prefab). Only one load per field runs, so no
            // reference set by an earlier value can point into storage a later value replaced.
            Assignment a{comp, f, &v, &scope, at};
            auto key2 = std::make_pair(comp, f);
            if (auto it = assignmentIndex_.find(key2); it != assignmentIndex_.end()) {
                // The new value keeps the queue position of the old one but brings its own scope
                // and path, so faults and references follow the file whose value won.
                assignments_[it->second] = std::move(a);
            } else {
                assignmentIndex_[key2] = assignments_.size();
                assignments_.push_back(std::move(a));
            }
        }
    }

    void SetFields() {
        for (auto& a : assignments_) {
            scope_ = a.scope;
            path_ = a.path;
            // A load that threw may have left elements pushed, and they would otherwise show up in
            // the next field's path.
            push_.clear();
            try {
                a.field->load(a.comp, *a.value, *this);
            } catch (const std::exception& e) {
                // Elements still pushed at the throw are part of the reported path, so it can
                // point at the inner value that failed. The remaining fields are still loaded.
                Error(std::string("bad value (") + e.what() + ")");
            }
        }
        scope_ = nullptr;
    }

    void ResolveRefs() {
        for (auto& r : refs_) {
            // Resolves from the root of the file that wrote the reference, so a reference inside a
            // prefab means the same wherever that prefab is included.
            GameObject* target = ResolvePath(r.scope->root, r.objectPath);
            if (!target) {
                Fault(r.scope->file, r.at, "unresolved reference \"" + r.objectPath + "\"");
                continue;
            }
            std::string err;
            if (!r.assign(target, err))
                Fault(r.scope->file, r.at, err.empty() ? "reference does not fit" : err);
        }
    }
};

// Saved floats come from float fields: write the shortest text that reads back as the same float
// (0.3, not 0.30000001192092896).
void Tidy(Json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        float f = float(d);
        // The double 0.30000001192092896 is exactly the float nearest 0.3, so it is rewritten
        // through the text "0.3". A double that no float equals exactly is left alone, which also
        // makes a second pass harmless.
        if (std::isfinite(d) && double(f) == d) {
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, f);
            *res.ptr = 0;
            j = std::strtod(buf, nullptr);
        }
    } else if (j.is_array() || j.is_object()) {
        for (auto& x : j)
            Tidy(x);
    }
}

// Writes one tree, with references given as paths from its root. Includes are not restored:
// objects that came from prefabs are written out in full as ordinary nodes. where_ names the field
// being saved, for the messages of PathOf.
class Saver : public SaveContext {
  public:
    explicit Saver(GameObject* root) : root_(root) {}

    Json PathOf(GameObject* go) override {
        if (!go) return nullptr;
        if (go == root_) return ".";
        // Names are gathered from the object upwards and joined in reverse: Hand under Arm under
        // the root gives [Hand, Arm] and then "Arm/Hand". The root's name is left out, as
        // ResolvePath expects.
        std::vector<const std::string*> names;
        GameObject* cur = go;
        while (cur && cur != root_) {
            names.push_back(&cur->name);
            Transform* p = cur->transform()->parent();
            cur = p ? p->gameObject() : nullptr;
        }
        // The walk ran past the topmost parent without meeting root_, so no path from the root can
        // reach the object.
        if (!cur) {
            Log::Error("Save: " + where_ + " refers to \"" + go->name +
                       "\" outside the saved tree; written as null");
            return nullptr;
        }
        std::string path;
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            path += (path.empty() ? "" : "/") + **it;
        // Resolves the path just as loading will. Objects with equal names can make it lead
        // elsewhere; that is only logged, and the path is still written.
        if (ResolvePath(root_, path) != go)
            Log::Error("Save: " + where_ + ": the path \"" + path + "\" names another object (same names)");
        return path;
    }

    Json Node(GameObject* go, const std::string& objPath) {
        Json j = Json::object();
        j["name"] = go->name;
        // Values are left out when they match what a new GameObject is taken to start with. If
        // those starting values change, these tests must change with them.
        if (go->tag != "Untagged") j["tag"] = go->tag;
        if (go->layer != 0) j["layer"] = go->layer;
        if (!go->activeSelf()) j["active"] = false;
        Json t = TransformJson(go->transform());
        if (!t.empty()) j["transform"] = t;

        Json comps = Json::array();
        for (auto& c : go->components()) {
            // The transform is already written under its own key, and ApplyComponent rejects an
            // entry of that type.
            if (dynamic_cast<Transform*>(c.get()) || c->IsDestroying()) continue;
            const TypeInfo* ti = c->GetTypeInfo();
            if (!ti) {
                Log::Error("Save: \"" + objPath + "\" has a component of unregistered type " +
                           ReflectedTypeName(typeid(*c)) + "; not written");
                continue;
            }
            Json e = Json::object();
            e["type"] = ti->name;
            const Json& defaults = Defaults(ti);
            for (const FieldInfo* f : ti->AllFields()) {
                where_ = "\"" + objPath + "\" " + ti->name + "." + f->name;
                Json v = f->save(c.get(), *this);
                Tidy(v);
                auto d = defaults.find(f->name);
                // Both values went through save and Tidy, so equal floats compare equal. A field
                // left out takes the component's default when loaded, so changing a default in
                // code also changes what saved templates build.
                if (d != defaults.end() && *d == v) continue;
                e[f->name] = std::move(v);
            }
            if (!c->enabled() && !ti->FindField("enabled")) e["enabled"] = false;
            comps.push_back(std::move(e));
        }
        if (!comps.empty()) j["components"] = std::move(comps);

        Json kids = Json::array();
        for (Transform* child : go->transform()->children()) {
            GameObject* k = child->gameObject();
            if (k->IsDestroying()) continue;
            // Children of the root get "Arm" and not "./Arm", in the form PathOf returns; deeper
            // ones get "Arm/Hand".
            kids.push_back(Node(k, objPath == "." ? k->name : objPath + "/" + k->name));
        }
        if (!kids.empty()) j["children"] = std::move(kids);
        return j;
    }

  private:
    GameObject* root_;
    std::string where_;
    std::map<const TypeInfo*, Json> defaults_;

    // Saves the fields of a fresh component that belongs to no object, once per type. A type that
    // cannot be created gets an empty object, so all its fields are written. The reference stays
    // valid while other types are added, because std::map does not move its elements.
    const Json& Defaults(const TypeInfo* ti) {
        auto it = defaults_.find(ti);
        if (it != defaults_.end()) return it->second;
        Json d = Json::object();
        if (ti->create) {
            std::unique_ptr<Component> fresh = ti->create();
            std::string keep = where_;
            for (const FieldInfo* f : ti->AllFields()) {
                Json v = f->save(fresh.get(), *this);
                Tidy(v);
                d[f->name] = std::move(v);
            }
            where_ = keep;
        }
        return defaults_[ti] = std::move(d);
    }

    // Returns an empty object for a transform at its defaults, and Node then omits the key.
    static Json TransformJson(Transform* tr) {
        Json t = Json::object();
        Vector3 p = tr->localPosition();
        if (p != Vector3{}) t["position"] = Json::array({p.x, p.y, p.z});
        Quaternion q = tr->localRotation();
        if (!(q == Quaternion::identity())) {
            Vector3 e = tr->localEulerAngles();
            // Brings an angle into the range above -180 up to 180 and then rounds it: 270 becomes
            // -90, -180 becomes 180, and 29.999998 becomes 30.
            auto tidyAngle = [](float a) {
                a = std::fmod(a, 360.0f);
                if (a > 180.0f) a -= 360.0f;
                if (a <= -180.0f) a += 360.0f;
                // Euler round trips leave noise like 29.999998; degrees to 1e-4 are plenty.
                float r = std::round(a * 1e4f) / 1e4f;
                return std::fabs(r - a) < 1e-3f ? r : a;
            };
            float ex = tidyAngle(e.x), ey = tidyAngle(e.y), ez = tidyAngle(e.z);
            // A turn about z alone uses the short form that ApplyTransform reads back as the z
            // angle.
            if (ex == 0 && ey == 0)
                t["rotation"] = ez;
            else
                t["rotation"] = Json::array({ex, ey, ez});
        }
        Vector3 s = tr->localScale();
        if (s != Vector3::one()) {
            if (s.x == s.y && s.y == s.z)
                t["scale"] = s.x;
            else
                t["scale"] = Json::array({s.x, s.y, s.z});
        }
        Tidy(t);
        return t;
    }
};

} // namespace

GameObject* Templates::Instantiate(const std::string& resourcePath, Transform* parent,
                                   std::vector<std::string>* errors) {
    std::string err;
    auto j = Resources::LoadJson(resourcePath, &err);
    if (!j) {
        std::string file = resourcePath + ".json";
        // The loader's message may already start with the file name; the prefix is added only if
        // it does not, so the name is not printed twice.
        std::string line = err.rfind(file + ":", 0) == 0 ? err : file + ": " + err;
        Log::Error(line);
        if (errors) errors->push_back(line);
        return nullptr;
    }
    return Build(*j, resourcePath + ".json", parent, errors);
}

// Returns the activated root, or null with at least one line in `errors`. Lines for degraded
// assets are added on success as well, so callers must judge by the result and not by whether
// `errors` is empty.
GameObject* Templates::Build(const Json& j, const std::string& fileName, Transform* parent,
                             std::vector<std::string>* errors) {
    Scene* scene = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : Scene::Current();
    if (!scene) {
        std::string line = fileName + ": no scene to build into";
        Log::Error(line);
        if (errors) errors->push_back(line);
        return nullptr;
    }
    Builder b;
    GameObject* root = nullptr;
    try {
        root = b.BuildTop(j, fileName, parent);
    } catch (const std::exception& e) {
        // Component constructors are outside our control; a throw is one more fault.
        b.errors.push_back(fileName + ": building failed (" + e.what() + ")");
    }
    for (auto& line : b.degraded)
        Log::Error(line);
    if (errors) errors->insert(errors->end(), b.degraded.begin(), b.degraded.end());
    if (b.errors.empty() && root) {
        scene->ActivateTree(root);
        return root;
    }
    // Makes sure that a null result always comes with a reason.
    if (b.errors.empty()) b.errors.push_back(fileName + ": /: nothing to build");
    for (auto& line : b.errors)
        Log::Error(line);
    if (errors) errors->insert(errors->end(), b.errors.begin(), b.errors.end());
    // Nothing ran on the partial tree (no Awake, no OnEnable); take all of it away.
    if (root) Scene::DestroyImmediate(root);
    // Catches objects that destroying the root did not take along, including all of them when
    // there is no root. The Ref is asked again each time, since destroying one object may already
    // have ended others in the list.
    for (auto& r : b.created)
        if (GameObject* go = r.get()) Scene::DestroyImmediate(go);
    return nullptr;
}

// A null root gives JSON null, which Build would reject as not being an object.
Json Templates::Save(GameObject* root) {
    if (!root) return nullptr;
    Saver s(root);
    return s.Node(root, ".");
}

} // namespace lq

#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/AnimationCurve.h"
#include "platform/core/BoundedJson.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Resources.h"

namespace lq {

using Json = nlohmann::json;

/// What a field loader may ask of the template being loaded.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// Records a fault at the current JSON path ("file: /components/0/speed: …").
    virtual void Error(const std::string& message) = 0;
    /// Resolves an object path (relative to the root of the file the field was written in) once every
    /// object exists; `assign` returns false with `err` set when the object does not fit.
    virtual void DeferRef(const std::string& objectPath,
                          std::function<bool(GameObject* found, std::string& err)> assign) = 0;
    virtual std::shared_ptr<Asset> LoadAsset(std::type_index type, const std::string& path) = 0;
    /// Pushes/pops a JSON path element for nested values (arrays).
    virtual void Push(const std::string& element) = 0;
    virtual void Pop() = 0;
};

/// Old-to-new object map of a clone; objects outside the cloned subtree map to themselves.
class CloneContext {
  public:
    virtual ~CloneContext() = default;
    virtual Object* Map(Object* old) = 0;
};

/// Object paths of a subtree being saved.
class SaveContext {
  public:
    virtual ~SaveContext() = default;
    /// Path from the saved root, or null JSON when the object is outside the subtree.
    virtual Json PathOf(GameObject* go) = 0;
};

/// The registered name of a type, or its C++ name when it has no registration (for fault lines).
std::string ReflectedTypeName(std::type_index type);

/// How a field type loads, copies and saves. Specialise it for new field types next to the type.
template <class M, class Enable = void> struct FieldTraits;

template <class M> struct FieldTraits<M, std::enable_if_t<std::is_same_v<M, bool>>> {
    static void Load(M& v, const Json& j, LoadContext& ctx) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer())
            v = j.get<int>() != 0;
        else
            ctx.Error("expected a boolean");
    }
    static Json Save(const M& v, SaveContext&) { return v; }
    static void Copy(M& d, const M& s, CloneContext&) { d = s; }
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_arithmetic_v<M> && !std::is_same_v<M, bool>>> {
    static void Load(M& v, const Json& j, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Error("expected a number");
        if constexpr (std::is_integral_v<M>) {
            if (!j.is_number_integer()) return ctx.Error("expected an integer");
            // Out-of-range text must not wrap into some other valid-looking value.
            bool fits = j.is_number_unsigned()
                            ? j.get<uint64_t>() <= uint64_t(std::numeric_limits<M>::max())
                            : j.get<int64_t>() >= int64_t(std::numeric_limits<M>::min()) &&
                                  (std::is_unsigned_v<M> ||
                                   j.get<int64_t>() <= int64_t(std::numeric_limits<M>::max()));
            if (!fits) return ctx.Error("number out of range");
        } else if constexpr (std::is_same_v<M, float>) {
            if (!FitsFloat(j)) return ctx.Error("number out of range");
        }
        v = j.get<M>();
    }
    static Json Save(const M& v, SaveContext&) { return v; }
    static void Copy(M& d, const M& s, CloneContext&) { d = s; }
};

template <> struct FieldTraits<std::string> {
    static void Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (j.is_string())
            v = j.get<std::string>();
        else
            ctx.Error("expected a string");
    }
    static Json Save(const std::string& v, SaveContext&) { return v; }
    static void Copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
};

namespace detail {
inline bool ReadFloats(const Json& j, float* out, int n, LoadContext& ctx) {
    if (!j.is_array() || int(j.size()) < std::min(n, 2) || int(j.size()) > n) {
        ctx.Error("expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected numbers");
            return false;
        }
        if (!FitsFloat(j[i])) {
            ctx.Error("number out of range");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}
} // namespace detail

template <> struct FieldTraits<Vector2> {
    static void Load(Vector2& v, const Json& j, LoadContext& ctx) {
        float f[2] = {v.x, v.y};
        if (detail::ReadFloats(j, f, 2, ctx)) v = {f[0], f[1]};
    }
    static Json Save(const Vector2& v, SaveContext&) { return Json::array({v.x, v.y}); }
    static void Copy(Vector2& d, const Vector2& s, CloneContext&) { d = s; }
};

template <> struct FieldTraits<Vector3> {
    static void Load(Vector3& v, const Json& j, LoadContext& ctx) {
        float f[3] = {v.x, v.y, 0};
        if (detail::ReadFloats(j, f, 3, ctx)) v = {f[0], f[1], f[2]};
    }
    static Json Save(const Vector3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
    static void Copy(Vector3& d, const Vector3& s, CloneContext&) { d = s; }
};

template <> struct FieldTraits<Color> {
    // "#rrggbb[aa]" or [r, g, b(, a)] in 0..1.
    static void Load(Color& v, const Json& j, LoadContext& ctx) {
        if (j.is_string()) {
            if (!Color::FromHex(j.get<std::string>().c_str(), v)) ctx.Error("bad colour text");
            return;
        }
        float f[4] = {1, 1, 1, 1};
        if (!j.is_array() || j.size() < 3 || j.size() > 4) return ctx.Error("expected a colour");
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FitsFloat(j[i])) return ctx.Error("expected a colour");
            f[i] = j[i].get<float>();
        }
        v = {f[0], f[1], f[2], f[3]};
    }
    static Json Save(const Color& v, SaveContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void Copy(Color& d, const Color& s, CloneContext&) { d = s; }
};

template <> struct FieldTraits<AnimationCurve> {
    // [[time, value, inTangent, outTangent], …] (tangents optional).
    static void Load(AnimationCurve& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected a curve (array of keys)");
        v.keys.clear();
        for (auto& k : j) {
            if (!k.is_array() || k.size() < 2 || k.size() > 4) return ctx.Error("bad curve key");
            for (auto& x : k)
                if (!FitsFloat(x)) return ctx.Error("bad curve key");
            AnimationCurve::Key key;
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
            if (k.size() > 2) key.inTangent = k[2].get<float>();
            if (k.size() > 3) key.outTangent = k[3].get<float>();
            v.keys.push_back(key);
        }
    }
    static Json Save(const AnimationCurve& v, SaveContext&) {
        Json a = Json::array();
        for (auto& k : v.keys)
            a.push_back({k.time, k.value, k.inTangent, k.outTangent});
        return a;
    }
    static void Copy(AnimationCurve& d, const AnimationCurve& s, CloneContext&) { d = s; }
};

/// Names of an enumeration's values, for templates that write them as text.
template <class E> struct EnumNames {
    static std::vector<std::pair<std::string, int>>& Table() {
        static std::vector<std::pair<std::string, int>> t;
        return t;
    }
};
template <class E> void ReflectEnum(std::vector<std::pair<std::string, int>> names) {
    EnumNames<E>::Table() = std::move(names);
}

template <class M> struct FieldTraits<M, std::enable_if_t<std::is_enum_v<M>>> {
    static void Load(M& v, const Json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            // Only a value the enumeration names (any int when it names none).
            auto& names = EnumNames<M>::Table();
            int64_t n = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX
                                                                                          : j.get<int64_t>();
            bool known = names.empty() && n >= INT32_MIN && n <= INT32_MAX;
            for (auto& [name, i] : names)
                known = known || n == i;
            if (!known) return ctx.Error("unknown value " + j.dump());
            v = M(j.get<int>());
            return;
        }
        if (j.is_string()) {
            for (auto& [n, i] : EnumNames<M>::Table())
                if (n == j.get<std::string>()) {
                    v = M(i);
                    return;
                }
            return ctx.Error("unknown value \"" + j.get<std::string>() + "\"");
        }
        ctx.Error("expected an enumeration value");
    }
    static Json Save(const M& v, SaveContext&) {
        for (auto& [n, i] : EnumNames<M>::Table())
            if (i == int(v)) return n;
        return int(v);
    }
    static void Copy(M& d, const M& s, CloneContext&) { d = s; }
};

/// Physics layer mask: an integer or a list of layer numbers.
struct LayerMask {
    uint32_t value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static LayerMask Of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers)
            m.value |= 1u << l;
        return m;
    }
};
template <> struct FieldTraits<LayerMask> {
    static void Load(LayerMask& v, const Json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            if (j.get<int64_t>() < INT32_MIN || (j.is_number_unsigned() && j.get<uint64_t>() > UINT32_MAX))
                return ctx.Error("bad layer mask");
            v.value = j.get<uint32_t>();
            return;
        }
        if (!j.is_array()) return ctx.Error("expected a layer mask");
        v.value = 0;
        for (auto& l : j) {
            if (!l.is_number_integer() || l.get<int64_t>() < 0 || l.get<int64_t>() > 31)
                return ctx.Error("bad layer number");
            v.value |= 1u << l.get<int>();
        }
    }
    static Json Save(const LayerMask& v, SaveContext&) {
        Json a = Json::array();
        for (int i = 0; i < 32; ++i)
            if (v.Contains(i)) a.push_back(i);
        return a;
    }
    static void Copy(LayerMask& d, const LayerMask& s, CloneContext&) { d = s; }
};

/// References to objects of the same tree: written as object paths ("Hand/Sprite"), "." for the root.
template <class T> struct FieldTraits<Ref<T>> {
    static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) return ctx.Error("expected an object path");
        Ref<T>* slot = &v;
        ctx.DeferRef(j.get<std::string>(), [slot](GameObject* go, std::string& err) {
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = go;
            } else if constexpr (std::is_same_v<T, Transform>) {
                *slot = go->transform();
            } else {
                T* c = go->GetComponent<T>();
                if (!c) {
                    err = "object \"" + go->name + "\" has no " + ReflectedTypeName(typeid(T)) + " component";
                    return false;
                }
                *slot = c;
            }
            return true;
        });
    }
    static Json Save(const Ref<T>& v, SaveContext& ctx) {
        T* p = v.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return ctx.PathOf(p);
        else
            return ctx.PathOf(p->gameObject());
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
        T* p = s.get();
        d = p ? static_cast<T*>(ctx.Map(p)) : nullptr;
    }
};

/// Shared assets are written as resource paths.
template <class A> struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static void Load(std::shared_ptr<A>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) return ctx.Error("expected a resource path");
        v = std::static_pointer_cast<A>(ctx.LoadAsset(std::type_index(typeid(A)), j.get<std::string>()));
    }
    static Json Save(const std::shared_ptr<A>& v, SaveContext&) {
        if (!v) return nullptr;
        return v->path;
    }
    static void Copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, CloneContext&) { d = s; }
};

template <class X> struct FieldTraits<std::vector<X>> {
    static void Load(std::vector<X>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected an array");
        // References resolve later into the elements: size the vector once, never grow it after.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.Push(std::to_string(i));
            FieldTraits<X>::Load(v[i], j[i], ctx);
            ctx.Pop();
        }
    }
    static Json Save(const std::vector<X>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (auto& x : v)
            a.push_back(FieldTraits<X>::Save(x, ctx));
        return a;
    }
    static void Copy(std::vector<X>& d, const std::vector<X>& s, CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            FieldTraits<X>::Copy(d[i], s[i], ctx);
    }
};

// std::vector<bool> has no element references; keep a plain copy.
template <> struct FieldTraits<std::vector<bool>> {
    static void Load(std::vector<bool>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected an array");
        v.clear();
        for (auto& x : j) {
            if (!x.is_boolean()) return ctx.Error("expected booleans");
            v.push_back(x.get<bool>());
        }
    }
    static Json Save(const std::vector<bool>& v, SaveContext&) { return Json(v); }
    static void Copy(std::vector<bool>& d, const std::vector<bool>& s, CloneContext&) { d = s; }
};

class UiEvent;
namespace detail {
template <class M> struct HoldsRefs : std::false_type {};
template <class T> struct HoldsRefs<Ref<T>> : std::true_type {};
template <class X> struct HoldsRefs<std::vector<X>> : HoldsRefs<X> {};
template <> struct HoldsRefs<UiEvent> : std::true_type {};
} // namespace detail

/// One registered field of a component type.
struct FieldInfo {
    std::string name;
    std::function<void(Component*, const Json&, LoadContext&)> load;
    std::function<void(Component* dst, const Component* src, CloneContext&)> copy;
    std::function<Json(const Component*, SaveContext&)> save;
};

/// A method that templates may call by name (button clicks, UI events). `arg` is null or one value.
using MethodFn = std::function<void(Component*, const Json& arg)>;

/// A registered component type: its name, factory, fields and callable methods.
struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create; // empty for abstract types
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodFn> methods;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodFn* FindMethod(const std::string& n) const;
    /// Fields of the base types first, then this type's.
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const TypeInfo* other) const;
};

class TypeRegistry {
  public:
    static TypeInfo* Find(const std::string& name);
    static TypeInfo* Find(std::type_index type);
    static TypeInfo& Add(std::type_index type, const std::string& name);
    static std::vector<TypeInfo*> All();
};

/// One registration per component type serves template loading, cloning and saving:
///   Reflect<DragHand>("DragHand")
///       .field("movementSpeed", &DragHand::movementSpeed)
///       .method("Thua", &DragHand::Thua);
/// Call it from a static initialiser in the type's .cpp (see LQ_REFLECT).
template <class T> class Reflect {
  public:
    explicit Reflect(const char* name) : info_(TypeRegistry::Add(std::type_index(typeid(T)), name)) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info_.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    template <class B> Reflect& base() {
        info_.base = TypeRegistry::Find(std::type_index(typeid(B)));
        return *this;
    }
    template <class M> Reflect& field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.load = [member](Component* c, const Json& j, LoadContext& ctx) {
            FieldTraits<M>::Load(static_cast<T*>(c)->*member, j, ctx);
        };
        f.copy = [member](Component* d, const Component* s, CloneContext& ctx) {
            FieldTraits<M>::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, ctx);
        };
        f.save = [member](const Component* c, SaveContext& ctx) {
            return FieldTraits<M>::Save(static_cast<const T*>(c)->*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    /// A field stored through accessors (for properties with side effects).
    template <class M> Reflect& property(const char* name, M (T::*get)() const, void (T::*set)(M)) {
        // References resolve after every field is set, into the member itself; a property's
        // value is a temporary by then.
        static_assert(!detail::HoldsRefs<M>::value,
                      "register object references with field(), not property()");
        FieldInfo f;
        f.name = name;
        f.load = [get, set](Component* c, const Json& j, LoadContext& ctx) {
            M v = (static_cast<T*>(c)->*get)();
            FieldTraits<M>::Load(v, j, ctx);
            (static_cast<T*>(c)->*set)(v);
        };
        f.copy = [get, set](Component* d, const Component* s, CloneContext& ctx) {
            M v{};
            FieldTraits<M>::Copy(v, (static_cast<const T*>(s)->*get)(), ctx);
            (static_cast<T*>(d)->*set)(v);
        };
        f.save = [get](const Component* c, SaveContext& ctx) {
            return FieldTraits<M>::Save((static_cast<const T*>(c)->*get)(), ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    Reflect& method(const char* name, void (T::*fn)()) {
        info_.methods[name] = [fn](Component* c, const Json&) { (static_cast<T*>(c)->*fn)(); };
        return *this;
    }
    template <class A> Reflect& method(const char* name, void (T::*fn)(A)) {
        info_.methods[name] = [fn](Component* c, const Json& arg) {
            using D = std::decay_t<A>;
            D v{};
            if (!arg.is_null()) v = arg.get<D>();
            (static_cast<T*>(c)->*fn)(v);
        };
        return *this;
    }

  private:
    TypeInfo& info_;
};

#define LQ_REFLECT_CONCAT2(a, b) a##b
#define LQ_REFLECT_CONCAT(a, b) LQ_REFLECT_CONCAT2(a, b)
/// Runs the block once at start-up: `LQ_REFLECT(DragHand) { Reflect<DragHand>("DragHand")...; }`
#define LQ_REFLECT(Type)                                                                                     \
    static void LQ_REFLECT_CONCAT(lqReflect_, Type)();                                                       \
    static const bool LQ_REFLECT_CONCAT(lqReflected_, Type) = (LQ_REFLECT_CONCAT(lqReflect_, Type)(), true); \
    static void LQ_REFLECT_CONCAT(lqReflect_, Type)()

/// A list of calls wired in a template (a button's click), plus listeners added in code.
/// Persistent calls name a target object and a registered method of one of its components.
class UiEvent {
  public:
    struct Call {
        Ref<GameObject> target;
        std::string method;
        Json arg;
    };
    std::vector<Call> calls;

    /// Runs the wired calls in order, then the code listeners.
    void Invoke();
    void AddListener(Callback cb) { listeners_.push_back(std::move(cb)); }
    void RemoveAllListeners() { listeners_.clear(); }
    /// Whether a wired call invokes this method (the headless driver finds buttons this way).
    bool Calls(const std::string& method) const;
    bool empty() const { return calls.empty() && listeners_.empty(); }

  private:
    std::vector<Callback> listeners_;
};

template <> struct FieldTraits<UiEvent> {
    // [{"target": "Path", "method": "OnClickHome", "arg": …}, …]
    static void Load(UiEvent& v, const Json& j, LoadContext& ctx);
    static Json Save(const UiEvent& v, SaveContext& ctx);
    static void Copy(UiEvent& d, const UiEvent& s, CloneContext& ctx);
};

} // namespace lq

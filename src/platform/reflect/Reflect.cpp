/*
 * Keeps the table of registered component types and answers lookups in it by name or C++ type;
 * field and method searches climb from a type through its bases. UI events build on that table:
 * loading a call checks that the target has a component with the named method, and invoking it
 * searches the target's components again by name. Registrations have to run before the loads,
 * clones and calls that look them up.
 */
#include "platform/reflect/Reflect.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/Log.h"

namespace lq {
namespace {
// byType owns each TypeInfo; byName holds plain pointers to the same objects. Entries are not
// removed here, so pointers handed out stay good.
struct Registry {
    std::map<std::string, TypeInfo*> byName;
    std::map<std::type_index, std::unique_ptr<TypeInfo>> byType;
};
// Built on first use, so registrations run by static initialisers in other source files find it
// ready whatever their order.
Registry& TheRegistry() {
    static Registry r;
    return r;
}
} // namespace

std::string ReflectedTypeName(std::type_index type) {
    if (const TypeInfo* t = TypeRegistry::Find(type)) return t->name;
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : type.name();
    // The demangler allocates with malloc, hence free; on failure d is null, which free accepts.
    std::free(d);
    return out;
}

TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = TheRegistry().byName.find(name);
    return it == TheRegistry().byName.end() ? nullptr : it->second;
}

TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto it = TheRegistry().byType.find(type);
    return it == TheRegistry().byType.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::Add(std::type_index type, const std::string& name) {
    auto& r = TheRegistry();
    auto it = r.byType.find(type);
    // A type registered again gets its first entry back and the new name is ignored.
    if (it != r.byType.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo* raw = info.get();
    r.byType[type] = std::move(info);
    r.byName[name] = raw;
    return *raw;
}

std::vector<TypeInfo*> TypeRegistry::All() {
    std::vector<TypeInfo*> out;
    for (auto& [n, t] : TheRegistry().byName)
        out.push_back(t);
    return out;
}

// The most derived type is searched first, so its field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodFn* TypeInfo::FindMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->methods.find(n);
        if (it != t->methods.end()) return &it->second;
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base)
        chain.insert(chain.begin(), t);
    // The pointers lead into each type's fields vector, so registering another field may
    // invalidate them.
    std::vector<const FieldInfo*> out;
    for (auto* t : chain)
        for (auto& f : t->fields)
            out.push_back(&f);
    return out;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

const TypeInfo* Component::GetTypeInfo() const {
    // Looks up the exact dynamic type: an unregistered subclass gives null, not its base's entry.
    return TypeRegistry::Find(std::type_index(typeid(*this)));
}

void UiEvent::Invoke() {
    // Copy: a call may change this event (a button that rewires itself).
    auto callsCopy = calls;
    for (auto& call : callsCopy) {
        GameObject* go = call.target.get();
        if (!go) continue;
        bool found = false;
        for (auto& c : go->components()) {
            const TypeInfo* info = c->GetTypeInfo();
            const MethodFn* fn = info ? info->FindMethod(call.method) : nullptr;
            if (!fn) continue;
            (*fn)(c.get(), call.arg);
            found = true;
            // Only the first component with the method is called. Stopping here also avoids
            // stepping an iterator the call may have invalidated by changing the components.
            break;
        }
        if (!found) Log::Error("UI event: \"" + go->name + "\" has no method " + call.method);
    }
    // Copied after the wired calls, so a listener they add still runs this time; one added by a
    // listener waits for the next Invoke.
    auto ls = listeners_;
    for (auto& l : ls)
        lq::Invoke(l);
}

bool UiEvent::Calls(const std::string& method) const {
    for (auto& c : calls)
        if (c.method == method) return true;
    return false;
}

void FieldTraits<UiEvent>::Load(UiEvent& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected an array of calls");
    v.calls.clear();
    // Sized once, because the deferred lambdas below keep pointers to elements. A malformed entry
    // stays as an empty call, which Invoke skips for its null target.
    v.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.Push(std::to_string(i));
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("target") || !c["target"].is_string() || !c.contains("method") ||
            !c["method"].is_string()) {
            ctx.Error("a call needs \"target\" and \"method\"");
        } else {
            v.calls[i].method = c["method"].get<std::string>();
            if (c.contains("arg")) v.calls[i].arg = c["arg"];
            UiEvent::Call* slot = &v.calls[i];
            std::string method = slot->method;
            ctx.DeferRef(c["target"].get<std::string>(), [slot, method](GameObject* go, std::string& err) {
                for (auto& comp : go->components()) {
                    const TypeInfo* info = comp->GetTypeInfo();
                    if (info && info->FindMethod(method)) {
                        slot->target = go;
                        return true;
                    }
                }
                err = "object \"" + go->name + "\" has no component with method " + method;
                return false;
            });
        }
        ctx.Pop();
    }
}

Json FieldTraits<UiEvent>::Save(const UiEvent& v, SaveContext& ctx) {
    Json a = Json::array();
    for (auto& c : v.calls) {
        Json o = {{"target", c.target ? ctx.PathOf(c.target.get()) : Json(nullptr)}, {"method", c.method}};
        if (!c.arg.is_null()) o["arg"] = c.arg;
        a.push_back(o);
    }
    return a;
}

// Only wired calls are copied; listeners added in code stay with the source.
void FieldTraits<UiEvent>::Copy(UiEvent& d, const UiEvent& s, CloneContext& ctx) {
    d.calls = s.calls;
    for (auto& c : d.calls)
        if (GameObject* go = c.target.get()) c.target = static_cast<GameObject*>(ctx.Map(go));
}

} // namespace lq

/*
 * Builds Material objects from built-in names and JSON settings and makes them loadable through
 * Resources. During static initialisation a loader for the Material type is registered; given a
 * path, it tries Builtin first, and otherwise reads a JSON file and passes it to FromJson. Parsing
 * is all or nothing: one bad value or unknown key gives null and an error text, while keys left
 * out keep the defaults of the class.
 */
#include "platform/render/Material.h"

#include <map>

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"

namespace lq {

// Copies every setting but clears the path, so the copy no longer carries the name of the asset it
// came from. The texture itself stays shared; pointing the copy's mainTexture elsewhere leaves the
// original alone.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->path.clear();
    return m;
}

std::shared_ptr<Material> Material::Builtin(const std::string& name) {
    if (name == "builtin/normal") return std::make_shared<Material>();
    if (name == "builtin/outline") {
        auto m = std::make_shared<Material>();
        m->style = RenderStyle::Outline;
        return m;
    }
    return nullptr;
}

namespace {
// Three numbers leave alpha at 1, so [1, 0.5, 0] reads as (1, 0.5, 0, 1). Array channels are not
// clamped to 0..1 here.
bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) return Color::FromHex(j.get<std::string>().c_str(), out);
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!FitsFloat(j[i])) return false;
        f[i] = j[i].get<float>();
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
} // namespace

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a material must be a JSON object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (auto& [key, v] : j.items()) {
        if (key == "style") {
            std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "Normal")
                m->style = RenderStyle::Normal;
            else if (s == "Outline")
                m->style = RenderStyle::Outline;
            else {
                error = "/style: expected \"Normal\" or \"Outline\"";
                return nullptr;
            }
        } else if (key == "color" || key == "outlineColor") {
            if (!ReadColor(v, key == "color" ? m->color : m->outlineColor)) {
                error = "/" + key + ": expected a colour";
                return nullptr;
            }
        } else if (key == "outlineWidth") {
            if (!FitsFloat(v) || v.get<float>() < 0) {
                error = "/outlineWidth: expected a number of at least 0 within float range";
                return nullptr;
            }
            m->outlineWidth = v.get<float>();
        } else if (key == "mainTexture") {
            // An explicit null counts as leaving the key out.
            if (v.is_null()) continue;
            if (!v.is_string()) {
                error = "/mainTexture: expected a resource path";
                return nullptr;
            }
            std::string err;
            m->mainTexture = Resources::Load<Texture>(v.get<std::string>(), &err);
            if (!m->mainTexture) {
                error = "/mainTexture: " + err;
                return nullptr;
            }
        } else if (key == "mainTextureScale") {
            // The size test must come before v[0] and v[1], as indexing past the end of a const
            // JSON array is undefined.
            if (!v.is_array() || v.size() != 2 || !FitsFloat(v[0]) || !FitsFloat(v[1])) {
                error = "/mainTextureScale: expected [x, y] of numbers within float range";
                return nullptr;
            }
            m->mainTextureScale = {v[0].get<float>(), v[1].get<float>()};
        } else {
            error = "/" + key + ": unknown material setting";
            return nullptr;
        }
    }
    return m;
}

namespace {
const bool g_materialLoader = [] {
    Resources::RegisterLoader(std::type_index(typeid(Material)),
                              [](const std::string& path, std::string& err) {
                                  // Built-in names are settled here and never reach the file
                                  // lookup.
                                  if (auto b = Material::Builtin(path))
                                      return std::static_pointer_cast<Asset>(b);
                                  // "materials/outline.json" and "materials/outline" name the same file.
                                  std::string stem = path;
                                  // For example, the 22 characters of "materials/outline.json" are
                                  // cut to the 17 of "materials/outline".
                                  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0)
                                      stem.resize(stem.size() - 5);
                                  auto j = Resources::LoadJson(stem, &err);
                                  if (!j) return std::shared_ptr<Asset>();
                                  std::string why;
                                  auto m = Material::FromJson(*j, why);
                                  // The reason starts with the offending key, so the message reads
                                  // like "materials/arm.json: /style: expected ...".
                                  if (!m) err = stem + ".json: " + why;
                                  return std::static_pointer_cast<Asset>(m);
                              });
    return true;
}();
} // namespace

} // namespace lq

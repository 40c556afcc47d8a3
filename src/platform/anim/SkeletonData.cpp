/*
 * Turns a JSON description of a jointed character into a SkeletonData, checking values as it reads
 * them and giving up at the first fault. FromJson reads the parts before the animations, because
 * the tracks refer to parts by name and are stored under the part's index. The Parser helpers
 * convert single values and return false on failure, which FromJson turns into a null result with
 * the error text filled in. A static initialiser at the end registers a loader with Resources, so
 * a request for this type by path ends in FromJson.
 */
#include "platform/anim/SkeletonData.h"

#include <algorithm>

#include "platform/core/BoundedJson.h"

namespace lq {

// The pointer refers to the entry inside the map, so it must not be used after that entry is
// erased or the SkeletonData is gone. An unknown name gives null.
const SkeletonData::Animation* SkeletonData::FindAnimation(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

// Linear search whose result is the part's position in `parts`, the same index that Part::parent
// and Animation::parts use; reordering `parts` would break both. FromJson also calls it while the
// list is still growing, and then it sees only the parts already added.
int SkeletonData::FindPart(const std::string& name) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return int(i);
    return -1;
}

namespace {
using Json = nlohmann::json;

// Holds references to FromJson's arguments, so a Parser must not outlive that call.
struct Parser {
    const std::string& file;
    std::string& error;
    bool Fail(const std::string& where, const std::string& why) {
        // Only the first message is kept, which is why FromJson clears `error` before parsing. A
        // bad scale in the first part reads like "anims/hero.json: /parts/0/scale: expected [x,
        // y]".
        if (error.empty()) error = file + ": " + where + ": " + why;
        return false;
    }
    bool Vec2(const Json& j, const std::string& where, Vector2& out) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return Fail(where, "expected [x, y]");
        // The range is tested before the conversion because narrowing a double that float cannot
        // represent is undefined behaviour.
        if (!FitsFloat(j[0]) || !FitsFloat(j[1])) return Fail(where, "number out of range");
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    bool Num(const Json& j, const std::string& where, float& out) {
        if (!j.is_number()) return Fail(where, "expected a number");
        if (!FitsFloat(j)) return Fail(where, "number out of range");
        out = j.get<float>();
        return true;
    }
    bool Sprite(const Json& j, const std::string& where, std::shared_ptr<lq::Sprite>& out) {
        // Null is a valid value and gives an empty pointer, so a sprite key can switch the image
        // off at its time.
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return Fail(where, "expected a sprite path");
        std::string err;
        out = Resources::Load<lq::Sprite>(j.get<std::string>(), &err);
        // The loader's own message is placed behind the JSON path, so the report tells both which
        // setting named the sprite and why it failed to load.
        if (!out) return Fail(where, err);
        return true;
    }
    // [[t, v...], …] with `n` values per key.
    bool Keys(const Json& j, const std::string& where, int n, std::vector<SkeletonData::Key>& out) {
        if (!j.is_array()) return Fail(where, "expected an array of keys");
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& k = j[i];
            std::string at = where + "/" + std::to_string(i);
            // The time comes first, so a position key with n = 2 must have three elements, as in
            // [0.5, 0, 0.1].
            if (!k.is_array() || int(k.size()) != n + 1)
                return Fail(at, "expected [time, " + std::to_string(n) + " values]");
            for (auto& x : k) {
                if (!x.is_number()) return Fail(at, "expected numbers");
                if (!FitsFloat(x)) return Fail(at, "number out of range");
            }
            SkeletonData::Key key;
            key.time = k[0].get<float>();
            if (key.time < 0) return Fail(at, "key time below 0");
            // Key::v has room for two floats, so `n` must not exceed 2; the callers pass 2 for
            // position and scale and 1 for rotation and alpha.
            for (int c = 0; c < n; ++c)
                key.v[c] = k[size_t(c) + 1].get<float>();
            out.push_back(key);
        }
        // Keys may be written in any order. Sorting puts the latest one at the back, which the
        // default duration relies on, and stability keeps equal times in file order: [[1, 5], [0,
        // 0], [1, 9]] becomes times 0, 1, 1 with values 0, 5, 9.
        std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
        return true;
    }
};
} // namespace

std::shared_ptr<SkeletonData> SkeletonData::FromJson(const Json& j, const std::string& file,
                                                     std::string& error) {
    error.clear();
    Parser p{file, error};
    // The comma operator records the message, drops Fail's false and returns the null pointer.
    if (!j.is_object()) return p.Fail("/", "expected an object"), nullptr;
    auto data = std::make_shared<SkeletonData>();
    if (!j.contains("parts") || !j["parts"].is_array())
        return p.Fail("/parts", "expected an array of parts"), nullptr;
    const Json& parts = j["parts"];
    for (size_t i = 0; i < parts.size(); ++i) {
        const Json& pj = parts[i];
        std::string at = "/parts/" + std::to_string(i);
        if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string())
            return p.Fail(at, "a part needs a \"name\""), nullptr;
        Part part;
        part.name = pj["name"].get<std::string>();
        // The current part is not in the list yet, so a match can only be an earlier part. Names
        // must be unique because parents and tracks are looked up by them.
        if (data->FindPart(part.name) >= 0)
            return p.Fail(at, "part \"" + part.name + "\" appears twice"), nullptr;
        // Walking the keys that are present, rather than asking for known ones, makes a misspelt
        // setting an error and leaves absent settings at their defaults.
        for (auto& [key, v] : pj.items()) {
            std::string fat = at + "/" + key;
            bool ok = true;
            if (key == "name")
                continue;
            else if (key == "sprite")
                ok = p.Sprite(v, fat, part.sprite);
            else if (key == "position")
                ok = p.Vec2(v, fat, part.position);
            else if (key == "scale")
                ok = p.Vec2(v, fat, part.scale);
            else if (key == "rotation")
                ok = p.Num(v, fat, part.rotation);
            else if (key == "alpha")
                ok = p.Num(v, fat, part.alpha);
            else if (key == "parent") {
                // An empty parent name leaves the index at -1, the value for a part without a
                // parent.
                if (!v.is_string())
                    ok = p.Fail(fat, "expected a part name");
                else if (!v.get<std::string>().empty()) {
                    // A part that names itself as parent fails here too, since it is added only
                    // after its settings are read.
                    part.parent = data->FindPart(v.get<std::string>());
                    // Parents come first, which also rules out cycles.
                    if (part.parent < 0)
                        ok = p.Fail(fat, "parent \"" + v.get<std::string>() + "\" is not an earlier part");
                }
            } else
                ok = p.Fail(fat, "unknown part setting");
            if (!ok) return nullptr;
        }
        data->parts.push_back(std::move(part));
    }
    if (j.contains("animations")) {
        const Json& anims = j["animations"];
        if (!anims.is_object())
            return p.Fail("/animations", "expected an object of named animations"), nullptr;
        for (auto& [name, aj] : anims.items()) {
            std::string at = "/animations/" + name;
            if (!aj.is_object()) return p.Fail(at, "expected an object"), nullptr;
            Animation anim;
            anim.name = name;
            // Collects the latest key time over all parts and channels of this animation.
            float last = 0;
            bool hasDuration = false;
            for (auto& [key, v] : aj.items()) {
                if (key == "duration") {
                    if (!p.Num(v, at + "/duration", anim.duration)) return nullptr;
                    if (anim.duration < 0) return p.Fail(at + "/duration", "below 0"), nullptr;
                    hasDuration = true;
                } else if (key == "parts") {
                    if (!v.is_object())
                        return p.Fail(at + "/parts", "expected an object keyed by part name"), nullptr;
                    for (auto& [partName, tj] : v.items()) {
                        std::string tat = at + "/parts/" + partName;
                        int index = data->FindPart(partName);
                        if (index < 0) return p.Fail(tat, "no part named \"" + partName + "\""), nullptr;
                        if (!tj.is_object()) return p.Fail(tat, "expected an object of channels"), nullptr;
                        // Creates the timeline on first access, so a part listed with no channels
                        // still gets an empty entry.
                        Timeline& tl = anim.parts[index];
                        for (auto& [channel, cj] : tj.items()) {
                            std::string cat = tat + "/" + channel;
                            bool ok = true;
                            if (channel == "position")
                                ok = p.Keys(cj, cat, 2, tl.position);
                            else if (channel == "scale")
                                ok = p.Keys(cj, cat, 2, tl.scale);
                            else if (channel == "rotation")
                                ok = p.Keys(cj, cat, 1, tl.rotation);
                            else if (channel == "alpha")
                                ok = p.Keys(cj, cat, 1, tl.alpha);
                            else if (channel == "sprite") {
                                if (!cj.is_array()) ok = p.Fail(cat, "expected [[time, sprite], …]");
                                // Testing `ok` in the condition ends the loop after a sprite that
                                // failed to load; the key pushed for it is discarded with the
                                // whole result.
                                for (size_t i = 0; ok && i < cj.size(); ++i) {
                                    const Json& k = cj[i];
                                    std::string kat = cat + "/" + std::to_string(i);
                                    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
                                        ok = p.Fail(kat, "expected [time, sprite path or null]");
                                        break;
                                    }
                                    if (!FitsFloat(k[0])) {
                                        ok = p.Fail(kat + "/0", "number out of range");
                                        break;
                                    }
                                    SpriteKey sk;
                                    sk.time = k[0].get<float>();
                                    ok = p.Sprite(k[1], kat + "/1", sk.sprite);
                                    tl.sprite.push_back(sk);
                                }
                                std::stable_sort(tl.sprite.begin(), tl.sprite.end(),
                                                 [](auto& a, auto& b) { return a.time < b.time; });
                            } else
                                ok =
                                    p.Fail(cat, "unknown channel (position, rotation, scale, alpha, sprite)");
                            if (!ok) return nullptr;
                        }
                        // The channels are sorted by now, so the last key is the latest. Rotation
                        // keys up to 0.5 and sprite keys up to 0.8 give 0.8.
                        for (auto* keys : {&tl.position, &tl.scale, &tl.rotation, &tl.alpha})
                            if (!keys->empty()) last = std::max(last, keys->back().time);
                        if (!tl.sprite.empty()) last = std::max(last, tl.sprite.back().time);
                    }
                } else {
                    return p.Fail(at + "/" + key, "unknown animation setting"), nullptr;
                }
            }
            // A flag is used instead of testing for 0 so that a written duration of 0 is kept.
            // With neither a duration nor keys the result is 0.
            if (!hasDuration) anim.duration = last;
            data->animations[name] = std::move(anim);
        }
    }
    return data;
}

namespace {
// The bool exists to run the registration during static initialisation, before anything asks for a
// skeleton by path.
const bool g_skeletonLoader = [] {
    Resources::RegisterLoader(
        std::type_index(typeid(SkeletonData)), [](const std::string& path, std::string& err) {
            // The extension is optional: "anims/hero.json" and "anims/hero" both become the stem
            // "anims/hero", and ".json" is added back for error messages.
            std::string stem = path;
            if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0)
                stem.resize(stem.size() - 5);
            auto j = Resources::LoadJson(stem, &err);
            if (!j) return std::shared_ptr<Asset>();
            return std::static_pointer_cast<Asset>(SkeletonData::FromJson(*j, stem + ".json", err));
        });
    return true;
}();
} // namespace

} // namespace lq

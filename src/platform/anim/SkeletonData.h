#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"

namespace lq {

/// A skeleton character's parts and named animations, loaded from JSON ("anims/hero.json"):
/// {
///   "parts": [ {"name": "body", "sprite": "sprites/hero/body.svg", "parent": "",
///               "position": [0, 0], "rotation": 0, "scale": [1, 1], "alpha": 1} , … ],   // draw order
///   "animations": {
///     "idle": { "duration": 1.0,                      // optional: defaults to the last key
///               "parts": { "body": { "position": [[0, 0, 0], [0.5, 0, 0.1]],   // [t, x, y]
///                                    "rotation": [[0, 0], [0.5, 5]],            // [t, degrees]
///                                    "scale":    [[0, 1, 1]],                   // [t, sx, sy]
///                                    "alpha":    [[0, 1]],                      // [t, a]
///                                    "sprite":   [[0, "sprites/hero/face_win.svg"]] } } } }
/// }
/// Keys blend linearly (sprites step). Part transforms are relative to the parent part.
class SkeletonData : public Asset {
  public:
    struct Part {
        std::string name;
        int parent = -1;
        std::shared_ptr<Sprite> sprite;
        Vector2 position;
        float rotation = 0;
        Vector2 scale{1, 1};
        float alpha = 1;
    };
    struct Key {
        float time = 0;
        float v[2] = {0, 0};
    };
    struct SpriteKey {
        float time = 0;
        std::shared_ptr<Sprite> sprite;
    };
    struct Timeline {
        std::vector<Key> position, rotation, scale, alpha;
        std::vector<SpriteKey> sprite;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::map<int, Timeline> parts; // by part index
    };

    std::vector<Part> parts;
    std::map<std::string, Animation> animations;

    const Animation* FindAnimation(const std::string& name) const;
    int FindPart(const std::string& name) const;

    /// Parses the JSON; null with `error` naming the first fault (file + JSON path).
    static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& j, const std::string& file,
                                                  std::string& error);
};

} // namespace lq

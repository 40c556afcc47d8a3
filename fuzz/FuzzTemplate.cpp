// Template text as a level maker (or a damaged download) might hand it over: read with the loader's
// bounds, built into a scene, then a few frames of play. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/BoundedJson.h"
#include "platform/core/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Templates.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lq::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lq;
    nlohmann::json j;
    std::string why;
    JsonLimits limits;
    limits.maxBytes = 1 << 20;
    if (!ParseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size), j, why, limits))
        return 0;
    GameRandom::Seed(1);
    {
        Scene scene;
        if (GameObject* root = Templates::Build(j, "fuzz.json")) {
            for (int i = 0; i < 3; ++i)
                scene.Step(1.0f / 60.0f);
            Scene::DestroyImmediate(root);
        }
    } // the scene's tweens and routines end with it
    return 0;
}

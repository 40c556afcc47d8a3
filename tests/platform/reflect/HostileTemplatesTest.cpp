// Every template input that ever crashed the loader or the physics (tests/fuzz-corpus/template/) is
// read, built and run for a few frames here too, in the ordinary and the sanitiser builds.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Templates.h"

namespace lq {
namespace {

TEST(HostileTemplates, EveryKnownCrashIsRefusedOrRunsHarmlessly) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(LQ_TEST_DIR) / "fuzz-corpus" / "template";
    int files = 0;
    for (auto& entry : fs::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::vector<std::string> lines;
        int sink = Log::AddSink([&](Log::Level level, std::string_view line) {
            if (level == Log::Level::Error) lines.emplace_back(line);
        });
        nlohmann::json j;
        std::string why;
        bool parsed = ReadBoundedJsonFile(entry.path().string(), j, why);
        GameObject* root = nullptr;
        {
            Scene scene;
            if (parsed) root = Templates::Build(j, entry.path().filename().string());
            if (root) {
                for (int i = 0; i < 3; ++i)
                    scene.Step(1.0f / 60.0f);
                Scene::DestroyImmediate(root);
            }
        }
        Log::RemoveSink(sink);
        // A refused file always says why.
        if (!parsed) {
            EXPECT_FALSE(why.empty());
        }
        if (parsed && !root) {
            EXPECT_FALSE(lines.empty());
        }
    }
    EXPECT_GT(files, 5);
}

} // namespace
} // namespace lq

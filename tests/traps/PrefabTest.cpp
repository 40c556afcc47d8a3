/*
 * Loads trap templates from the resource folder into a stepped scene and checks that they work as
 * authored. Load turns template faults into test failures, while a log sink gathers error lines
 * for the test that runs every prefab together. The other tests load prefabs by name, find
 * children by path and look at them at set times.
 */
#include <filesystem>
#include <mutex>

#include "TrapTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Templates.h"
#include "platform/render/SpriteRenderer.h"
#include "traps/LampOnOff.h"
#include "traps/MoveTrap.h"

namespace lqtest {
namespace {

class TrapPrefabTest : public TrapScene {
  protected:
    void SetUp() override {
        TrapScene::SetUp();
        sink = Log::AddSink([this](Log::Level level, std::string_view line) {
            // Guards the list in case a line is logged from another thread; the test takes the
            // same lock before reading it.
            std::lock_guard<std::mutex> lock(mu);
            if (level == Log::Level::Error) errors.emplace_back(line);
        });
    }
    // The sink's callback holds this, so it has to go before the fixture does.
    void TearDown() override { Log::RemoveSink(sink); }

    // Faults are reported without ending the test, so all of them are listed. The result can be
    // null, and callers assert on it before use.
    GameObject* Load(const std::string& name) {
        std::vector<std::string> faults;
        GameObject* root = Templates::Instantiate("prefabs/traps/" + name, nullptr, &faults);
        for (auto& f : faults)
            ADD_FAILURE() << f;
        return root;
    }
    // Looks at direct children only and counts inactive ones too.
    int CountNamed(GameObject* under, const std::string& name) {
        int n = 0;
        for (Transform* c : under->transform()->children())
            n += c->gameObject()->name == name;
        return n;
    }

    int sink = 0;
    std::mutex mu;
    std::vector<std::string> errors;
};

TEST_F(TrapPrefabTest, EveryTrapPrefabLoadsAndRunsWithoutErrors) {
    namespace fs = std::filesystem;
    int count = 0;
    for (auto& entry : fs::directory_iterator(Resources::Root() + "/prefabs/traps")) {
        if (entry.path().extension() != ".json") continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        GameObject* root = Load(name);
        ASSERT_NE(root, nullptr);
        ++count;
    }
    // A lower bound lets prefabs be added without an edit here, while an empty folder still fails.
    EXPECT_GE(count, 16);
    // All the prefabs loaded above share this one scene, so an error may also come from how they
    // affect each other.
    RunUntil(12);
    std::lock_guard<std::mutex> lock(mu);
    for (auto& e : errors)
        ADD_FAILURE() << e;
}

TEST_F(TrapPrefabTest, SwingingLoadsWrapAroundTheirPost) {
    for (const char* name : {"SwingingBucket", "SwingingCrate"}) {
        SCOPED_TRACE(name);
        GameObject* root = Load(name);
        ASSERT_NE(root, nullptr);
        GameObject* rope = root->transform()->Find("Rope")->gameObject();
        // The hook at the post goes away again on the back swing, so the highest count is kept.
        // Two means the fixed end plus one at the post.
        int most = 0;
        for (int i = 0; i < 60 * 4; ++i) {
            scene.Step(1.0f / 60.0f);
            most = std::max(most, CountNamed(rope, "RopeElem"));
        }
        EXPECT_EQ(most, 2) << "the post catches the rope on the swing";
        Scene::Destroy(root);
        // One frame lets the removal go through before the next prefab is loaded into the same
        // scene.
        scene.Frames(1);
    }
}

TEST_F(TrapPrefabTest, MouseTrapsShowingTheSprungPictureAreHidden) {
    GameObject* root = Load("MouseTraps");
    ASSERT_NE(root, nullptr);
    scene.Frames(1);
    EXPECT_TRUE(root->transform()->Find("Trap1")->gameObject()->activeSelf());
    EXPECT_FALSE(root->transform()->Find("Trap2")->gameObject()->activeSelf());
    EXPECT_TRUE(root->transform()->Find("Trap3")->gameObject()->activeSelf());
}

TEST_F(TrapPrefabTest, GuardWalksBetweenItsMarkersWithTheLight) {
    GameObject* root = Load("MovingGuard");
    ASSERT_NE(root, nullptr);
    auto* trap = root->GetComponent<MoveTrap>();
    GameObject* light = root->transform()->Find("TrafficLight")->gameObject();
    RunUntil(1.6);
    EXPECT_TRUE(light->activeSelf());
    EXPECT_EQ(trap->trapMove->name, "Guard");
    // 4 units at 1.2 units/s.
    RunUntil(1.6 + 4 / 1.2 + 0.1);
    // 4 / 1.2 is 3.33 s, so this is about 5.03 s. The light was already on at 1.6 s, so the walk
    // had begun by then and is over now.
    EXPECT_FALSE(light->activeSelf());
    EXPECT_EQ(trap->dir, -1);
    EXPECT_LT(root->transform()->Find("Guard/Body")->localScale().x, 0);
}

TEST_F(TrapPrefabTest, GuardLampSwitchesItsConeCollider) {
    GameObject* root = Load("GuardLamp");
    ASSERT_NE(root, nullptr);
    auto* lamp = root->GetComponent<LampOnOff>();
    ASSERT_TRUE(lamp->boxNvp);
    // The two times bracket the switch: the collider must go off between 3.1 and 3.3 s.
    RunUntil(3.1);
    EXPECT_TRUE(lamp->boxNvp->enabled());
    RunUntil(3.3);
    EXPECT_FALSE(lamp->boxNvp->enabled());
}

} // namespace
} // namespace lqtest

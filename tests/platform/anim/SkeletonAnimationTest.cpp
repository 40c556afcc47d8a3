/*
 * Plays the animations of a small hand skeleton in a real scene and checks names, timing,
 * completion callbacks, part poses, sprites and fading. The fixture points the resource root at
 * the test data, loads the skeleton once per test and collects error log lines; Make then builds a
 * component as a template would. Tests change the component, move game time with Advance or Step,
 * and query the parts. Two further tests need no animation at all: one feeds faulty JSON to the
 * loader and checks the place named in the error, the other checks that render components can be
 * found by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"

using namespace lq;

namespace {

class Skeleton : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root is global to the program, so the old one is kept and put back in TearDown;
        // otherwise later tests would look for their files in this folder.
        oldRoot = Resources::Root();
        Resources::SetRoot(std::string(LQ_TEST_DIR) + "/platform/anim/data");
        std::string err;
        data = Resources::Load<SkeletonData>("anims/hand.json", &err);
        ASSERT_TRUE(data) << err;
        // Added after the load, so errors holds only what is logged from here on. The callback
        // captures this fixture and must be removed before the fixture is destroyed.
        sink = Log::AddSink([this](Log::Level l, std::string_view s) {
            if (l == Log::Level::Error) errors.emplace_back(s);
        });
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        Resources::SetRoot(oldRoot);
    }
    // Built the way a template builds it: fields first, then Awake.
    SkeletonAnimation* Make(const std::string& starting, bool loop) {
        auto* go = new GameObject("hand");
        go->SetBuilding(true);
        auto sk = std::make_unique<SkeletonAnimation>();
        sk->skeletonData = data;
        sk->startingAnimation = starting;
        sk->loop = loop;
        // The object takes ownership of the component; the raw pointer is for the test's use and
        // must not be deleted.
        auto* raw = static_cast<SkeletonAnimation*>(go->AttachComponent(std::move(sk), false));
        go->SetBuilding(false);
        scene.ActivateTree(go);
        return raw;
    }
    Scene scene;
    std::shared_ptr<SkeletonData> data;
    std::string oldRoot;
    std::vector<std::string> errors;
    int sink = 0;
};

TEST_F(Skeleton, NamesLoopFlagsAndRestart) {
    auto* sk = Make("wave", true);
    EXPECT_EQ(sk->AnimationName(), "wave");
    EXPECT_TRUE(sk->loop);
    EXPECT_FLOAT_EQ(sk->Duration("click"), 0.5f); // from its last key
    EXPECT_FLOAT_EQ(sk->Duration("release"), 0.4f);

    // SetAnimation also overwrites the public loop field, which Make had set to true.
    EXPECT_TRUE(sk->SetAnimation(0, "click", false));
    EXPECT_EQ(sk->AnimationName(), "click");
    EXPECT_FALSE(sk->loop);
    scene.Advance(0.3f);
    // The tolerance is a little more than one frame at 60 frames per second, as game time moves in
    // steps.
    EXPECT_NEAR(sk->trackTime(), 0.3f, 0.02f);

    // Setting the current animation again by its own name and flag starts it over.
    sk->SetAnimation(0, sk->AnimationName(), sk->loop);
    EXPECT_EQ(sk->AnimationName(), "click");
    EXPECT_FALSE(sk->loop);
    EXPECT_EQ(sk->trackTime(), 0.0f);

    // Other track numbers are accepted and mean track 0.
    EXPECT_TRUE(sk->SetAnimation(1, "release", false));
    EXPECT_EQ(sk->AnimationName(), "release");

    // Unknown names change nothing and say so.
    EXPECT_FALSE(sk->SetAnimation(0, "dance", true));
    EXPECT_EQ(sk->AnimationName(), "release");
    EXPECT_FALSE(sk->loop);
    // Exactly one error also proves that the valid calls above, including the one for track 1,
    // logged nothing.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"dance\""), std::string::npos);
    EXPECT_NE(errors[0].find("anims/hand.json"), std::string::npos);
}

TEST_F(Skeleton, CompletionOnceOrEveryLoop) {
    auto* sk = Make("", false);
    EXPECT_EQ(sk->AnimationName(), "");
    std::vector<std::string> done;
    sk->onComplete = [&](const std::string& n) { done.push_back(n); };

    sk->SetAnimation(0, "release", false);
    // "release" lasts 0.4 s, so 0.35 s is just short of its end and the next advance runs far past
    // it.
    scene.Advance(0.35f);
    EXPECT_TRUE(done.empty());
    scene.Advance(1.0f);
    EXPECT_EQ(done, std::vector<std::string>{"release"}); // once, then it holds its last frame
    EXPECT_FLOAT_EQ(sk->trackTime(), 0.4f);
    Matrix4x4 m;
    ASSERT_TRUE(sk->PartWorldMatrix("palm", m));
    // This entry is 1 when the palm is neither turned nor scaled along x, the pose held at the end
    // of "release".
    EXPECT_NEAR(m.at(0, 0), 1.0f, 1e-4f);

    done.clear();
    sk->SetAnimation(0, "wave", true);
    // "wave" lasts 1 s, so 2.5 s passes its end twice and leaves the track time at about 0.5 s.
    scene.Advance(2.5f);
    EXPECT_EQ(done.size(), 2u);
    EXPECT_NEAR(sk->trackTime(), 0.5f, 0.03f);
    EXPECT_EQ(sk->AnimationName(), "wave");

    // A listener that switches animation stops the loop's remaining completions.
    done.clear();
    sk->onComplete = [&](const std::string& n) {
        done.push_back(n);
        sk->SetAnimation(0, "pose", true);
    };
    // From about 0.5 s, another 0.6 s passes the end of "wave" once. The callback switches to
    // "pose" while that advance is still being handled, and the new animation must survive it.
    scene.Advance(0.6f);
    EXPECT_EQ(done, std::vector<std::string>{"wave"});
    EXPECT_EQ(sk->AnimationName(), "pose");
}

TEST_F(Skeleton, PoseBlendsKeysStepsSpritesFollowsParents) {
    auto* sk = Make("wave", true);
    sk->transform()->SetPosition({1, 1, 0});
    scene.Advance(0.25f);
    Matrix4x4 palm, finger;
    ASSERT_TRUE(sk->PartWorldMatrix("palm", palm));
    ASSERT_TRUE(sk->PartWorldMatrix("finger", finger));
    // The first matrix column is the palm's turned x axis, so atan2 of its y and x parts gives the
    // rotation about z.
    float angle = std::atan2(palm.at(1, 0), palm.at(0, 0)) * Mathf::Rad2Deg;
    // The palm turns 10 degrees over the first 0.5 s, so at 0.25 s it stands at 5 degrees. The
    // expected value uses the actual track time, so frame rounding does not matter.
    EXPECT_NEAR(angle, sk->trackTime() / 0.5f * 10.0f, 0.01f);
    // The finger sits one unit up the turned palm.
    Vector3 tip = finger.MultiplyPoint({0, 0, 0});
    Vector3 expected = palm.MultiplyPoint({0, 1, 0});
    EXPECT_NEAR(tip.x, expected.x, 1e-4f);
    EXPECT_NEAR(tip.y, expected.y, 1e-4f);
    EXPECT_NEAR(sk->PartAlpha("finger"), 1.0f - sk->trackTime(), 0.01f);

    sk->SetAnimation(0, "click", false);
    // Sprite keys switch without blending: the picture at the start of "click" stays until a later
    // key replaces it, which has happened by 0.3 s.
    auto straight = sk->PartSprite("finger");
    scene.Advance(0.3f);
    auto bent = sk->PartSprite("finger");
    ASSERT_TRUE(straight && bent);
    EXPECT_NE(straight, bent);
    EXPECT_EQ(bent->path, "sprites/finger_bent.svg");
    // For an unknown part the call returns false; palm only serves as the output argument here.
    EXPECT_FALSE(sk->PartWorldMatrix("thumb", palm));
}

// One instance holds a picture of its own in a part (the win pose's prize), fitted to a size,
// while the animation still steps the other parts and moves this one.
TEST_F(Skeleton, AnAttachmentReplacesOnePartsPictureAtItsOwnSize) {
    auto* sk = Make("click", false);
    std::string err;
    auto prize = Resources::Load<Sprite>("sprites/palm.svg", &err);
    ASSERT_TRUE(prize) << err;
    sk->attachmentPart = "finger";
    sk->attachment = prize;
    sk->attachmentSize = 2.0f;
    // By 0.3 s "click" has switched the finger to its bent sprite, so the attachment has something
    // to override.
    scene.Advance(0.3f);
    EXPECT_EQ(sk->PartSprite("finger"), prize) << "not the animation's bent finger";
    EXPECT_EQ(sk->PartSprite("palm")->path, "sprites/palm.svg");
    Matrix4x4 palm, finger;
    ASSERT_TRUE(sk->PartWorldMatrix("palm", palm));
    ASSERT_TRUE(sk->PartWorldMatrix("finger", finger));
    const Vector2 size = prize->worldSize();
    // The longer side is fitted to attachmentSize and the proportions are kept. A picture of 1 by
    // 4 units would get the factor 0.5 and become 0.5 by 2.
    const float fit = 2.0f / std::max(size.x, size.y);
    const float palmScale = std::hypot(palm.at(0, 0), palm.at(1, 0));
    // The length of the first column is the scale along x whatever the rotation. The finger
    // inherits the palm's scale, so the fit is multiplied by it.
    EXPECT_NEAR(std::hypot(finger.at(0, 0), finger.at(1, 0)), palmScale * fit, 1e-4f);
    sk->attachmentPart = "thumb"; // no such part: nothing changes
    // No time passes after the field changes, so the sprite query must look at attachmentPart on
    // each call.
    EXPECT_EQ(sk->PartSprite("finger")->path, "sprites/finger_bent.svg");
}

TEST_F(Skeleton, AlphaFadesEveryPart) {
    auto window = Window::CreateHeadless(90, 160);
    auto* camGo = new GameObject("cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0, 0, 0, 1);
    scene.GetOrAddSystem<RenderSystem>()->present = false;
    auto* sk = Make("", true);
    // Each call runs one frame before it reads the pixel, so a new alpha is drawn first and the
    // scene also moves on by 1/60 s.
    auto centre = [&] {
        scene.Step(1.0f / 60);
        return window->Capture()->GetPixel(45, 80); // the red palm
    };
    EXPECT_FLOAT_EQ(sk->alpha(), 1.0f);
    EXPECT_GT(centre().r, 0.95f);
    sk->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(sk->alpha(), 0.5f);
    // Half of full red over the opaque black background gives about 0.5.
    EXPECT_NEAR(centre().r, 0.5f, 0.03f);
    EXPECT_NEAR(sk->PartAlpha("palm"), 0.5f, 1e-5f);
    sk->SetAlpha(0.0f);
    EXPECT_FALSE(sk->drawVisible());
    EXPECT_LT(centre().r, 0.02f);
    // Transparent skeletons keep playing (endings fade them in mid-animation).
    sk->SetAnimation(0, "wave", true);
    scene.Advance(0.2f);
    EXPECT_GT(sk->trackTime(), 0.15f);
}

TEST_F(Skeleton, BadDataNamesFileAndPlace) {
    // Every text is valid JSON, so parse succeeds and the fault must be found by FromJson, which
    // returns null and puts the file and the path of the faulty value into err. In the parent case
    // "b" does exist but is listed after "a": a part's parent must come before it. The value -1e39
    // fits a double but not a float, whose limit is about 3.4e38.
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"animations": {}})", "/parts"},
        {R"({"parts": [{"name": "a"}, {"name": "a"}]})", "/parts/1: part \"a\" appears twice"},
        {R"({"parts": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "/parts/0/parent"},
        {R"({"parts": [{"name": "a", "sprite": "sprites/none.svg"}]})", "/parts/0/sprite"},
        {R"({"parts": [{"name": "a", "colour": 1}]})", "/parts/0/colour: unknown"},
        {R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"b": {}}}}})",
         "/animations/x/parts/b: no part"},
        {R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"a": {"rotation": [[0, 1, 2]]}}}}})",
         "/animations/x/parts/a/rotation/0"},
        {R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"a": {"spin": []}}}}})",
         "unknown channel"},
        // Numbers a float cannot hold.
        {R"({"parts": [{"name": "a", "position": [1e300, 0]}]})", "/parts/0/position: number out of range"},
        {R"({"parts": [{"name": "a", "rotation": -1e39}]})", "/parts/0/rotation: number out of range"},
        {R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"a": {"scale": [[0, 1, 1e300]]}}}}})",
         "/animations/x/parts/a/scale/0: number out of range"},
        {R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"a": {"sprite": [[1e300, null]]}}}}})",
         "/animations/x/parts/a/sprite/0/0: number out of range"},
        {R"({"parts": [{"name": "a"}], "animations": {"x": {"duration": 1e300}}})",
         "/animations/x/duration: number out of range"},
    };
    for (auto& c : cases) {
        std::string err;
        auto d = SkeletonData::FromJson(nlohmann::json::parse(c.json), "anims/bad.json", err);
        EXPECT_FALSE(d) << c.json;
        EXPECT_NE(err.find("anims/bad.json: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

// Templates configure these components by name.
TEST(RenderReflection, ComponentsAreRegistered) {
    // A template needs the type, a create function and each field under exactly these names, so
    // renaming one of them breaks templates without a compile error.
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    } cases[] = {
        {"SkeletonAnimation", {"skeletonData", "AnimationName", "loop", "skeletonColor", "sortingOrder"}},
        {"SpriteRenderer",
         {"sprite", "color", "flipX", "flipY", "size", "sortingLayerName", "sortingOrder", "material"}},
        {"PolylineRenderer", {"points", "startWidth", "endWidth", "color", "useWorldSpace", "sortingOrder"}},
        {"MeshRenderer", {"material", "color", "tileLength", "sortingLayerName"}},
        {"Camera", {"orthographicSize", "backgroundColor", "depth", "cullingMask", "clearFlags"}},
    };
    for (auto& c : cases) {
        TypeInfo* t = TypeRegistry::Find(c.type);
        ASSERT_TRUE(t) << c.type;
        EXPECT_TRUE(t->create) << c.type;
        for (auto* f : c.fields)
            EXPECT_TRUE(t->FindField(f)) << c.type << "." << f;
    }
}

} // namespace

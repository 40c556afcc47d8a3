// Rounding and the aspect rule of the game controller; the screen-shape and button helpers.
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "game/BaseButton.h"
#include "game/GameController.h"
#include "game/ScaleLevelPlay.h"
#include "game/ScaleScreen.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/CanvasScaler.h"

namespace lq {
namespace {

// The ties are fractions that a float holds exactly, so they are true halves: 0.625 at two digits
// is 62.5 and goes to 62, while 0.375 is 37.5 and goes to 38. 0.5625 gives 56.25, which is no tie
// and simply rounds down.
TEST(Round, TiesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        int digits;
        float want;
    } const cases[] = {
        {0.625f, 2, 0.62f}, {-0.625f, 2, -0.62f}, {0.375f, 2, 0.38f}, {0.5625f, 2, 0.56f},
        {0.5f, 2, 0.5f},    {0.75f, 2, 0.75f},    {2.5f, 0, 2.0f},    {3.5f, 0, 4.0f},
        {-2.5f, 0, -2.0f},  {0.554f, 2, 0.55f},   {0.566f, 2, 0.57f}, {1.0f / 3.0f, 3, 0.333f},
    };
    // The comparison is exact, so the result must be the same float as the literal and not merely
    // close to it.
    for (auto c : cases)
        EXPECT_EQ(GameController::Round(c.value, c.digits), c.want) << c.value << " @" << c.digits;
}

class Shapes : public ::testing::Test {
  protected:
    // The store is opened in memory before and after each test, so preferences set by one test do
    // not reach the next.
    void SetUp() override { KeyValueStore::Default().OpenMemory(); }
    void TearDown() override {
        // The screen size is static and would otherwise stay at the last case's shape for later
        // tests.
        Screen::SetSize(540, 960);
        KeyValueStore::Default().OpenMemory();
    }
};

// The rule depends on width divided by height. At 0.5625 the scalers keep their setting, narrower
// screens get 0 and wider ones 1. The cases at 0.55 and 0.57 lie close on either side, and 540x960
// shows that the size itself does not count.
TEST_F(Shapes, AspectRuleSetsBothScalersMatchFactors) {
    struct Case {
        int w, h;
        float want; // -1: as configured
    } const cases[] = {
        {1080, 1920, -1}, {540, 960, -1}, {1080, 2160, 0}, {1536, 2048, 1}, {550, 1000, 0}, {570, 1000, 1},
    };
    for (auto c : cases) {
        Screen::SetSize(c.w, c.h);
        Scene scene;
        auto* cam = (new GameObject("Main Camera"))->AddComponent<Camera>();
        cam->gameObject()->tag = "MainCamera";
        auto* ui = (new GameObject("UI"))->AddComponent<CanvasScaler>();
        auto* cap = (new GameObject("Capture"))->AddComponent<CanvasScaler>();
        // Starting from 0.5, a value that the rule never sets in these cases, makes both a change
        // and its absence visible.
        ui->matchWidthOrHeight = 0.5f;
        cap->matchWidthOrHeight = 0.5f;
        auto* go = new GameObject("GameController");
        // The object stays inactive until both scalers are assigned, so the controller does not
        // start with empty fields.
        go->SetActive(false);
        auto* gc = go->AddComponent<GameController>();
        gc->canvasScaler = ui;
        gc->captureCanvasScaler = cap;
        go->SetActive(true);
        scene.Step(1 / 60.f);
        const float want = c.want < 0 ? 0.5f : c.want;
        EXPECT_EQ(ui->matchWidthOrHeight, want) << c.w << "x" << c.h;
        EXPECT_EQ(cap->matchWidthOrHeight, want) << c.w << "x" << c.h;
    }
}

// Scales are measured against 1080x1920, a ratio of 0.5625. 1080x2160 is 0.5, so both objects
// shrink by 8/9. 1536x2048 is 0.75, so the screen object grows by 4/3 while the level object keeps
// its size.
TEST_F(Shapes, ScreenRatioScalesObjectsAndResetsZ) {
    struct Case {
        int w, h;
        float screen, level; // resulting x scale from 2
    } const cases[] = {
        {1080, 1920, 2, 2},
        {1080, 2160, 2 * 8.0f / 9.0f, 2 * 8.0f / 9.0f},
        {1536, 2048, 2 * 4.0f / 3.0f, 2},
    };
    for (auto c : cases) {
        Screen::SetSize(c.w, c.h);
        Scene scene;
        auto make = [](const char* name) {
            auto* go = new GameObject(name);
            go->SetActive(false);
            // The three axes differ on purpose: y must remain 1.5 times x after scaling, and a z
            // of 5 makes the reset to 1 visible.
            go->transform()->SetLocalScale({2, 3, 5});
            return go;
        };
        GameObject* a = make("screen");
        a->AddComponent<ScaleScreen>();
        a->SetActive(true);
        GameObject* b = make("level");
        b->AddComponent<ScaleLevelPlay>();
        b->SetActive(true);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // No frame is stepped first, so the scale must already be applied when the object is
        // activated.
        EXPECT_FLOAT_EQ(a->transform()->localScale().x, c.screen);
        EXPECT_FLOAT_EQ(a->transform()->localScale().y, c.screen * 1.5f);
        EXPECT_EQ(a->transform()->localScale().z, 1.0f);
        EXPECT_FLOAT_EQ(b->transform()->localScale().x, c.level);
        EXPECT_FLOAT_EQ(b->transform()->localScale().y, c.level * 1.5f);
    }
}

// Counts the press animation's completed actions (a registered method, as the scene wires it).
struct PressCounter : Component {
    int n = 0;
    void Count() { ++n; }
};
// The button's callback names its method as text, so "Count" has to be registered here under
// exactly that name for the call to be found.
LQ_REFLECT(PressCounter) {
    Reflect<PressCounter>("TestPressCounter").method("Count", &PressCounter::Count);
}

class PressAnimation : public Shapes {
  protected:
    void SetUp() override {
        Shapes::SetUp();
        AudioLog::Clear();
        auto* smGo = new GameObject("SoundManager");
        // Activated only once its source and clip are set, for the same reason as the controller
        // above.
        smGo->SetActive(false);
        auto* sm = smGo->AddComponent<SoundManager>();
        auto* fx = new GameObject("Effects");
        fx->transform()->SetParent(smGo->transform());
        sm->audioSource = fx->AddComponent<AudioSource>();
        sm->mainButton = AudioClip::CreateSilent("button", 0.2f);
        smGo->SetActive(true);
        auto* go = new GameObject("Button");
        button = go->AddComponent<BaseButton>();
        counter = go->AddComponent<PressCounter>();
        // The counter sits on the button's own object, and the callback reaches it through that
        // object and the method name.
        button->completedAnimCallback.calls.push_back({go, "Count", nullptr});
        scene.Step(1 / 60.f);
    }
    // Constructed with the fixture, before SetUp runs, so the scene already exists when the
    // objects are created.
    Scene scene;
    BaseButton* button = nullptr;
    PressCounter* counter = nullptr;
};

// The first check, at 0.05 seconds, falls in the middle of the animation, where the scale peaks
// near 1.1. The second, at 0.15, is safely past its end, when the scale is back at 1 and the
// action has run.
TEST_F(PressAnimation, ActsOnceATenthOfASecondAfterThePress) {
    button->ButtonClick();
    EXPECT_EQ(AudioLog::Count("button"), 1);
    EXPECT_TRUE(button->isAnimRun);
    scene.Advance(0.05f);
    // Were this press accepted, the counter or the sound count would reach 2 below.
    button->ButtonClick(); // ignored while the animation runs
    EXPECT_NEAR(button->transform()->localScale().x, 1.1f, 0.02f);
    EXPECT_EQ(counter->n, 0);
    scene.Advance(0.1f);
    EXPECT_EQ(counter->n, 1);
    EXPECT_FALSE(button->isAnimRun);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1.0f);
    EXPECT_EQ(AudioLog::Count("button"), 1);
}

TEST_F(PressAnimation, SilentButtonStillAnimatesAndActs) {
    button->isSound = false;
    // The value is a percentage of normal size, so 120 gives a peak near 1.2. The tolerance allows
    // for the frame not landing exactly on the peak.
    button->percentScale = 120;
    button->ButtonClick();
    scene.Advance(0.05f);
    EXPECT_NEAR(button->transform()->localScale().x, 1.2f, 0.03f);
    scene.Advance(0.1f);
    EXPECT_EQ(counter->n, 1);
    EXPECT_EQ(AudioLog::Count("button"), 0);
}

} // namespace
} // namespace lq

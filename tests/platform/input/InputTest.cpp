/*
 * Drives the static Input state in two ways, through ScriptedInput calls and through hand-built
 * SDL events given to SdlInputSource, and reads back what a frame's game code would see. Down and
 * up edges last until the frame ends, so a test either calls Input::NewFrame itself or lets
 * Engine::Tick move on. The state is shared by the whole process, so the fixture resets it before
 * and after a test. Headless windows of a known size make the expected viewport coordinates exact.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputSource.h"
#include "platform/render/Window.h"

using namespace lq;

namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// What a frame's game code sees: "D" down, "H" held, "U" up, "-" nothing.
std::string Seen() {
    // The letters are added in a fixed order, so one string compare covers all three states: a
    // fresh press reads "DH", and a press let go in the same frame reads "DU".
    std::string s;
    if (Input::GetMouseButtonDown(0)) s += "D";
    if (Input::GetMouseButton(0)) s += "H";
    if (Input::GetMouseButtonUp(0)) s += "U";
    return s.empty() ? "-" : s;
}

// Keeps one entry per Update, the Seen() letters followed by the touch count, so the first frame
// of a press reads "DH1".
struct PointerProbe : Component {
    std::vector<std::string> frames;
    void Update() override { frames.push_back(Seen() + std::to_string(Input::touchCount())); }
};

} // namespace

TEST_F(InputTest, DownAndUpLastOneFrameHeldLastsThePress) {
    ScriptedInput::Press(10, 20);
    EXPECT_EQ(Seen(), "DH");
    EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0}));
    Input::NewFrame();
    EXPECT_EQ(Seen(), "H");
    ScriptedInput::Press(30, 40); // already held: no second down
    EXPECT_EQ(Seen(), "H");
    ScriptedInput::Release();
    EXPECT_EQ(Seen(), "U");
    Input::NewFrame();
    EXPECT_EQ(Seen(), "-");
    ScriptedInput::Press(1, 1);
    ScriptedInput::Release(); // a tap inside one frame still shows both edges
    EXPECT_EQ(Seen(), "DU");
    EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "only the primary button exists";
}

// An overlay that takes a press drops it whatever phase it is in: nothing of it reaches the frame,
// a still-held button reports no release afterwards, and the next press is seen as usual.
TEST_F(InputTest, ADroppedPressLeavesNoTraceAndTheNextPressIsSeen) {
    struct Case {
        const char* name;
        int framesHeld; // frames the press lasted before the drop
        bool releasedBeforeDrop;
    };
    for (Case c : {Case{"in its down frame", 0, false}, Case{"while held", 2, false},
                   Case{"in its up frame", 1, true}, Case{"a tap inside one frame", 0, true}}) {
        SCOPED_TRACE(c.name);
        // The cases share the static state, so what one leaves behind must not reach the next.
        Input::Reset();
        ScriptedInput::Press(10, 20);
        for (int i = 0; i < c.framesHeld; ++i)
            Input::NewFrame();
        if (c.releasedBeforeDrop) ScriptedInput::Release();
        // A key and a wheel step are put in as well, because the drop has to clear these along
        // with the button; of what was fed in, just the pointer position stays.
        Input::SetKey(KeyCode::Escape, true);
        Input::AddScroll({0, 1});
        Input::DropPress();
        EXPECT_EQ(Seen(), "-");
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape) || Input::GetKey(KeyCode::Escape));
        EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 0}));
        EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0})) << "the pointer stays where it is";
        Input::NewFrame();
        // In the two cases that let go before the drop this is a second release with nothing held,
        // and it has to be just as silent.
        ScriptedInput::Release();
        EXPECT_EQ(Seen(), "-") << "the dropped press has no release";
        Input::NewFrame();
        ScriptedInput::Press(30, 40);
        EXPECT_EQ(Seen(), "DH");
    }
}

TEST_F(InputTest, ScriptedPressesReachComponentsFrameByFrame) {
    Scene scene;
    Engine engine(&scene);
    auto* probe = (new GameObject("probe"))->AddComponent<PointerProbe>();
    // No feedInput is set, so whatever a test presses or releases between two calls is what the
    // next frame's Update sees.
    auto frame = [&] { engine.Tick(1.0f / 60); };
    frame();
    ScriptedInput::Press(5, 5);
    frame();
    // Moving while held makes no new edge and no second touch, so this frame logs "H1".
    ScriptedInput::MoveTo(6, 6);
    frame();
    ScriptedInput::Release();
    frame();
    frame();
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"-0", "DH1", "H1", "U0", "-0"}))
        << "a held mouse counts as one touch, so a desktop drag works like a finger";
}

TEST_F(InputTest, SdlEventsMapIntoTheLetterboxedViewport) {
    // 1000 × 960 output: the 9:16 game viewport is 540 × 960 with 230 px bars left and right.
    auto window = Window::CreateHeadless(1000, 960);
    ASSERT_TRUE(window);
    SdlInputSource source(*window);
    auto mouse = [&](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
        // SDL_Event is a union, so a motion event has its position written through e.motion, the
        // member that its type selects.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        }
        source.HandleEvent(e);
    };
    // The bar is taken off x and y is turned over: 330 - 230 = 100, and 960 - 760 = 200.
    mouse(SDL_MOUSEBUTTONDOWN, 330, 760);
    EXPECT_EQ(Seen(), "DH");
    EXPECT_EQ(Input::mousePosition(), (Vector3{100, 200, 0})) << "origin bottom-left of the viewport";
    // The viewport's top left corner: 230 - 230 = 0 and 960 - 0 = 960. SDL counts y from the top,
    // Input from the bottom.
    mouse(SDL_MOUSEMOTION, 230, 0);
    EXPECT_EQ(Input::mousePosition(), (Vector3{0, 960, 0}));
    mouse(SDL_MOUSEBUTTONUP, 230, 0, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "other buttons are not the pointer";
    mouse(SDL_MOUSEBUTTONUP, 230, 0, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "mouse events made up from touches are ignored";

    // Ends the frame of the press first; otherwise its down edge would still be set and Seen()
    // would read "DU" instead of "U".
    Input::NewFrame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    source.HandleEvent(focus);
    EXPECT_EQ(Seen(), "U") << "switching away lets go of a held drag";
}

TEST_F(InputTest, FirstFingerIsThePointerAndFingersAreCounted) {
    auto window = Window::CreateHeadless(1000, 960);
    ASSERT_TRUE(window);
    SdlInputSource source(*window);
    // SDL gives finger positions as fractions of the window, from 0 to 1 with y downwards, so the
    // expected values below first scale by 1000 × 960.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        source.HandleEvent(e);
    };
    // 0.5 × 1000 - 230 = 270 across, and 960 - 0.5 × 960 = 480 up.
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    EXPECT_EQ(Seen(), "DH");
    EXPECT_EQ(Input::mousePosition(), (Vector3{270, 480, 0}));
    EXPECT_EQ(Input::touchCount(), 1);
    Input::NewFrame();
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f); // a second finger neither presses nor moves the pointer
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    EXPECT_EQ(Seen(), "H");
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::mousePosition(), (Vector3{270, 480, 0}));
    // The first finger still steers with a second one down: 0.25 × 1000 - 230 = 20, and 960 - 0.25
    // × 960 = 720.
    finger(SDL_FINGERMOTION, 7, 0.25f, 0.25f);
    EXPECT_EQ(Input::mousePosition(), (Vector3{20, 720, 0}));
    // The pointer does not pass on to finger 8: lifting finger 7 gives the up edge although one
    // finger is still counted.
    finger(SDL_FINGERUP, 7, 0.25f, 0.25f);
    EXPECT_EQ(Seen(), "U");
    EXPECT_EQ(Input::touchCount(), 1);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    EXPECT_EQ(Input::touchCount(), 0);
    Input::NewFrame();
    finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    EXPECT_EQ(Seen(), "-") << "touches made up from the mouse are ignored";
}

namespace {

TEST_F(InputTest, KeysAndTheWheelLastOneFrameAndReleaseAllLetsGo) {
    auto window = Window::CreateHeadless(540, 960);
    ASSERT_TRUE(window);
    SdlInputSource source(*window);
    auto key = [&](Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        source.HandleEvent(e);
    };
    key(SDL_KEYDOWN, SDLK_AC_BACK);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "a phone's Back key is Escape";
    Input::NewFrame();
    // The NewFrame above cleared the down edge, so a repeat taken for a fresh press would show up
    // here.
    key(SDL_KEYDOWN, SDLK_AC_BACK, true);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "held keys do not repeat presses";
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    key(SDL_KEYUP, SDLK_AC_BACK);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    // The flipped direction turns the sign, so y = 2 has to arrive as -2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // "natural" scrolling reports the other way
    source.HandleEvent(wheel);
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, -2}));
    Input::NewFrame();
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 0}));

    key(SDL_KEYDOWN, SDLK_LALT);
    ScriptedInput::Press(10, 10);
    // Leaves the key and the button held with no edges, so the "U" below can come from ReleaseAll
    // alone.
    Input::NewFrame();
    Input::ReleaseAll();
    EXPECT_EQ(Seen(), "U");
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftAlt));

    // None is the answer both for a key that SDL can name but that has no KeyCode here, "Space",
    // and for a name that belongs to no key.
    struct Case {
        const char* name;
        KeyCode key;
    } const names[] = {{"Escape", KeyCode::Escape}, {"AC Back", KeyCode::Escape},   {"F11", KeyCode::F11},
                       {"Return", KeyCode::Return}, {"Left Alt", KeyCode::LeftAlt}, {"Space", KeyCode::None},
                       {"NoSuchKey", KeyCode::None}};
    for (auto& c : names)
        EXPECT_EQ(SdlInputSource::KeyFromName(c.name), c.key) << c.name;
}

} // namespace

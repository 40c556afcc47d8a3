/*
 * Holds the current frame's pointer, keys and wheel in one static state: the feeding calls write
 * it and the query calls read it. Held values last until a release, while the went-down and
 * went-up flags and the wheel last until NewFrame.
 */
#include "platform/input/Input.h"

namespace lq {
namespace {
struct State {
    bool held = false;
    bool down = false; // went down this frame
    bool up = false;   // went up this frame
    Vector2 pos{};
    int touches = 0;
    bool touchFed = false; // a touch source reports counts; a mouse counts as one finger while held
    bool keyHeld[kKeyCodeCount] = {};
    bool keyDown[kKeyCodeCount] = {};
    Vector2 scroll{};
};
// Maps any value outside the table to slot 0, KeyCode::None, so callers test for 0 and never index
// past the arrays.
int Index(KeyCode k) {
    int i = int(k);
    return i > 0 && i < kKeyCodeCount ? i : 0;
}
State& TheState() {
    static State s;
    return s;
}
} // namespace

bool Input::GetMouseButtonDown(int b) {
    return b == 0 && TheState().down;
}
bool Input::GetMouseButton(int b) {
    return b == 0 && TheState().held;
}
bool Input::GetMouseButtonUp(int b) {
    return b == 0 && TheState().up;
}
Vector3 Input::mousePosition() {
    return {TheState().pos.x, TheState().pos.y, 0};
}
int Input::touchCount() {
    auto& s = TheState();
    return s.touchFed ? s.touches : (s.held ? 1 : 0);
}

bool Input::GetKeyDown(KeyCode key) {
    return Index(key) && TheState().keyDown[Index(key)];
}
bool Input::GetKey(KeyCode key) {
    return Index(key) && TheState().keyHeld[Index(key)];
}
Vector2 Input::mouseScrollDelta() {
    return TheState().scroll;
}

void Input::NewFrame() {
    auto& s = TheState();
    s.down = false;
    s.up = false;
    for (bool& d : s.keyDown)
        d = false;
    s.scroll = {};
}

void Input::SetKey(KeyCode key, bool down) {
    auto& s = TheState();
    int i = Index(key);
    // A second down for a held key changes nothing, so keyDown is raised once per press.
    if (!i || s.keyHeld[i] == down) return;
    s.keyHeld[i] = down;
    if (down) s.keyDown[i] = true;
}

void Input::AddScroll(Vector2 notches) {
    TheState().scroll += notches;
}

void Input::ReleaseAll() {
    auto& s = TheState();
    // Goes through SetButton so that the up flag is raised, and only if the button was held.
    SetButton(false);
    if (s.touchFed) s.touches = 0;
    for (bool& h : s.keyHeld)
        h = false;
}

void Input::DropPress() {
    // Starting from a fresh state leaves held false, so the real release that follows finds
    // nothing to change in SetButton and raises no up flag.
    auto& s = TheState();
    State dropped;
    dropped.pos = s.pos;
    dropped.touchFed = s.touchFed;
    s = dropped;
}

void Input::SetButton(bool down) {
    auto& s = TheState();
    if (down == s.held) return;
    s.held = down;
    // A press and a release in the same frame both count (a very quick tap).
    if (down)
        s.down = true;
    else
        s.up = true;
}

void Input::SetPosition(Vector2 p) {
    TheState().pos = p;
}

void Input::SetTouchCount(int n) {
    auto& s = TheState();
    s.touchFed = true;
    s.touches = n;
}

void Input::Reset() {
    TheState() = State{};
}

} // namespace lq

#pragma once
#include "platform/core/Math.h"

namespace lq {

/// The keys the desktop game reacts to. A phone's Back key arrives as Escape, as game engines
/// report it.
enum class KeyCode { None, Escape, Return, F11, LeftAlt, RightAlt };
constexpr int kKeyCodeCount = 6;

/// The pointer as a game engine reports it: the primary button (mouse button 0, or the first touch)
/// went down / is held / went up this frame, its position in game screen pixels (origin bottom-left,
/// y up) and the number of fingers on the screen. Fed once per frame by an input source (real SDL
/// events or a script) before the scene's frame; whatever the UI does with the same press, the game
/// still sees it here. Main thread only.
class Input {
  public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static int touchCount();
    /// The key went down this frame / is held.
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    /// The mouse wheel's movement this frame in notches (y > 0: pushed away from the user).
    static Vector2 mouseScrollDelta();

    /// Starts a frame: clears the went-down / went-up flags (call before feeding the frame's events).
    static void NewFrame();
    /// Feeding, used by the input sources.
    static void SetButton(bool down);
    static void SetPosition(Vector2 screenPixels);
    static void SetTouchCount(int n);
    static void SetKey(KeyCode key, bool down);
    static void AddScroll(Vector2 notches);
    /// Lets go of the pointer and every key (the window went to the background); the game sees the
    /// releases in its next frame.
    static void ReleaseAll();
    /// Drops this frame's pointer press, keys and wheel as if they never happened (an overlay or a
    /// question took them): nothing reads as down, held or up now, and a button still held reports
    /// no release later. The pointer position stays. Call before the UI and the game read Input.
    static void DropPress();
    /// Back to nothing pressed (a new scene, a restart).
    static void Reset();
};

/// Scripted pointer for tests and the headless driver: call between frames.
class ScriptedInput {
  public:
    /// The pointer goes down at (x, y) game screen pixels (origin bottom-left) in the next frame.
    static void Press(Vector2 p) {
        Input::SetPosition(p);
        Input::SetButton(true);
    }
    static void Press(float x, float y) { Press({x, y}); }
    static void MoveTo(Vector2 p) { Input::SetPosition(p); }
    static void MoveTo(float x, float y) { MoveTo({x, y}); }
    static void Release() { Input::SetButton(false); }
};

} // namespace lq

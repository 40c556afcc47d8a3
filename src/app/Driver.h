#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace lq {

class GameHost;

/// The headless driver: reads one command a line from a script and plays the game frame by frame at
/// a fixed 1/60 s step. See Options::Help for the commands. Exit status: 0 when the script ran
/// through, 1 when an `expect` failed, 2 on a script error (the message names the line).
class Driver {
  public:
    /// Feeds its pointer into the host's frame for its lifetime.
    explicit Driver(GameHost& host, std::ostream& out);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    int RunFile(const std::string& path);
    int RunText(const std::string& text, const std::string& name = "script");

    /// The game's state as the `state` command prints it.
    nlohmann::json State() const;
    /// Advances n frames of 1/60 s, feeding the held pointer.
    void StepFrames(int n);

    // The pointer, in game screen pixels (origin bottom-left). Down and up each take one frame.
    void PointerDown(float px, float py);
    void PointerMove(float px, float py);
    void PointerUp();
    /// Moves the held pointer linearly to (px, py) over `seconds`, one frame at a time.
    void MovePointer(float px, float py, float seconds);
    Vector2 pointer() const { return {px_, py_}; }
    /// Called after every frame; returning false stops calling it (hint recording watches the level).
    std::function<bool()> onFrame;
    bool pointerDown() const { return down_; }

  private:
    bool RunLine(const std::string& line, std::string& error);
    bool TapMethod(const std::string& method, int n, std::string& error);
    bool ClickPath(const std::string& path, std::string& error);
    void TapAt(float px, float py);
    void TrackBlocked();

    GameHost& host_;
    std::ostream& out_;
    bool down_ = false;
    float px_ = 0, py_ = 0;
    double blockedAt_ = -1;
    int failures_ = 0;
};

} // namespace lq

#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lq {

class Driver;
class LevelContent;

/// Plays the current level along its hint path: presses on the hand, drags it through the hint
/// points from the character's end to the target, and releases over the target. Returns once the
/// pointer is released; the retraction and the result are the game's.
class SolverBot {
  public:
    explicit SolverBot(Driver& driver) : driver_(driver) {}
    bool Solve(std::string& error);
    /// A straight drag from the hand to the target (the checker proves it does not win from level 3 on).
    bool StraightDrag(std::string& error);

    /// The hint path of a level in world space, ordered from the hand's end to the target.
    static std::vector<Vector2> PathOf(LevelContent* level);

    /// The finger's route through a path: each bend is pushed out of the turn it makes, so the hand
    /// (which has a size) clears the corner the arm wraps.
    static std::vector<Vector2> FingerRoute(Vector2 start, const std::vector<Vector2>& path);

    /// World units per second the bot drags at.
    float speed = 5.0f;
    /// How far bends are pushed out, in world units.
    static constexpr float kBendClearance = 0.55f;

  private:
    bool Drag(const std::vector<Vector2>& path, std::string& error);
    Driver& driver_;
};

} // namespace lq

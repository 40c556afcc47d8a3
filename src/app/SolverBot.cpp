/*
 * Plays a level by driving the pointer as a finger would. Solve takes the hint points from PathOf,
 * while StraightDrag uses the target alone; both pass their points to Drag. Drag bends them
 * through FingerRoute, converts each to screen pixels and moves the pointer in timed steps,
 * letting the hand catch up after each move. A level must be in play with a hand on it, otherwise
 * the caller gets false and a message.
 */
#include "app/SolverBot.h"

#include <cmath>

#include "app/Driver.h"
#include "app/DriverHooks.h"
#include "game/GameController.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/handHint.h"

namespace lq {

// A null level or one without a hint gives an empty path, which Solve reports as an error.
std::vector<Vector2> SolverBot::PathOf(LevelContent* level) {
    std::vector<Vector2> path;
    handHint* hint = level ? level->ObjHint.get() : nullptr;
    if (!hint) return path;
    Transform* t = hint->transform();
    // Hint points run from the target to the character; the bot walks them the other way.
    for (int i = t->childCount() - 1; i >= 0; --i)
        path.push_back(t->GetChild(i)->position().xy());
    return path;
}

// A bend moves away from the bisector of the directions to its two neighbours. From (0,0) through
// (2,0) to (2,2) the bisector points up and left, so the bend becomes about (2.39,-0.39).
// Neighbours are read from the original path, not from points already moved, and the last point
// stays exactly on the target.
std::vector<Vector2> SolverBot::FingerRoute(Vector2 start, const std::vector<Vector2>& path) {
    std::vector<Vector2> out;
    for (size_t i = 0; i < path.size(); ++i) {
        Vector2 p = path[i];
        if (i + 1 < path.size()) {
            Vector2 prev = i == 0 ? start : path[i - 1];
            Vector2 a = prev - p, b = path[i + 1] - p;
            // A neighbour at the same spot has no direction to normalise, so the bend is left
            // where it is.
            if (a.magnitude() > 1e-3f && b.magnitude() > 1e-3f) {
                Vector2 bis = a.normalized() + b.normalized();
                // On a straight stretch the two unit vectors cancel out, leaving no side to push
                // towards.
                if (bis.magnitude() > 1e-3f) p = p - bis.normalized() * kBendClearance;
            }
        }
        out.push_back(p);
    }
    return out;
}

bool SolverBot::Solve(std::string& error) {
    auto* gc = GameController::instance.get();
    LevelContent* level = gc ? gc->currentLevel.get() : nullptr;
    if (!level) {
        error = "solve: no level is being played";
        return false;
    }
    auto path = PathOf(level);
    if (path.empty()) {
        error = "solve: the level has no hint path";
        return false;
    }
    return Drag(path, error);
}

bool SolverBot::StraightDrag(std::string& error) {
    Vector2 target;
    if (!DriverHooks::ObjectWorldPosition("target", target, error)) return false;
    return Drag({target}, error);
}

bool SolverBot::Drag(const std::vector<Vector2>& path, std::string& error) {
    DragHand* hand = DriverHooks::CurrentHand();
    if (!hand) {
        error = "solve: the level has no hand";
        return false;
    }
    Vector2 handScreen;
    if (!DriverHooks::HandScreenPosition(handScreen, error)) return false;
    driver_.PointerDown(handScreen.x, handScreen.y);
    // The hand keeps the offset it had from the finger at the press.
    Vector2 offset = driver_.pointer() - handScreen;
    float pixelsPerUnit = DriverHooks::PixelsPerUnit();
    for (Vector2 p : FingerRoute(hand->transform()->position().xy(), path)) {
        Vector2 screen = DriverHooks::WorldToScreen(p);
        Vector2 from = driver_.pointer();
        Vector2 to = screen + offset;
        float distUnits = Vector2::Distance(from, to) / pixelsPerUnit;
        // Rounded up to whole frames, at least one: 0.9 units at speed 5 is 10.8 frames, so 11.
        float frames = std::max(1.0f, std::ceil(distUnits / (speed / 60.0f)));
        driver_.MovePointer(to.x, to.y, frames / 60.0f);
        // Let the hand catch up with the finger before the next bend.
        for (int i = 0; i < 40; ++i) {
            // The hand is fetched again around each step because a frame can take it away. The
            // wait is capped at 40 frames, so a hand held back from its point cannot stall the
            // bot.
            if (!DriverHooks::CurrentHand()) break;
            Vector2 h = DriverHooks::CurrentHand()->transform()->position().xy();
            if (Vector2::Distance(h, p) < 0.1f) break;
            driver_.StepFrames(1);
        }
        if (!DriverHooks::CurrentHand() || DriverHooks::LevelBlocked()) break; // lost on the way
    }
    // Released even when the drag was cut short, so the pointer does not stay down. True means the
    // drag was carried out, not that the level was won.
    driver_.PointerUp();
    return true;
}

} // namespace lq

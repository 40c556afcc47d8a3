#include "app/SolverBot.h"

#include "app/Driver.h"
#include "app/DriverHooks.h"
#include "game/GameController.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/handHint.h"

namespace lq {

std::vector<Vector2> SolverBot::PathOf(LevelContent* level) {
    std::vector<Vector2> path;
    handHint* hint = level ? level->ObjHint.get() : nullptr;
    if (!hint) return path;
    Transform* t = hint->transform();
    // Hint points run from the target to the character; the bot walks them the other way.
    for (int i = t->childCount() - 1; i >= 0; --i) path.push_back(t->GetChild(i)->position().xy());
    return path;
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
    for (Vector2 p : path) {
        Vector2 screen = DriverHooks::WorldToScreen(p);
        Vector2 from = driver_.pointer();
        Vector2 to = screen + offset;
        float distUnits = Vector2::Distance(from, to) / pixelsPerUnit;
        driver_.MovePointer(to.x, to.y, std::max(distUnits / speed, 1.0f / 60.0f));
        // Let the hand catch up with the finger before the next bend.
        for (int i = 0; i < 40; ++i) {
            if (!DriverHooks::CurrentHand()) break;
            Vector2 h = DriverHooks::CurrentHand()->transform()->position().xy();
            if (Vector2::Distance(h, p) < 0.08f) break;
            driver_.StepFrames(1);
        }
        if (!DriverHooks::CurrentHand() || DriverHooks::LevelBlocked()) break; // lost on the way
    }
    driver_.PointerUp();
    return true;
}

} // namespace lq

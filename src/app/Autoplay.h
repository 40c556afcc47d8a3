#pragma once

namespace lq {

class GameHost;

/// Plays levels A to B with the solver bot along the real road of the game (level, ending, win
/// popup, its next button, the fade). Prints one line a level and a total; returns 1 when a level
/// was lost or could not be played. The host's afterFrame runs after every frame.
int RunAutoplay(GameHost& host, int from, int to);

/// The highest level number that has a template (levels are shipped in order).
int LastShippedLevel();

} // namespace lq

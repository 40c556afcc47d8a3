#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lq {

/// How hard one level plays, measured by bots on the fixed step.
struct DifficultyFigures {
    int level = 0;
    int routesWon = 0;   ///< random routes that won
    int routesTried = 0; ///< random routes played
    int sweepWon = 0;    ///< start delays of the sweep at which the hint path won
    int sweepTried = 0;  ///< start delays of the sweep
    /// How close the nearest hazard comes to the hint path (the arm's line from the hand through
    /// its bends) in the level's first 10 s (its movers come and go); negative when it has none.
    float hazardGap = -1;
    /// Seconds of the sweep's span in which the hint path wins (each delay stands for its share).
    float window() const;
    /// The hint path loses at some start delay and wins at others.
    bool timed() const { return sweepWon > 0 && sweepWon < sweepTried; }
    /// A hazard lies on or beside the hint path.
    bool nearRoute() const;
    bool operator==(const DifficultyFigures&) const = default;
};

/// A hazard this close to the hint path lies on or beside the natural route (the hand's grab box
/// touches hazards within about 0.6-0.9 of the arm's line on the way home).
constexpr float kBesideRoute = 1.0f;

inline bool DifficultyFigures::nearRoute() const {
    // As printed (one decimal): a gap the report shows as 1.0 counts.
    return hazardGap >= 0 && hazardGap < kBesideRoute + 0.05f;
}

/// Seconds between the start delays of the sweep, and how many there are (0, 0.7 … 5.6 s).
constexpr float kSweepStep = 0.7f;
constexpr int kSweepCount = 9;
constexpr float kSweepSpan = kSweepStep * (kSweepCount - 1);

/// Random routes played on each level by default: enough that levels a player finds hard but not
/// impossible still show a few wins, so neighbours and chapters can be told apart.
constexpr int kDefaultRoutes = 200;

/// Plays `routes` random finger routes on the level (seeded by the level number, so every run
/// plays the same ones: one to three bends towards the target, about a third of them through the
/// gap beside or between hazards, each set off after a random wait of up to 3 s) and sweeps the
/// hint path over the start delays.
DifficultyFigures MeasureDifficulty(int level, int routes);

/// MeasureDifficulty over every level of `levels`, in that order, shared out between `jobs` worker
/// processes (each level plays in a scene of its own, and the engine's scene, input and physics
/// settings are one per process). The figures do not depend on `jobs`. A worker that fails leaves
/// its levels with no routes tried, and `failed` (optional) names them.
std::vector<DifficultyFigures> MeasureDifficulties(const std::vector<int>& levels, int routes, int jobs,
                                                   std::vector<std::string>* failed = nullptr);

/// The random bends of route `index` of a level, from the hand at `start` to the target at
/// `target` (the target itself is not included), with `hazards` the centres of what loses. `clear`
/// (optional) says whether the hand fits along a stretch from (x0, y0) to (x1, y1): a player leads
/// the hand round the furniture, not into it, so routes are drawn again until every stretch is
/// clear (a few tries, then the last one is kept).
struct RandomRoute {
    std::vector<float> xy; ///< bend points, x0 y0 x1 y1 …
    float delay = 0;       ///< seconds to wait before pressing
    bool throughGap = false;
};
RandomRoute MakeRandomRoute(int level, int index, float sx, float sy, float tx, float ty,
                            const std::vector<float>& hazards,
                            const std::function<bool(float, float, float, float)>& clear = {});

/// The hint path won (W) or lost (L) set off after each of `delays` seconds.
std::string SweepString(int level, const std::vector<float>& delays);

/// How far the polyline through `xy` (x0 y0 x1 y1 …) comes to the box from (minX, minY) to
/// (maxX, maxY); 0 when it crosses or touches it.
float PathBoxDistance(const std::vector<float>& xy, float minX, float minY, float maxX, float maxY);

/// One level's line of the report (without its line end).
std::string DifficultyLine(const DifficultyFigures& f);

/// The per-level lines, the table by chapter and the totals, as printed and as checked in.
std::string DifficultyReport(const std::vector<DifficultyFigures>& levels);
/// What the levels must reach as a set: at least 30 need timing, from level 11 on most have a
/// hazard on or beside the hint path, and random routes rarely win a chapter finale (10, 20 … 80).
/// One line per goal missed (empty when all are met); a goal whose levels were not measured is not
/// judged.
std::vector<std::string> DifficultyGoalsMissed(const std::vector<DifficultyFigures>& levels);
constexpr int kTimedLevelsWanted = 30;
/// At most this share of random routes may win a chapter finale.
constexpr float kFinaleShareAllowed = 0.1f;

/// Where two reports first differ: "line N: want … / got …" (empty when they are the same).
std::string FirstDifference(const std::string& want, const std::string& got);

/// The curve as an SVG picture: random wins per level as bars, the timing window as a line.
std::string DifficultyPlot(const std::vector<DifficultyFigures>& levels);

} // namespace lq

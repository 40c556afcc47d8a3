// The difficulty report: reproducible random routes that keep to the play area and round walls,
// and figures that say which levels need timing.
#include <cmath>

#include <gtest/gtest.h>

#include "Difficulty.h"

namespace lq {
namespace {

TEST(Difficulty, RandomRoutesAreReproducibleAndStayInThePlayArea) {
    const std::vector<float> hazards = {0.0f, 0.0f, 1.5f, 0.5f};
    int gaps = 0;
    for (int i = 0; i < 60; ++i) {
        RandomRoute a = MakeRandomRoute(12, i, -2.0f, -5.3f, 2.5f, 4.0f, hazards);
        RandomRoute b = MakeRandomRoute(12, i, -2.0f, -5.3f, 2.5f, 4.0f, hazards);
        EXPECT_EQ(a.xy, b.xy);
        EXPECT_EQ(a.delay, b.delay);
        ASSERT_EQ(a.xy.size() % 2, 0u);
        int bends = int(a.xy.size() / 2);
        EXPECT_GE(bends, 1);
        EXPECT_LE(bends, 3);
        EXPECT_GE(a.delay, 0.0f);
        EXPECT_LE(a.delay, 3.0f);
        for (size_t k = 0; k < a.xy.size(); k += 2) {
            EXPECT_LE(std::fabs(a.xy[k]), 4.1f);
            EXPECT_GE(a.xy[k + 1], -6.4f);
            EXPECT_LE(a.xy[k + 1], 5.7f);
        }
        gaps += a.throughGap ? 1 : 0;
    }
    // Some of them, not all, go through the gap between the two hazards.
    EXPECT_GT(gaps, 5);
    EXPECT_LT(gaps, 40);
    EXPECT_NE(MakeRandomRoute(12, 0, -2, -5.3f, 2.5f, 4, hazards).xy,
              MakeRandomRoute(13, 0, -2, -5.3f, 2.5f, 4, hazards).xy);
}

TEST(Difficulty, RoutesAreDrawnAgainUntilTheyGoRoundTheWall) {
    // A wall across x < 1 at y = 0: every stretch crossing y = 0 left of x = 1 is blocked.
    auto clear = [](float x0, float y0, float x1, float y1) {
        if ((y0 < 0) == (y1 < 0)) return true;
        float t = y0 / (y0 - y1);
        return x0 + (x1 - x0) * t > 1.0f;
    };
    for (int i = 0; i < 20; ++i) {
        RandomRoute r = MakeRandomRoute(30, i, -2.0f, -5.3f, -2.0f, 4.0f, {}, clear);
        float px = -2.0f, py = -5.3f;
        for (size_t k = 0; k < r.xy.size(); k += 2) {
            EXPECT_TRUE(clear(px, py, r.xy[k], r.xy[k + 1])) << "route " << i;
            px = r.xy[k], py = r.xy[k + 1];
        }
        EXPECT_TRUE(clear(px, py, -2.0f, 4.0f)) << "route " << i;
    }
}

TEST(Difficulty, TheReportCountsTimedLevelsAndHazardsByTheRouteByChapter) {
    std::vector<DifficultyFigures> f(4);
    f[0] = {1, 20, 24, kSweepCount, kSweepCount, -1};    // always wins, nothing to dodge
    f[1] = {2, 3, 24, 5, kSweepCount, 0.0f};             // loses at some start delays
    f[2] = {10, 0, 24, kSweepCount, kSweepCount, 2.5f};  // the house finale, hazards far off
    f[3] = {12, 0, 24, kSweepCount, kSweepCount, 0.75f}; // a hazard beside the route
    std::string text = DifficultyReport(f);
    EXPECT_NE(text.find("level 2: random routes won 3 of 24, timing window 3.1 of 5.6 s, nearest hazard 0.0 "
                        "from the hint path\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("level 1: random routes won 20 of 24, timing window 5.6 of 5.6 s, no hazard\n"),
              std::string::npos);
    EXPECT_NE(text.find("| kitchen | 1–2 | 47.9 % | 1 of 2 | 3 of 24 | 1 of 2 |"), std::string::npos) << text;
    EXPECT_NE(text.find("| house | 3–10 | 0.0 % | 0 of 1 | 0 of 24 | 0 of 1 |"), std::string::npos) << text;
    EXPECT_NE(text.find("1 of 4 levels need timing; from level 11 on, 1 of 1 have a hazard within 1.0"),
              std::string::npos)
        << text;
    std::string svg = DifficultyPlot(f);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(Difficulty, TheGoalsOfTheSetNameWhatIsMissed) {
    // 80 levels: every other one timed (40), a hazard beside the route on all but level 15, no
    // finale won at random.
    std::vector<DifficultyFigures> f(80);
    for (int i = 0; i < 80; ++i)
        f[i] = {i + 1, 0, 40, i % 2 ? kSweepCount : 4, kSweepCount, i + 1 == 15 ? 3.0f : 0.5f};
    EXPECT_TRUE(DifficultyGoalsMissed(f).empty());

    f[19].routesWon = 4; // 10 % of a finale's random routes: still rare
    EXPECT_TRUE(DifficultyGoalsMissed(f).empty());
    f[19].routesWon = 5;
    f[25].routesWon = 30; // not a finale: any share
    auto missed = DifficultyGoalsMissed(f);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0], "level 20 closes a chapter but random routes won 5 of 40 (at most 10 %)");
    f[19].routesWon = 0;

    for (int i = 0; i < 80; i += 4)
        f[i].sweepWon = kSweepCount; // 20 timed levels left
    for (int i = 10; i < 50; ++i)
        f[i].hazardGap = 2.0f; // 30 of 70 near the route
    missed = DifficultyGoalsMissed(f);
    ASSERT_EQ(missed.size(), 2u);
    EXPECT_EQ(missed[0], "20 levels need timing (at least 30)");
    EXPECT_EQ(missed[1],
              "from level 11 on only 30 of 70 levels have a hazard on or beside the hint path (most should)");

    // A few levels measured alone are not held to the count of timed levels.
    std::vector<DifficultyFigures> some(f.begin(), f.begin() + 5);
    EXPECT_TRUE(DifficultyGoalsMissed(some).empty());
}

TEST(Difficulty, WorkersMeasureWhatOneProcessMeasures) {
    // Three shipped levels over two workers: one worker gets two levels, the order is kept and
    // every figure (the hazard gap too) comes back exactly.
    const std::vector<int> levels = {4, 3, 13};
    std::vector<DifficultyFigures> alone;
    for (int n : levels)
        alone.push_back(MeasureDifficulty(n, 6));
    std::vector<std::string> failed;
    std::vector<DifficultyFigures> shared = MeasureDifficulties(levels, 6, 2, &failed);
    EXPECT_TRUE(failed.empty());
    ASSERT_EQ(shared.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(shared[i], alone[i]) << DifficultyLine(shared[i]) << " / " << DifficultyLine(alone[i]);
        EXPECT_EQ(shared[i].routesTried, 6);
    }
    EXPECT_GE(alone[0].hazardGap, 0.0f);
}

TEST(Difficulty, FirstDifferenceNamesTheLine) {
    EXPECT_EQ(FirstDifference("a\nb\n", "a\nb\n"), "");
    EXPECT_EQ(FirstDifference("a\nb\nc\n", "a\nB\nc\n"), "line 2: want \"b\", got \"B\"");
    EXPECT_EQ(FirstDifference("a\nb\n", "a\n"), "line 2: want \"b\", got \"(end)\"");
    EXPECT_EQ(FirstDifference("a\n", "a"), "the line ends differ");
}

TEST(Difficulty, PathToBoxDistance) {
    struct Case {
        std::vector<float> xy;
        float want;
    } cases[] = {
        {{-3, 0, 3, 0}, 0.0f},                  // straight through the box
        {{-3, 2, 3, 2}, 1.0f},                  // passes above it
        {{-3, 3, -2, 3, -2, -3}, 1.0f},         // the second stretch passes beside it
        {{3, 3, 4, 4}, std::hypot(2.0f, 2.0f)}, // nearest to its corner
        {{0.5f, 0.5f}, 0.0f},                   // a lone point inside
    };
    for (auto& c : cases)
        EXPECT_NEAR(PathBoxDistance(c.xy, -1, -1, 1, 1), c.want, 0.02f) << c.xy.size() << " " << c.xy[0];
}

} // namespace
} // namespace lq

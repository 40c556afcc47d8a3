// The level checker: every shipped level template meets the template contract, is won by dragging
// along its own hint path, and (from level 3 on) is not won by a straight drag from the hand to the
// target. Also records hint paths from scripted solutions and renders level screenshots.
//
//   levelcheck [N …]                  check the given levels (default: every resources/Level/lv*.json)
//   levelcheck --record N [--solutions PATH]
//                                     play level N in hint-recording mode through the waypoints in
//                                     PATH (a JSON file, or a folder of them; default
//                                     tools/levels/solutions) and save its hint
//   levelcheck --shots DIR [N …]      also write screenshots of each level to DIR
//   levelcheck --delay S [N …]        the bot starts S seconds later (how wide a timing window is;
//                                     --try too); without it the hint path is played set off at
//                                     once and after 3 s
//   levelcheck --difficulty [--routes R] [--jobs J] [--report FILE] [--plot FILE.svg] [--expect FILE]
//              [N …]                  play R (200) seeded random routes and sweep the hint path over
//                                     start delays 0, 0.7 … 5.6 s on each level; print how often
//                                     each won and a table by chapter, and write them (and the
//                                     curve as a picture) to the files given; fail when the levels
//                                     miss a goal of the set (at least 30 timed, hazards beside
//                                     most routes from level 11 on, finales rarely won at random)
//                                     or the report differs from FILE (the checked-in one); the
//                                     levels are shared out between J worker processes (up to 4)
//   levelcheck --sweep [N …]          play the hint path set off after 0, 0.7 … 5.6 s and after the
//                                     game bot's starts (3, 3.4, 3.8, 8 and 8.8 s) and print W or L
//                                     for each (tuning a timed level)
//   levelcheck --try N "x,y;…;target" [--shots DIR]
//                                     play a finger route on level N and say how it ended
//   --resources DIR                   with any of the above: read (and record into) the resource
//                                     folder DIR instead of the tree's, e.g. a scratch copy being
//                                     tuned; LARKENQUEST_RESOURCES does the same when it is set
//   (LQ_BOT_TRACE=1 prints where the finger and the hand are at each waypoint, LQ_ROUTE_TRACE=1
//   each difficulty route and how it ended, LQ_HAZARD_TRACE=1 which hazard came nearest the hint)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Difficulty.h"
#include "LevelContract.h"
#include "LevelRunner.h"
#include "app/HintRecorder.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Templates.h"
#include "platform/storage/AtomicFile.h"

using namespace lq;
namespace fs = std::filesystem;

namespace {

// Every error line logged while a level runs counts as a breach of that level.
struct ErrorCatcher {
    std::mutex m;
    std::vector<std::string> lines;
    int id;
    ErrorCatcher() {
        id = Log::AddSink([this](Log::Level l, std::string_view line) {
            if (l != Log::Level::Error) return;
            std::lock_guard<std::mutex> g(m);
            lines.emplace_back(line);
        });
    }
    ~ErrorCatcher() { Log::RemoveSink(id); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(m);
        auto out = std::move(lines);
        lines.clear();
        return out;
    }
};

std::vector<int> ShippedLevels() {
    std::vector<int> out;
    fs::path dir = Resources::FullPath("Level");
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n.size() > 7 && n.rfind("lv", 0) == 0 && n.substr(n.size() - 5) == ".json") {
            int v = std::atoi(n.substr(2, n.size() - 7).c_str());
            if (v > 0) out.push_back(v);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

const char* OutcomeName(LevelRunner::Outcome o) {
    switch (o) {
    case LevelRunner::Outcome::Won:
        return "won";
    case LevelRunner::Outcome::Lost:
        return "lost";
    default:
        return "undecided";
    }
}

bool ReadJson(const std::string& path, nlohmann::json& j, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read the file";
        return false;
    }
    try {
        j = nlohmann::json::parse(f);
    } catch (const std::exception& e) {
        error = std::string("not JSON: ") + e.what();
        return false;
    }
    return true;
}

// Straight drag: from the hand to the target in one line.
std::vector<Vector2> StraightPath(LevelRunner& run) {
    GameObject* t = FindTarget(run.root());
    if (!t) return {};
    return {t->transform()->position().xy()};
}

// Seconds the bot waits after the level starts before it presses (--delay): a level whose hint only
// wins at one moment is a timing puzzle, and this shows how wide its window is.
float g_delay = 0;
bool g_delaySet = false;

int CheckLevel(int n, const std::string& shots, ErrorCatcher& errors, std::vector<std::string>& breaches) {
    std::string file = "lv" + std::to_string(n) + ".json";
    size_t before = breaches.size();
    auto take = [&](const char* when) {
        for (auto& l : errors.Take())
            breaches.push_back(file + ": .: " + when + ": " + l);
    };
    nlohmann::json text;
    std::string err;
    if (!ReadJson(Resources::FullPath("Level/" + file), text, err)) {
        breaches.push_back(file + ": .: " + err);
        return 1;
    }
    std::string summary;
    // (a) The contract, and the capture copy posed as won.
    {
        LevelRunner run;
        std::vector<std::string> loadErrors;
        errors.Take();
        if (!run.Load(n, loadErrors)) {
            for (auto& l : loadErrors)
                breaches.push_back(file + ": .: " + l);
            breaches.push_back(file + ": .: the template does not build");
            errors.Take();
            return 1;
        }
        CheckContract(file, text, run.root(), breaches);
        auto* far = new GameObject("CaptureParent");
        far->transform()->SetPosition({1000, 1000, 0});
        GameObject* copy = Instantiate(run.root(), far->transform());
        if (auto* lc = copy ? copy->GetComponent<LevelContent>() : nullptr)
            lc->ShowPose2();
        else
            breaches.push_back(file + ": .: the capture copy has no LevelContent");
        run.Frames(30);
        take("building");
    }
    // (b) The hint path wins, set off at once and after a wait (the moving traps have moved on).
    std::vector<float> delays = g_delaySet ? std::vector<float>{g_delay} : std::vector<float>{0.0f, 3.0f};
    for (float delay : delays) {
        LevelRunner run(!shots.empty());
        std::vector<std::string> loadErrors;
        run.Load(n, loadErrors);
        // Screenshots show the hint line, as after a watched hint video.
        if (!shots.empty() && run.content()) run.content()->Hint(true);
        run.Frames(int(delay * 60));
        auto path = HintBotPath(run);
        bool first = delay == delays.front();
        // The time limit runs on the level clock, so a late start gets its delay on top.
        PlayResult r = PlayPath(run, path, 14.0f + delay,
                                shots.empty() || !first ? "" : shots + "/lv" + std::to_string(n));
        summary +=
            std::string(first ? "" : ", ") + "hint path " + OutcomeName(r.outcome) +
            (delays.size() > 1 || delay > 0 ? " at " + std::to_string(delay).substr(0, 3) + " s" : "") +
            " in " + std::to_string(r.seconds).substr(0, 4) + " s";
        if (r.outcome != LevelRunner::Outcome::Won)
            breaches.push_back(file + ": HintHand: the hint path set off after " +
                               std::to_string(delay).substr(0, 3) + " s does not win (" +
                               OutcomeName(r.outcome) + ": " + r.detail + ")");
        else if (LevelContent* lc = run.content(); lc && first) {
            lc->Win(nullptr);
            run.Frames(150);
            if (!shots.empty()) run.SavePng(shots + "/lv" + std::to_string(n) + "_win.png");
        }
        take("playing the hint path");
    }
    // (c) From level 3 on a straight drag does not win.
    if (n >= 3) {
        LevelRunner run(!shots.empty());
        std::vector<std::string> loadErrors;
        run.Load(n, loadErrors);
        PlayResult r = PlayPath(run, StraightPath(run), 10.0f);
        summary += "; straight drag " + std::string(OutcomeName(r.outcome));
        if (r.outcome == LevelRunner::Outcome::Won)
            breaches.push_back(file + ": target: a straight drag from the hand to the target wins");
        if (r.outcome == LevelRunner::Outcome::Lost) {
            if (LevelContent* lc = run.content()) {
                bool v2 = lc->modelClose, v3 = lc->modelClose2;
                lc->Lose(nullptr);
                run.Frames(120);
                summary += v2 ? " (variant 2)" : v3 ? " (variant 3)" : "";
                if (!shots.empty()) run.SavePng(shots + "/lv" + std::to_string(n) + "_lose.png");
            }
        } else {
            summary += " (" + r.detail + ")";
        }
        take("playing a straight drag");
    }
    bool ok = breaches.size() == before;
    std::printf("%s: %s%s\n", file.c_str(), ok ? "ok: " : "FAILED: ", summary.c_str());
    return ok ? 0 : 1;
}

// Plays a finger route given as "x,y;x,y;…" ("target" for the target) and reports how it ended.
int Try(int n, const std::string& route, const std::string& shots) {
    LevelRunner run(!shots.empty());
    std::vector<std::string> loadErrors;
    if (!run.Load(n, loadErrors)) {
        for (auto& l : loadErrors)
            std::fprintf(stderr, "%s\n", l.c_str());
        return 1;
    }
    std::vector<Vector2> path;
    std::stringstream ss(route);
    std::string item;
    while (std::getline(ss, item, ';')) {
        if (item == "target") {
            if (GameObject* t = FindTarget(run.root())) path.push_back(t->transform()->position().xy());
        } else {
            float x = 0, y = 0;
            if (std::sscanf(item.c_str(), "%f,%f", &x, &y) == 2) path.push_back({x, y});
        }
    }
    std::string prefix = shots.empty() ? "" : shots + "/lv" + std::to_string(n) + "_try";
    run.Frames(int(g_delay * 60));
    PlayResult r = PlayPath(run, path, 12.0f + g_delay, prefix, false);
    LevelContent* lc = run.content();
    bool v2 = lc && lc->modelClose, v3 = lc && lc->modelClose2;
    if (lc && r.outcome == LevelRunner::Outcome::Lost) lc->Lose(nullptr);
    if (lc && r.outcome == LevelRunner::Outcome::Won) lc->Win(nullptr);
    run.Frames(120);
    if (!prefix.empty()) run.SavePng(prefix + "_end.png");
    std::printf("lv%d: %s after %.2f s%s%s\n", n, OutcomeName(r.outcome), r.seconds,
                v2 ? " (lose variant 2)" : "", v3 ? " (lose variant 3)" : "");
    return r.outcome == LevelRunner::Outcome::Won ? 0 : 1;
}

// The waypoints of level n: from `solutions` itself, or from whichever JSON file in that folder
// holds them. Empty (with the reason printed) when none is found or a file is broken.
nlohmann::json FindSolution(int n, const std::string& solutions) {
    const std::string key = "lv" + std::to_string(n);
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_directory(solutions, ec)) {
        for (auto& e : fs::directory_iterator(solutions, ec))
            if (e.path().extension() == ".json") files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(solutions);
    }
    for (auto& file : files) {
        nlohmann::json sol;
        std::string err;
        if (!ReadJson(file, sol, err)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), err.c_str());
            return {};
        }
        if (sol.contains(key) && sol[key].is_array()) return sol[key];
    }
    std::fprintf(stderr, "%s: no waypoints for %s\n", solutions.c_str(), key.c_str());
    return {};
}

int Record(int n, const std::string& solutionsFile) {
    nlohmann::json waypoints = FindSolution(n, solutionsFile);
    if (waypoints.is_null()) return 2;
    std::string err;
    LevelRunner run;
    std::vector<std::string> loadErrors;
    if (!run.Load(n, loadErrors)) {
        for (auto& l : loadErrors)
            std::fprintf(stderr, "%s\n", l.c_str());
        return 1;
    }
    std::vector<Vector2> path;
    for (auto& p : waypoints) {
        if (p.is_string() && p.get<std::string>() == "target") {
            if (GameObject* t = FindTarget(run.root())) path.push_back(t->transform()->position().xy());
        } else if (p.is_array() && p.size() == 2) {
            path.push_back({p[0].get<float>(), p[1].get<float>()});
        }
    }
    HintRecorder rec;
    if (!rec.Begin(run.root(), n, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    HintRecorder::State st = HintRecorder::State::Waiting;
    PlayResult r = PlayPath(run, path, 12.0f, "", false, [&] {
        st = rec.Poll(err);
        return st != HintRecorder::State::Waiting;
    });
    if (st != HintRecorder::State::Saved) {
        std::fprintf(stderr, "lv%d: no hint recorded (%s%s)\n", n, OutcomeName(r.outcome),
                     err.empty() ? ", the drag did not end with a grab" : (": " + err).c_str());
        return 1;
    }
    std::printf("lv%d: recorded %zu hint points\n", n, rec.points().size());
    return 0;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::string error;
    if (AtomicFile::WriteWhole(path, text, &error)) return true;
    std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
    return false;
}

// Random routes and the timing sweep on each level; the per-level lines as they come, then the
// table (and the files asked for). Fails when a goal of the set is missed, or when `expect` (the
// checked-in report) no longer says what the levels do.
int Difficulty(const std::vector<int>& levels, int routes, int jobs, const std::string& report,
               const std::string& plot, const std::string& expect) {
    std::vector<std::string> failed;
    std::vector<DifficultyFigures> all = MeasureDifficulties(levels, routes, jobs, &failed);
    for (const DifficultyFigures& f : all)
        std::printf("%s\n", DifficultyLine(f).c_str());
    for (auto& line : failed)
        std::printf("not measured: %s\n", line.c_str());
    std::string text = DifficultyReport(all);
    std::printf("%s", text.substr(text.find("\n\n") + 1).c_str());
    bool ok = failed.empty();
    for (auto& line : DifficultyGoalsMissed(all)) {
        std::printf("goal missed: %s\n", line.c_str());
        ok = false;
    }
    if (!report.empty()) ok &= WriteText(report, text);
    if (!plot.empty()) ok &= WriteText(plot, DifficultyPlot(all));
    if (!expect.empty()) {
        std::ifstream f(expect, std::ios::binary);
        std::stringstream want;
        want << f.rdbuf();
        std::string diff = !f ? "cannot read it" : FirstDifference(want.str(), text);
        if (!diff.empty()) {
            std::printf("%s: out of date (%s); rewrite it and its plot with levelcheck --difficulty --report "
                        "docs/difficulty.md --plot docs/difficulty.svg\n",
                        expect.c_str(), diff.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

// The win/lose string of each level's hint path over the sweep and over the game bot's starts.
int Sweep(const std::vector<int>& levels) {
    std::vector<float> sweep, bot = {3.0f, 3.4f, 3.8f, 8.0f, 8.8f};
    for (int i = 0; i < kSweepCount; ++i)
        sweep.push_back(kSweepStep * float(i));
    int failed = 0;
    for (int n : levels) {
        std::string a = SweepString(n, sweep), b = SweepString(n, bot);
        bool timed = a.find('W') != std::string::npos && a.find('L') != std::string::npos;
        // The checker's contract: a win set off at once and after 3 s. The game's bot sets off at
        // 3 s plus its own lag (3.4, 3.8) or, after an ad held it up, 5 s later (8, 8.8).
        bool contract = a[0] == 'W' && b[0] == 'W';
        bool allBot = b.find('L') == std::string::npos;
        std::printf("lv%d: sweep 0-%.1f s %s, bot 3/3.4/3.8/8/8.8 s %s%s%s\n", n, kSweepSpan, a.c_str(),
                    b.c_str(), timed ? ", timed" : "",
                    !contract ? ", CONTRACT BROKEN"
                    : !allBot ? ", loses at a late bot start"
                              : "");
        std::fflush(stdout);
        failed += contract && allBot ? 0 : 1;
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> levels;
    std::string shots, solutions = std::string(LQ_SOURCE_DIR) + "/tools/levels/solutions";
    std::string report, plot, expect;
    int record = 0, tryLevel = 0, routes = kDefaultRoutes;
    // The levels are shared out between worker processes; a few are enough to keep CI quick.
    int jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    bool difficulty = false, sweep = false;
    std::string tryRoute;
    std::string resources;
    if (const char* env = std::getenv("LARKENQUEST_RESOURCES"); env && *env) resources = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--shots" && i + 1 < argc)
            shots = argv[++i];
        else if (a == "--record" && i + 1 < argc)
            record = std::atoi(argv[++i]);
        else if (a == "--solutions" && i + 1 < argc)
            solutions = argv[++i];
        else if (a == "--try" && i + 2 < argc) {
            tryLevel = std::atoi(argv[++i]);
            tryRoute = argv[++i];
        } else if (a == "--delay" && i + 1 < argc) {
            g_delay = float(std::atof(argv[++i]));
            g_delaySet = true;
        } else if (a == "--difficulty")
            difficulty = true;
        else if (a == "--sweep")
            sweep = true;
        else if (a == "--jobs" && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--routes" && i + 1 < argc)
            routes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--report" && i + 1 < argc)
            report = argv[++i];
        else if (a == "--plot" && i + 1 < argc)
            plot = argv[++i];
        else if (a == "--expect" && i + 1 < argc)
            expect = argv[++i];
        else if (a == "--resources" && i + 1 < argc)
            resources = argv[++i];
        else if (std::atoi(a.c_str()) > 0)
            levels.push_back(std::atoi(a.c_str()));
        else {
            std::fprintf(
                stderr,
                "usage: levelcheck [--shots DIR] [--delay S] [--record N [--solutions PATH]] [N ...]\n"
                "       levelcheck --difficulty [--routes R] [--jobs J] [--report FILE] [--plot FILE.svg] "
                "[--expect FILE] [N ...]\n"
                "       levelcheck --sweep [N ...]\n"
                "       levelcheck --try N \"x,y;...;target\" [--shots DIR]\n"
                "  any of them with --resources DIR: read the levels and assets from DIR (a scratch copy\n"
                "  of resources/ being tuned; --record writes into it) instead of %s;\n"
                "  LARKENQUEST_RESOURCES=DIR does the same\n",
                Resources::Root().c_str());
            return 2;
        }
    }
    if (!resources.empty()) {
        std::error_code ec;
        if (!fs::is_directory(fs::path(resources) / "Level", ec)) {
            std::fprintf(stderr, "levelcheck: --resources %s: no Level folder there\n", resources.c_str());
            return 2;
        }
        Resources::SetRoot(fs::absolute(resources, ec).string());
    }
    Log::SetQuiet(true);
    if (record > 0) return Record(record, solutions);
    if (tryLevel > 0) return Try(tryLevel, tryRoute, shots);
    if (levels.empty()) levels = ShippedLevels();
    if (levels.empty()) {
        std::fprintf(stderr, "levelcheck: no level templates under %s\n",
                     Resources::FullPath("Level").c_str());
        return 1;
    }
    if (difficulty) return Difficulty(levels, routes, jobs, report, plot, expect);
    if (sweep) return Sweep(levels);
    if (!shots.empty()) fs::create_directories(shots);
    ErrorCatcher errors;
    std::vector<std::string> breaches;
    int failed = 0;
    for (int n : levels)
        failed += CheckLevel(n, shots, errors, breaches);
    for (auto& b : breaches)
        std::printf("%s\n", b.c_str());
    std::printf("levelcheck: %zu level(s), %d failed, %zu breach(es)\n", levels.size(), failed,
                breaches.size());
    return breaches.empty() ? 0 : 1;
}

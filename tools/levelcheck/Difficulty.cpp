/*
 * Judges how hard levels are by playing them along random routes and along the hint path after
 * different waits, and by measuring how near hazards come to that path. MeasureDifficulty gathers
 * the figures for one level, with a new LevelRunner for each play, and MeasureDifficulties shares
 * out many levels among forked workers that answer in text lines over pipes. The report, the goal
 * check and the plot only read those figures. Routes follow from the level, the route number and
 * the starting layout, which makes repeated runs comparable.
 */
#include "Difficulty.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LevelRunner.h"
#include "level/DragHand.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace lq {

namespace {

constexpr int kWallLayer = 8, kHazardLayer = 9, kReactiveLayer = 10;
// Where a finger can go: the play area inside the walls, under the HUD.
constexpr float kMinX = -4.1f, kMaxX = 4.1f, kMinY = -6.4f, kMaxY = 5.7f;

// A small generator of our own, so that the routes are the same on every machine and library.
struct SplitMix {
    uint64_t s;
    explicit SplitMix(uint64_t seed) : s(seed) {}
    // The state moves on by an odd constant and the result is a mixed copy of it, so neighbouring
    // seeds still give unrelated numbers. Unsigned overflow is intended and well defined.
    uint64_t Next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    float Unit() { return float(Next() >> 40) / float(1ull << 24); }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    // Gives 0 to n - 1; n must be positive, because the remainder by zero is undefined.
    int Below(int n) { return int(Next() % uint64_t(n)); }
};

// Takes doubles only, so the format may hold just floating conversions such as %.0f, even for
// whole numbers. At most four values fit, and text beyond 255 characters is cut off.
std::string Format(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(hi, v));
}

// Centres of the active colliders that lose or react to the arm, inside the play area.
std::vector<float> HazardCentres(GameObject* root) {
    // A flat list of x, y pairs, the form in which MakeRandomRoute reads it.
    std::vector<float> out;
    if (!root) return out;
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
        GameObject* go = c->gameObject();
        if (!c->enabled() || (go->layer != kHazardLayer && go->layer != kReactiveLayer)) continue;
        Vector3 p = c->bounds().center;
        // Only the centre is tested, against an area a little wider than the finger's, so a hazard
        // at the edge still counts. HazardGap instead keeps each box that overlaps the area at
        // all.
        if (p.x < -4.6f || p.x > 4.6f || p.y < -7.2f || p.y > 6.6f) continue;
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

// The hand (0.6 wide) fits along the stretch without meeting a wall: its start is free and its
// middle and both sides are clear. The last half unit is not looked at (a target may rest on a
// shelf).
bool HandFits(float x0, float y0, float x1, float y1) {
    const LayerMask walls = LayerMask::Of({kWallLayer});
    float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // Too short to have a direction; going on would divide by a length near zero.
    if (len < 0.01f) return true;
    // A stretch of 3 units is checked over its first 2.5; one shorter than half a unit is left to
    // the overlap test at its start.
    float ux = dx / len, uy = dy / len, keep = std::max(0.0f, len - 0.5f);
    // The side lines run along the normal (-uy, ux), just inside the hand's half width of 0.3.
    for (float side : {0.0f, -0.28f, 0.28f}) {
        float ox = -uy * side, oy = ux * side;
        RaycastHit hit;
        if (Physics::Linecast({x0 + ox, y0 + oy, 0}, {x0 + ox + ux * keep, y0 + oy + uy * keep, 0}, walls,
                              hit, QueryTriggers::Ignore))
            return false;
    }
    // A stretch that starts inside a wall (a bend point in the furniture) never reports it.
    return Physics::OverlapCircleAll({x0, y0}, 0.3f, walls, QueryTriggers::Ignore).empty();
}

// One play of `path` after a wait of `delay` seconds; a release that grabs nothing ends it at once
// (the hand just stays where it was let go).
bool PlayWon(int level, float delay, const std::vector<Vector2>* fixed, int routeIndex) {
    // A fresh runner for each play, so nothing carries over from the one before. A level that
    // fails to load counts as not won.
    LevelRunner run;
    std::vector<std::string> errors;
    if (!run.Load(level, errors)) return false;
    std::vector<Vector2> path;
    // A given path is played as it stands after the caller's delay; null asks for the random route
    // numbered routeIndex, which brings its own wait.
    if (fixed) {
        // The scene runs at 60 frames per second, so a wait of 0.7 s is 42 frames. Rounding keeps
        // a product such as 41.99 from losing a frame.
        run.Frames(int(std::lround(delay * 60)));
        path = *fixed;
    } else {
        // Build the route from where things are at the start, then wait before pressing.
        run.Frames(12);
        DragHand* h = run.hand();
        GameObject* t = FindTarget(run.root());
        if (!h || !t) return false;
        Vector2 s = h->transform()->position().xy(), g = t->transform()->position().xy();
        // The bends avoid hazards and walls as they stand at this moment; they are not adjusted to
        // what moves during the wait.
        RandomRoute rr =
            MakeRandomRoute(level, routeIndex, s.x, s.y, g.x, g.y, HazardCentres(run.root()), HandFits);
        for (size_t i = 0; i + 1 < rr.xy.size(); i += 2)
            path.push_back({rr.xy[i], rr.xy[i + 1]});
        path.push_back(g);
        // Replaces the argument, so the time limit and the trace below use the wait that was
        // really played.
        delay = rr.delay;
        run.Frames(int(std::lround(delay * 60)));
        // The target may have moved during the wait, so the last point is aimed again at where it
        // is now. If it is gone, the old position stays.
        if (GameObject* now = FindTarget(run.root())) path.back() = now->transform()->position().xy();
    }
    if (path.empty()) return false;
    float released = -1;
    // The clock starts at the first call, and the play is given up once more than 0.6 s have
    // passed with the hand neither holding a target nor moving. The grace time lets a grab that is
    // just beginning take hold. A missing hand ends the play at once.
    auto gaveUp = [&] {
        DragHand* h = run.hand();
        if (!h) return true;
        if (released < 0) released = run.time();
        return !h->target && !h->move && run.time() - released > 0.6f;
    };
    // The limit grows with the wait, so a late start does not cost playing time.
    PlayResult r = PlayPath(run, path, 14.0f + delay, "", true, gaveUp);
    if (std::getenv("LQ_ROUTE_TRACE")) {
        std::string pts;
        for (Vector2 p : path)
            pts += Format("%.1f,%.1f;", p.x, p.y);
        std::fprintf(stderr, "lv%d route %d (wait %.1f s): %s -> %s\n", level, fixed ? -1 : routeIndex, delay,
                     pts.c_str(), r.outcome == LevelRunner::Outcome::Won ? "won" : r.detail.c_str());
    }
    // Anything but a win, including running out of time, counts as lost.
    return r.outcome == LevelRunner::Outcome::Won;
}

// The nearest hazard to the hint path, looked at every quarter second over the first 10 s (movers
// come and go; a saw that waits before its first run comes by within that time).
float HazardGap(int level) {
    LevelRunner run;
    std::vector<std::string> errors;
    // The result -1 stands for no figure: the level did not load, it has no hand or hint path, or
    // no hazard was seen.
    if (!run.Load(level, errors) || !run.hand()) return -1;
    std::vector<Vector2> hint = HintBotPath(run);
    if (hint.empty()) return -1;
    std::vector<float> xy;
    // The hand's starting point goes first, so the stretch from there to the first hint point is
    // measured too.
    Vector2 s = run.hand()->transform()->position().xy();
    xy.push_back(s.x);
    xy.push_back(s.y);
    for (Vector2 p : hint) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    float best = -1;
    std::string nearest;
    // 41 looks, 15 frames apart, cover 0 to 10 s with both ends included.
    for (int step = 0; step <= 40; ++step) {
        for (Collider* c : run.root()->GetComponentsInChildren<Collider>()) {
            GameObject* go = c->gameObject();
            if (!c->enabled() || (go->layer != kHazardLayer && go->layer != kReactiveLayer)) continue;
            Bounds b = c->bounds();
            Vector3 lo = b.min(), hi = b.max();
            // Drops a box only when it lies wholly outside, so a large hazard reaching in from the
            // edge still counts.
            if (hi.x < -4.6f || lo.x > 4.6f || hi.y < -7.2f || lo.y > 6.6f) continue;
            float d = PathBoxDistance(xy, lo.x, lo.y, hi.x, hi.y);
            // A negative best means nothing has been found yet, so the first hazard is taken
            // whatever its distance. A distance of 0 means the path touches the box.
            if (best < 0 || d < best) {
                best = d;
                nearest = go->name + Format(" at %.1f, %.1f", b.center.x, b.center.y) +
                          Format(" (%.2f s in)", run.time());
            }
        }
        run.Frames(15);
    }
    if (std::getenv("LQ_HAZARD_TRACE"))
        std::fprintf(stderr, "lv%d: nearest hazard %.2f: %s\n", level, best, nearest.c_str());
    return best;
}

struct Chapter {
    int first, last;
    const char* name;
};
// Both ends of a range are included and the ranges join without gaps from 1 to 80. The last level
// of each is the finale in the report.
constexpr Chapter kChapters[] = {{1, 2, "kitchen"},   {3, 10, "house"}, {11, 20, "museum"},
                                 {21, 30, "park"},    {31, 40, "bank"}, {41, 50, "farm"},
                                 {51, 60, "harbour"}, {61, 70, "ice"},  {71, 80, "heist"}};

} // namespace

// The share of won waits, scaled to the whole span: half of them won gives half of kSweepSpan. The
// wins need not be consecutive, so this is a total and not one unbroken stretch. Without tries it
// is 0.
float DifficultyFigures::window() const {
    if (sweepTried <= 0) return 0;
    return kSweepSpan * float(sweepWon) / float(sweepTried);
}

RandomRoute MakeRandomRoute(int level, int index, float sx, float sy, float tx, float ty,
                            const std::vector<float>& hazards,
                            const std::function<bool(float, float, float, float)>& clear) {
    // Every choice below draws from this one sequence, so adding, removing or moving a draw
    // changes the routes and with them the measured figures.
    SplitMix rng(uint64_t(level) * 1000003ull + uint64_t(index) * 7919ull + 17ull);
    RandomRoute out;
    int bends = 1 + rng.Below(3);
    // From 0 to 3 s in tenths, so 1.27 becomes 1.3.
    out.delay = std::round(rng.Range(0, 3.0f) * 10) / 10;
    // About a third of the routes go through a gap. With no hazards the draw is skipped, which
    // shifts the draws that follow.
    bool gap = !hazards.empty() && rng.Unit() < 0.35f;
    float dx = tx - sx, dy = ty - sy;
    // The lower limit keeps the divisions below defined when the start lies on the target.
    float len = std::max(0.001f, std::sqrt(dx * dx + dy * dy));
    // The unit normal to the straight way: for a direction of (3, 4) it is (-0.8, 0.6).
    float nx = -dy / len, ny = dx / len;
    int nh = int(hazards.size() / 2);
    struct Bend {
        // The position on the way from start to target, 0 at the start and 1 at the target; it
        // serves only to order the bends.
        float x, y, along;
    };
    // Each try goes on drawing from the same sequence and so gets new bends, while their number,
    // the wait and the choice of a gap stay.
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::vector<Bend> pts;
        for (int i = 1; i <= bends; ++i) {
            // With two bends the first falls between 0.22 and 0.45 and the second between 0.55 and
            // 0.78. A shift below half a slot keeps neighbours from changing places.
            float along = (float(i) + rng.Range(-0.35f, 0.35f)) / float(bends + 1);
            // Each new try swings wider, as a player looks for a way further round.
            float reach = 3.5f + 0.2f * float(attempt);
            // The reach grows from 3.5 to 11.3 over the 40 tries; the clamp below brings far
            // points back to the edge of the play area.
            float side = rng.Range(-reach, reach);
            float x = sx + dx * along + nx * side + rng.Range(-0.5f, 0.5f);
            float y = sy + dy * along + ny * side + rng.Range(-0.5f, 0.5f);
            pts.push_back({Clamp(x, kMinX, kMaxX), Clamp(y, kMinY, kMaxY), along});
        }
        if (gap) {
            // Through a gap: between a hazard and its nearest neighbour, or just beside a lone one.
            int a = rng.Below(nh);
            float ax = hazards[2 * a], ay = hazards[2 * a + 1];
            int best = -1;
            // A neighbour counts only if it is nearer than 4.5 units and more than 0.3 away, so
            // two colliders in almost the same place do not make a gap.
            float bestD = 4.5f;
            for (int j = 0; j < nh; ++j) {
                float d = std::hypot(hazards[2 * j] - ax, hazards[2 * j + 1] - ay);
                if (j != a && d > 0.3f && d < bestD) best = j, bestD = d;
            }
            float gx, gy;
            if (best >= 0) {
                // The middle between the two with a little scatter: hazards at (0, 0) and (2, 0)
                // give a point within 0.3 of (1, 0) on each axis.
                gx = (ax + hazards[2 * best]) / 2 + rng.Range(-0.3f, 0.3f);
                gy = (ay + hazards[2 * best + 1]) / 2 + rng.Range(-0.3f, 0.3f);
            } else {
                // With no neighbour in range the point lies 1.4 units from the hazard in a random
                // direction.
                float ang = rng.Range(0, 6.2831853f);
                gx = ax + 1.4f * std::cos(ang);
                gy = ay + 1.4f * std::sin(ang);
            }
            gx = Clamp(gx, kMinX, kMaxX);
            gy = Clamp(gy, kMinY, kMaxY);
            // Projects the point onto the straight way: with the start at (0, 0) and the target at
            // (4, 0), the point (1, 2) gives 4 / 16 = 0.25.
            float along = ((gx - sx) * dx + (gy - sy) * dy) / (len * len);
            // Takes the place of a random bend, so the number of bends stays the same.
            pts[rng.Below(int(pts.size()))] = {gx, gy, along};
        }
        // The gap point may lie before or behind the bends it landed among; without sorting the
        // route could double back on itself.
        std::sort(pts.begin(), pts.end(), [](const Bend& p, const Bend& q) { return p.along < q.along; });
        bool ok = true;
        // An empty function means no walls are checked, and the first try is accepted.
        if (clear) {
            float px = sx, py = sy;
            for (auto& p : pts) {
                ok = ok && clear(px, py, p.x, p.y);
                px = p.x, py = p.y;
            }
            ok = ok && clear(px, py, tx, ty);
        }
        // Stored before the result is looked at, so after 40 failed tries the last route is
        // returned although it is blocked. The target is not part of the list; PlayWon appends it.
        out.xy.clear();
        for (auto& p : pts) {
            out.xy.push_back(p.x);
            out.xy.push_back(p.y);
        }
        out.throughGap = gap;
        if (ok) break;
    }
    return out;
}

float PathBoxDistance(const std::vector<float>& xy, float minX, float minY, float maxX, float maxY) {
    auto pointDist = [&](float x, float y) {
        // Each axis gives how far the point lies outside the box, or 0 within its range. For a box
        // from (0, 0) to (2, 1) the point (5, 5) gives 3 and 4, so the distance is 5.
        float dx = std::max({minX - x, 0.0f, x - maxX}), dy = std::max({minY - y, 0.0f, y - maxY});
        return std::hypot(dx, dy);
    };
    // A single point is measured by itself, and an empty path gives 0.
    float best = xy.size() >= 2 ? pointDist(xy[0], xy[1]) : 0;
    for (size_t i = 0; i + 3 < xy.size(); i += 2) {
        float x0 = xy[i], y0 = xy[i + 1], x1 = xy[i + 2], y1 = xy[i + 3];
        // Fine steps along the stretch: a hundredth of a unit is far below what the figure is read for.
        int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0) / 0.01f));
        // Includes both ends of the stretch. The count is at least 1, so a stretch of no length
        // does not divide by zero.
        for (int k = 0; k <= steps; ++k) {
            float t = float(k) / float(steps);
            best = std::min(best, pointDist(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t));
        }
    }
    return best;
}

// Gives one letter per delay in the order asked, W for won and L for anything else. Without a hint
// path all of them are L.
std::string SweepString(int level, const std::vector<float>& delays) {
    std::vector<Vector2> hint;
    {
        // Lives only inside this block, so it is gone before PlayWon creates its own runners.
        LevelRunner run;
        std::vector<std::string> errors;
        if (run.Load(level, errors)) hint = HintBotPath(run);
    }
    std::string out;
    for (float d : delays)
        out += !hint.empty() && PlayWon(level, d, &hint, 0) ? 'W' : 'L';
    return out;
}

DifficultyFigures MeasureDifficulty(int level, int routes) {
    DifficultyFigures f;
    f.level = level;
    for (int i = 0; i < routes; ++i) {
        f.routesTried++;
        // The delay of 0 has no effect here, because a random route sets its own.
        if (PlayWon(level, 0, nullptr, i)) f.routesWon++;
    }
    std::vector<Vector2> hint;
    {
        LevelRunner run;
        std::vector<std::string> errors;
        if (run.Load(level, errors)) hint = HintBotPath(run);
    }
    for (int i = 0; i < kSweepCount; ++i) {
        // Counted even without a hint path, so such a level ends with a window of 0 and not with
        // no tries.
        f.sweepTried++;
        if (!hint.empty() && PlayWon(level, kSweepStep * float(i), &hint, 0)) f.sweepWon++;
    }
    f.hazardGap = HazardGap(level);
    return f;
}

namespace {

// One level's figures as a line a worker sends back (floats in hex, so nothing is rounded).
std::string EncodeFigures(const DifficultyFigures& f) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d %a\n", f.level, f.routesWon, f.routesTried, f.sweepWon,
                  f.sweepTried, double(f.hazardGap));
    return buf;
}

// Expects the six fields EncodeFigures writes. The last is read as text because strtof understands
// the hex form, and 63 leaves room for the closing zero. On false, f may be partly filled.
bool DecodeFigures(const std::string& line, DifficultyFigures& f) {
    char gap[64] = {};
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %63s", &f.level, &f.routesWon, &f.routesTried, &f.sweepWon,
                    &f.sweepTried, gap) != 6)
        return false;
    char* end = nullptr;
    f.hazardGap = std::strtof(gap, &end);
    // The number must use up the whole field, so a value with rubbish behind it is refused.
    return end && *end == 0;
}

// A pipe may take only part of the text, so the rest is offered again until all is written. An
// interrupted call is repeated; any other failure gives false, on which the worker stops.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

// Results come back in the order of levels, whichever worker finishes first. A level without an
// answer keeps just its number and, if failed is given, adds a message there.
std::vector<DifficultyFigures> MeasureDifficulties(const std::vector<int>& levels, int routes, int jobs,
                                                   std::vector<std::string>* failed) {
    std::vector<DifficultyFigures> out(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        out[i].level = levels[i];
    // Three levels with eight jobs start three workers. An empty list gives one job and returns an
    // empty result without forking.
    jobs = std::max(1, std::min(jobs, int(levels.size())));
    if (jobs == 1) {
        for (size_t i = 0; i < levels.size(); ++i)
            out[i] = MeasureDifficulty(levels[i], routes);
        return out;
    }
    std::fflush(nullptr); // a child must not write out what the parent had buffered
    // A pid of -1 means never started and an fd of -1 means nothing left to read, so the loops
    // below can pass over such entries.
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string text;
    };
    std::vector<Worker> workers(static_cast<size_t>(jobs));
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        // If a pipe or a fork fails, the workers already started carry on, and the levels of the
        // others end up in failed.
        if (::pipe(fds) != 0) break;
        pid_t pid = ::fork();
        // The child measures its share and leaves through _exit, so it neither returns into the
        // parent's code nor runs the parent's exit handlers.
        if (pid == 0) {
            ::close(fds[0]);
            // Level w, w + jobs, w + 2 jobs …: the long levels of a chapter are spread out.
            bool ok = true;
            // With eight levels and three jobs, worker 1 takes indexes 1, 4 and 7. Each line is
            // sent as soon as its level is done, so a worker that dies later loses only what it
            // had not yet sent.
            for (size_t i = size_t(w); i < levels.size() && ok; i += size_t(jobs))
                ok = WriteAll(fds[1], EncodeFigures(MeasureDifficulty(levels[i], routes)));
            ::close(fds[1]);
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        // The parent has already closed its write end; while that stayed open, read could never
        // report the end of the worker's output.
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        workers[size_t(w)].pid = pid;
        workers[size_t(w)].fd = fds[0];
    }
    // Read every worker's lines as they come (a worker blocks once its pipe is full).
    for (;;) {
        // Built anew each round from the pipes still open; the loop ends when none is left.
        std::vector<pollfd> open;
        for (auto& w : workers)
            if (w.fd >= 0) open.push_back({w.fd, POLLIN, 0});
        if (open.empty()) break;
        if (::poll(open.data(), nfds_t(open.size()), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (auto& p : open) {
            // A closed pipe also sets revents, without POLLIN on some systems, so any event leads
            // to a read and the end is noticed.
            if (!p.revents) continue;
            for (auto& w : workers) {
                if (w.fd != p.fd) continue;
                // A read may stop in the middle of a line, so the pieces are joined first and
                // split only after all the pipes are closed.
                char buf[4096];
                ssize_t n = ::read(w.fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                // Zero is the end of the output; an error is treated the same way, and what has
                // arrived so far is still used.
                if (n > 0) {
                    w.text.append(buf, size_t(n));
                } else {
                    ::close(w.fd);
                    w.fd = -1;
                }
            }
        }
    }
    std::vector<bool> got(levels.size(), false);
    for (auto& w : workers) {
        int status = 0;
        // Waiting comes after reading, because a worker blocked on a full pipe would never exit.
        // The status is not looked at: missing lines show what was not done.
        if (w.pid > 0) ::waitpid(w.pid, &status, 0);
        size_t at = 0;
        while (at < w.text.size()) {
            size_t end = w.text.find('\n', at);
            if (end == std::string::npos) break; // a worker that died mid-line
            DifficultyFigures f;
            if (DecodeFigures(w.text.substr(at, end - at), f)) {
                // Fills the first matching slot that is still free, so a level listed twice gets
                // both of its answers.
                for (size_t i = 0; i < levels.size(); ++i)
                    if (levels[i] == f.level && !got[i]) {
                        out[i] = f, got[i] = true;
                        break;
                    }
            }
            at = end + 1;
        }
    }
    for (size_t i = 0; i < levels.size(); ++i)
        if (!got[i] && failed)
            failed->push_back("level " + std::to_string(levels[i]) + ": its worker stopped");
    return out;
}

// A negative gap is the mark for no figure and is put into words instead of being printed as a
// distance.
std::string DifficultyLine(const DifficultyFigures& f) {
    return "level " + std::to_string(f.level) + ": random routes won " + std::to_string(f.routesWon) +
           " of " + std::to_string(f.routesTried) + ", timing window " + Format("%.1f", f.window()) + " of " +
           Format("%.1f", kSweepSpan) + " s, " +
           (f.hazardGap < 0 ? std::string("no hazard")
                            : Format("nearest hazard %.1f from the hint path", f.hazardGap));
}

std::string DifficultyReport(const std::vector<DifficultyFigures>& levels) {
    std::string out;
    for (auto& f : levels)
        out += DifficultyLine(f) + "\n";
    out +=
        "\n| chapter | levels | random routes won | timed levels | finale: random routes won | hazard on or "
        "beside the hint path |\n";
    out += "|---|---|---|---|---|---|\n";
    int won = 0, tried = 0, timed = 0, late = 0, lateNear = 0;
    // Counted over all the given levels, apart from the chapters, for the closing sentence.
    for (auto& f : levels)
        if (f.level >= 11) late++, lateNear += f.nearRoute() ? 1 : 0;
    for (const Chapter& c : kChapters) {
        int w = 0, t = 0, tm = 0, n = 0, near = 0;
        const DifficultyFigures* finale = nullptr;
        for (auto& f : levels) {
            if (f.level < c.first || f.level > c.last) continue;
            // Wins and tries are pooled before dividing, so a level with more tries weighs more: 3
            // of 10 and 0 of 30 give 7.5 %.
            w += f.routesWon, t += f.routesTried, tm += f.timed() ? 1 : 0, ++n;
            near += f.nearRoute() ? 1 : 0;
            // Stays null when the chapter's last level was not measured; the table then shows a
            // dash.
            if (f.level == c.last) finale = &f;
        }
        // A chapter with no measured level gets no row, so a partial run gives a short table.
        if (n == 0) continue;
        won += w, tried += t, timed += tm;
        out += "| " + std::string(c.name) + " | " + std::to_string(c.first) + "–" + std::to_string(c.last) +
               " | " + Format("%.1f %%", t ? 100.0 * w / t : 0) + " | " + std::to_string(tm) + " of " +
               std::to_string(n) + " | " +
               (finale ? std::to_string(finale->routesWon) + " of " + std::to_string(finale->routesTried)
                       : "–") +
               " | " + std::to_string(near) + " of " + std::to_string(n) + " |\n";
    }
    out += "\nall: random routes won " + std::to_string(won) + " of " + std::to_string(tried) +
           Format(" (%.0f %%)", tried ? 100.0 * won / tried : 0) + "; " + std::to_string(timed) + " of " +
           std::to_string(levels.size()) + " levels need timing";
    if (late > 0)
        out += "; from level 11 on, " + std::to_string(lateNear) + " of " + std::to_string(late) +
               Format(" have a hazard within %.1f of the hint path", kBesideRoute);
    out += "\n";
    return out;
}

// Returns one sentence for each goal missed; an empty list means all the goals that apply are met.
std::vector<std::string> DifficultyGoalsMissed(const std::vector<DifficultyFigures>& levels) {
    std::vector<std::string> missed;
    int timed = 0, late = 0, lateNear = 0;
    for (auto& f : levels) {
        timed += f.timed() ? 1 : 0;
        if (f.level >= 11) late++, lateNear += f.nearRoute() ? 1 : 0;
        // Levels 10, 20 and so on; level 2 also closes a chapter but is not held to this limit.
        bool finale = f.level >= 10 && f.level % 10 == 0;
        // A share exactly at the limit still passes.
        if (finale && f.routesTried > 0 && float(f.routesWon) > kFinaleShareAllowed * float(f.routesTried))
            missed.push_back("level " + std::to_string(f.level) + " closes a chapter but random routes won " +
                             std::to_string(f.routesWon) + " of " + std::to_string(f.routesTried) +
                             Format(" (at most %.0f %%)", 100.0 * kFinaleShareAllowed));
    }
    // The timed count is judged over the whole game only.
    if (levels.size() >= 80 && timed < kTimedLevelsWanted)
        missed.push_back(std::to_string(timed) + " levels need timing (at least " +
                         std::to_string(kTimedLevelsWanted) + ")");
    // Exactly half is not enough: 10 of 20 is reported and 11 of 20 passes. With no level from 11
    // on the goal does not apply.
    if (late > 0 && 2 * lateNear <= late)
        missed.push_back("from level 11 on only " + std::to_string(lateNear) + " of " + std::to_string(late) +
                         " levels have a hazard on or beside the hint path (most should)");
    return missed;
}

std::string FirstDifference(const std::string& want, const std::string& got) {
    if (want == got) return "";
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // A last line without a newline still counts, and a closing newline adds no empty line
            // after it.
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    std::vector<std::string> w = lines(want), g = lines(got);
    for (size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
        std::string lw = i < w.size() ? w[i] : "(end)", lg = i < g.size() ? g[i] : "(end)";
        if (lw != lg) return "line " + std::to_string(i + 1) + ": want \"" + lw + "\", got \"" + lg + "\"";
    }
    // Reached when all the lines agree but the texts do not, as when only one of them ends in a
    // newline.
    return "the line ends differ";
}

std::string DifficultyPlot(const std::vector<DifficultyFigures>& levels) {
    // The margins leave a field of 800 by 250, so each of the 80 levels gets a slot 10 wide.
    const double W = 900, H = 340, left = 50, right = 50, top = 30, bottom = 60;
    const double pw = W - left - right, ph = H - top - bottom;
    const int n = 80;
    const double bw = pw / n;
    // The left edge of a level's slot: 50 for level 1 and 150 for level 11.
    auto X = [&](double level) { return left + (level - 1) * bw; };
    std::string s = Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                           "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"11\">\n",
                           W, H, W, H);
    s += Format("<rect width=\"%.0f\" height=\"%.0f\" fill=\"#ffffff\"/>\n", W, H);
    // Chapters as alternating bands with their names.
    int band = 0;
    for (const Chapter& c : kChapters) {
        // One past the last level, so the band covers that level's slot too: the first chapter
        // runs from 50 to 70.
        double x0 = X(c.first), x1 = X(c.last + 1);
        if (band++ % 2 == 0)
            s += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f1f1f6\"/>\n", x0,
                        top, x1 - x0, ph);
        s += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#555\">", (x0 + x1) / 2,
                    H - bottom + 30) +
             c.name + "</text>\n";
    }
    // Grid and axes: random wins 0..100 % on the left, the timing window 0..5.6 s on the right.
    for (int g = 0; g <= 4; ++g) {
        // SVG counts y downwards, so the line for 0 is at 280 and the one for the top value at 30.
        double y = top + ph - ph * g / 4;
        s += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", left, y,
                    left + pw, y);
        s += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" fill=\"#2c6fbb\">%.0f%%</text>\n",
                    left - 4, y + 4, 25.0 * g);
        s += Format("<text x=\"%.1f\" y=\"%.1f\" fill=\"#d9622b\">%.1fs</text>\n", left + pw + 4, y + 4,
                    kSweepSpan * g / 4);
    }
    for (int lv = 10; lv <= n; lv += 10)
        s += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#333\">%.0f</text>\n",
                    X(lv) + bw / 2, H - bottom + 14, lv);
    std::string line;
    for (auto& f : levels) {
        if (f.level < 1 || f.level > n) continue;
        double share = f.routesTried ? double(f.routesWon) / f.routesTried : 0;
        // A share of one half gives a bar 125 high whose top is at 155. Without tries the bar has
        // no height.
        double h = ph * share;
        s += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#2c6fbb\"/>\n",
                    X(f.level) + 1, top + ph - h, bw - 2, h);
        double y = top + ph - ph * f.window() / kSweepSpan;
        // Points are joined in the order of the list, so the levels should come in rising order
        // for the line to run from left to right.
        line += (line.empty() ? "" : " ") + Format("%.1f,%.1f", X(f.level) + bw / 2, y);
        // A tick under the bar: a hazard lies on or beside the hint path.
        if (f.nearRoute())
            s += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"4\" fill=\"#c0392b\"/>\n",
                        X(f.level) + 1, top + ph + 2, bw - 2);
        if (f.timed())
            s += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"#d9622b\"/>\n", X(f.level) + bw / 2,
                        y);
    }
    // Written after the loop so that the line is drawn over the bars; with no level in range it is
    // left out.
    if (!line.empty())
        s += "<polyline points=\"" + line + "\" fill=\"none\" stroke=\"#d9622b\" stroke-width=\"1.5\"/>\n";
    s += Format("<text x=\"%.1f\" y=\"18\" fill=\"#2c6fbb\">bars: random routes won</text>\n", left);
    s += Format(
        "<text x=\"%.1f\" y=\"18\" text-anchor=\"end\" fill=\"#d9622b\">line: timing window of the hint "
        "path (dots: levels that need timing)</text>\n",
        left + pw);
    s += Format("<text x=\"%.1f\" y=\"%.1f\" fill=\"#c0392b\">red ticks: a hazard within %.1f of the hint "
                "path</text>\n",
                left, H - 8, kBesideRoute);
    s += "</svg>\n";
    return s;
}

} // namespace lq

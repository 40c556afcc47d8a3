// Level-change cost: building a 300-object level template and making its capture copy, against the
// 16.67 ms frame budget and an empty scene step measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Templates.h"

using namespace lq;

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kGroups = 23;
// The benchmark names and the check in BM_BuildTemplate spell out 300, so changing either count
// makes that benchmark skip itself until they are changed too.
constexpr int kItemsPerGroup = 12; // 1 root + 23 groups + 276 items = 300 objects

enum class Kind { Wall, Hazard, Pickup };

struct BenchBody : Component {
    float speed = 1;
    Vector3 velocity{};
    bool kinematic = false;
    Ref<GameObject> target;
    Ref<Transform> anchor;
};
struct BenchSprite : Component {
    std::string sprite;
    Color color{};
    int order = 0;
    Kind kind = Kind::Wall;
};
// The references here name objects and a component, singly and in a list, so a build has links to
// resolve across groups as well as plain values to copy.
struct BenchTrigger : Component {
    std::vector<Ref<GameObject>> watch;
    bool once = true;
    Ref<BenchBody> body;
};

LQ_REFLECT(BenchBody) {
    // The numbers repeat the order of the enumerators in Kind and must move with them; the names
    // are the strings a template writes for "kind".
    ReflectEnum<Kind>({{"Wall", 0}, {"Hazard", 1}, {"Pickup", 2}});
    Reflect<BenchBody>("BenchBody")
        .field("speed", &BenchBody::speed)
        .field("velocity", &BenchBody::velocity)
        .field("kinematic", &BenchBody::kinematic)
        .field("target", &BenchBody::target)
        .field("anchor", &BenchBody::anchor);
}
LQ_REFLECT(BenchSprite) {
    Reflect<BenchSprite>("BenchSprite")
        .field("sprite", &BenchSprite::sprite)
        .field("color", &BenchSprite::color)
        .field("order", &BenchSprite::order)
        .field("kind", &BenchSprite::kind);
}
LQ_REFLECT(BenchTrigger) {
    Reflect<BenchTrigger>("BenchTrigger")
        .field("watch", &BenchTrigger::watch)
        .field("once", &BenchTrigger::once)
        .field("body", &BenchTrigger::body);
}

// Must spell names exactly as MakeLevel does when it names groups and items: ItemPath(1, 4) gives
// "Group1/Item4".
std::string ItemPath(int g, int i) {
    return "Group" + std::to_string(g) + "/Item" + std::to_string(i);
}

// Each group of 12 items carries 12 sprites, 6 bodies (even i) and 3 triggers (i = 1, 5, 9). With
// the root's own trigger that makes 276 sprites, 138 bodies and 70 triggers.
Json MakeLevel() {
    Json level = {
        {"name", "Level"},
        {"components", Json::array({{{"type", "BenchTrigger"}, {"watch", {"Group0", "Group1/Item1"}}}})}};
    Json groups = Json::array();
    for (int g = 0; g < kGroups; ++g) {
        Json items = Json::array();
        for (int i = 0; i < kItemsPerGroup; ++i) {
            Json comps = Json::array();
            comps.push_back({{"type", "BenchSprite"},
                             {"sprite", "sprites/common/box_blue.svg"},
                             {"color", "#ffcc00"},
                             {"order", i},
                             {"kind", i % 3 == 0 ? "Hazard" : "Wall"}});
            // The target lies in the next group, so for most groups it names an object that comes
            // later in the document; the modulo wraps group 22 back to Group0.
            if (i % 2 == 0)
                comps.push_back({{"type", "BenchBody"},
                                 {"speed", 2.5 + i},
                                 {"velocity", {1, 0, 0}},
                                 {"target", ItemPath((g + 1) % kGroups, i)},
                                 {"anchor", "Group" + std::to_string(g)}});
            // These items have odd numbers and no body of their own. Their "body" names item i -
            // 1, which is 0, 4 or 8 and so has a BenchBody.
            if (i % 4 == 1)
                comps.push_back({{"type", "BenchTrigger"},
                                 {"watch", {ItemPath(g, i - 1), ItemPath((g + 3) % kGroups, i), "."}},
                                 {"body", ItemPath(g, i - 1)}});
            items.push_back({{"name", "Item" + std::to_string(i)},
                             {"layer", 8 + i % 4},
                             {"transform", {{"position", {i * 0.5, g * 0.25, 0}}, {"rotation", i * 15}}},
                             {"components", comps}});
        }
        groups.push_back({{"name", "Group" + std::to_string(g)}, {"children", items}});
    }
    level["children"] = groups;
    return level;
}

// Built on the first call and then kept. Each benchmark that uses it calls it once before its
// timed loop, so generating the JSON is not part of a sample.
const Json& Level() {
    static const Json level = MakeLevel();
    return level;
}

// Filled by the benchmarks and read by main after they have run. The key is the row's label in the
// table, and the map prints rows in alphabetical order.
std::map<std::string, std::vector<double>> g_samples; // milliseconds per iteration

// Times the whole of `body`, so it suits only cases with no untimed cleanup. The library takes
// seconds, while the samples are kept in milliseconds.
template <class F> void Timed(benchmark::State& state, const char* name, F&& body) {
    auto& samples = g_samples[name];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);
    }
}

// Takes a copy because sorting would reorder the caller's samples. An even count averages the
// middle two: 1, 2, 3, 10 gives 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_EmptySceneStep(benchmark::State& state) {
    Scene scene;
    Timed(state, "empty scene step", [&] { scene.Step(1.0f / 60.0f); });
}

void BM_BuildTemplate(benchmark::State& state) {
    // Build is not handed this scene, yet its objects are counted in it below, so the scene must
    // exist before the first build.
    Scene scene;
    std::vector<std::string> errors;
    GameObject* check = Templates::Build(Level(), "bench.json", nullptr, &errors);
    if (!check || scene.objects().size() != 300) {
        state.SkipWithError("the generated level does not build into 300 objects");
        return;
    }
    // Removes the trial level so that timed builds start without it.
    Scene::DestroyImmediate(check);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        GameObject* root = Templates::Build(Level(), "bench.json");
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        g_samples["build 300-object template"].push_back(s * 1000.0);
        // Runs after the clock has stopped, so destruction is left out of the sample; this is why
        // the loop does not use Timed.
        Scene::DestroyImmediate(root);
    }
}

void BM_CloneLevel(benchmark::State& state) {
    Scene scene;
    GameObject* level = Templates::Build(Level(), "bench.json");
    auto* captureParent = new GameObject("CaptureParent");
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        GameObject* copy = Instantiate(level, captureParent->transform());
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        g_samples["clone 300-object level"].push_back(s * 1000.0);
        // Removing the copy outside the timed span keeps copies from piling up from one iteration
        // to the next.
        Scene::DestroyImmediate(copy);
    }
}

// What a level change costs: the old level and its copy go, the new level and its copy come.
void BM_LevelChange(benchmark::State& state) {
    Scene scene;
    auto* levelParent = new GameObject("LevelParent");
    auto* captureParent = new GameObject("CaptureParent");
    GameObject* level = Templates::Build(Level(), "bench.json", levelParent->transform());
    GameObject* copy = Instantiate(level, captureParent->transform());
    // The lambda holds both pointers by reference: each iteration destroys the pair left by the
    // previous one and leaves a new pair behind. The untimed pair above serves the first
    // iteration.
    Timed(state, "level change (destroy 2, build, clone)", [&] {
        Scene::DestroyImmediate(level);
        Scene::DestroyImmediate(copy);
        level = Templates::Build(Level(), "bench.json", levelParent->transform());
        copy = Instantiate(level, captureParent->transform());
    });
}

} // namespace

// Manual time makes the library report what SetIterationTime was given, not the length of the
// whole loop.
BENCHMARK(BM_EmptySceneStep)->UseManualTime();
BENCHMARK(BM_BuildTemplate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneLevel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelChange)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // If a filter left this benchmark out, the lookup adds an empty entry, the median is 0 and the
    // last column prints 0.0 instead of dividing by zero.
    double empty = Median(g_samples["empty scene step"]);
    std::printf("\n%-42s %12s %14s %14s\n", "median per iteration", "ms", "of 16.67 ms", "x empty step");
    for (auto& [name, samples] : g_samples) {
        double m = Median(samples);
        // A median of 5 ms prints as 30.00% of the frame, and as 2500.0 empty steps if one takes
        // 0.002 ms.
        std::printf("%-42s %12.4f %13.2f%% %14.1f\n", name.c_str(), m, 100.0 * m / kFrameBudgetMs,
                    empty > 0 ? m / empty : 0.0);
    }
    return 0;
}

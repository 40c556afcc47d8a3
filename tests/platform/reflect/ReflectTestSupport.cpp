/*
 * Implements the test components and the fixture behind the template and clone tests. Mover and
 * Marker append each lifecycle call to g_calls, and the LQ_REFLECT blocks list the names by which
 * JSON reaches their fields. The fixture gives each test a temporary resource folder and collects
 * error lines, then undoes both.
 */
#include "ReflectTestSupport.h"

#include <mutex>

namespace lqtest {

std::vector<std::string> g_calls;

// Copies speed and target as they are at this moment, so a test can tell whether they were filled
// in before Awake ran.
void Mover::Awake() {
    awakeSpeed = speed;
    awakeTarget = target.get();
    g_calls.push_back("Awake " + name());
}
void Mover::OnEnable() {
    g_calls.push_back("OnEnable " + name());
}
void Mover::Start() {
    g_calls.push_back("Start " + name());
}
void Mover::OnDestroy() {
    g_calls.push_back("OnDestroy " + name());
}
void Mover::Ping() {
    g_calls.push_back("Ping " + name());
}
void Marker::Awake() {
    // The prefix tells this call from Mover's on the same object.
    g_calls.push_back("Marker.Awake " + name());
}

LQ_REFLECT(Mover) {
    // The numbers follow the order of the enumerators in Mode and must change with it.
    ReflectEnum<Mode>({{"Idle", 0}, {"Run", 1}, {"Jump", 2}});
    Resources::RegisterLoader(typeid(TestSprite),
                              [](const std::string& path, std::string& err) -> std::shared_ptr<Asset> {
                                  // Searching backwards from position 0 can match only at the
                                  // start, so "missing/a" fails and "art/missing/a" loads.
                                  if (path.rfind("missing/", 0) == 0) {
                                      err = "no sprite file " + path;
                                      return nullptr;
                                  }
                                  return std::make_shared<TestSprite>();
                              });
    // awakeSpeed and awakeTarget are not listed, so their values come from Awake alone.
    Reflect<Mover>("Mover")
        .field("speed", &Mover::speed)
        .field("count", &Mover::count)
        .field("flag", &Mover::flag)
        .field("label", &Mover::label)
        .field("dir", &Mover::dir)
        .field("tint", &Mover::tint)
        .field("mode", &Mover::mode)
        .field("mask", &Mover::mask)
        .field("target", &Mover::target)
        .field("pivot", &Mover::pivot)
        .field("buddy", &Mover::buddy)
        .field("stops", &Mover::stops)
        .field("sprite", &Mover::sprite)
        .field("onClick", &Mover::onClick)
        .method("Ping", &Mover::Ping);
}

LQ_REFLECT(Marker) {
    Reflect<Marker>("Marker").field("id", &Marker::id);
}

void ReflectTest::SetUp() {
    g_calls.clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "lq-reflect-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the path is
    // taken from it afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oldRoot_ = Resources::Root();
    Resources::SetRoot(dir_.string());
    sink_ = Log::AddSink([this](Log::Level level, std::string_view line) {
        if (level == Log::Level::Error) logged.emplace_back(line);
    });
}

void ReflectTest::TearDown() {
    // The sink captures `this`, so it must be gone before the fixture is.
    Log::RemoveSink(sink_);
    Resources::SetRoot(oldRoot_);
    // Cached templates are keyed by path; the next test writes its own files under the same names.
    Resources::UnloadUnusedAssets();
    std::error_code ec;
    // The error_code overload reports a failed delete without throwing.
    std::filesystem::remove_all(dir_, ec);
}

void ReflectTest::Write(const std::string& resourcePath, const std::string& json) {
    std::filesystem::path file = dir_ / (resourcePath + ".json");
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary) << json;
}

GameObject* ReflectTest::BuildText(const std::string& json, std::vector<std::string>* errors,
                                   Transform* parent) {
    // Parent and errors swap places in this call.
    return Templates::Build(Json::parse(json), "lv.json", parent, errors);
}

} // namespace lqtest

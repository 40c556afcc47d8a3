#pragma once
// Small component types for the template, clone and save tests, and a fixture with its own
// resource folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Templates.h"

namespace lqtest {

using namespace lq;

/// Lifecycle calls as "Awake Body", "OnEnable Body", "Start Body".
extern std::vector<std::string> g_calls;

enum class Mode { Idle, Run, Jump };

/// Loads for any path except those under "missing/".
struct TestSprite : Asset {};

struct Mover : Component {
    float speed = 1;
    int count = 0;
    bool flag = false;
    std::string label;
    Vector3 dir{};
    Color tint{};
    Mode mode = Mode::Idle;
    LayerMask mask;
    Ref<GameObject> target;
    Ref<Transform> pivot;
    Ref<Mover> buddy;
    std::vector<Ref<GameObject>> stops;
    std::shared_ptr<TestSprite> sprite;
    UiEvent onClick;

    // What Awake saw: fields and references must be in place before it runs.
    float awakeSpeed = -1;
    GameObject* awakeTarget = nullptr;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void Ping();
};

struct Marker : Component {
    int id = 0;
    void Awake() override;
};

/// Never registered: cloning and saving must leave it out.
struct Unlisted : Component {};

class ReflectTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    /// Writes resources/<resourcePath>.json in the test's own resource folder.
    void Write(const std::string& resourcePath, const std::string& json);
    GameObject* BuildText(const std::string& json, std::vector<std::string>* errors = nullptr,
                          Transform* parent = nullptr);

    Scene scene;
    std::vector<std::string> logged; // Log::Error lines
    std::filesystem::path dir_;

  private:
    std::string oldRoot_;
    int sink_ = 0;
};

/// The object at `path` below `go` ("A/B"), or null.
inline GameObject* Child(GameObject* go, const std::string& path) {
    Transform* t = go->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

} // namespace lqtest

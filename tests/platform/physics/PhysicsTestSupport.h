/*
 * Shared helpers for the physics tests: short builders for objects, boxes and bodies, a component
 * that records contacts, and a fixture that drives the scene in fixed steps. The contact log and
 * the layer collision table are global state, so the fixture resets them around each test.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PolygonCollider.h"

namespace lq::test {

/// Writes every contact callback its object receives into one shared log: "<object> enter <other>".
struct ContactLog : Component {
    // A static inside an inline function gives the whole program one log, with no separate
    // definition in a source file.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static int Count(const std::string& line) {
        int n = 0;
        for (auto& l : Lines())
            n += l == line;
        return n;
    }
    void OnTriggerEnter(Collider* other) override { Lines().push_back(name() + " enter " + other->name()); }
    void OnTriggerExit(Collider* other) override { Lines().push_back(name() + " exit " + other->name()); }
    // Solid contacts are logged as "collide", triggers as "enter", so Count, which matches whole
    // lines, tells them apart. `last` holds only the latest collision.
    void OnCollisionEnter(const Collision& c) override {
        Lines().push_back(name() + " collide " + c.gameObject()->name);
        last = c;
    }
    Collision last;
};

inline GameObject* MakeObject(const std::string& name, Vector2 pos, int layer = 0) {
    auto* go = new GameObject(name);
    go->layer = layer;
    go->transform()->SetPosition(Vector3(pos));
    return go;
}

inline BoxCollider* AddBox(GameObject* go, Vector2 size, bool trigger = false) {
    auto* b = go->AddComponent<BoxCollider>();
    b->size = {size.x, size.y, 1};
    b->isTrigger = trigger;
    return b;
}

inline Rigidbody* AddBody(GameObject* go, bool gravity = false) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    return rb;
}

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Physics::ResetLayerCollisions();
        ContactLog::Lines().clear();
    }
    // Resets again after the test, so changed layer rules do not reach tests that use another
    // fixture.
    void TearDown() override { Physics::ResetLayerCollisions(); }
    /// Runs whole frames at 50 fps, one fixed step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            scene.Step(0.02f);
    }
    Scene scene;
};

} // namespace lq::test

#pragma once
// A headless scene stepped at 1/60 s with helpers to build small trap fixtures in code.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace lqtest {

using namespace lq;

class TrapScene : public ::testing::Test {
  protected:
    /// Steps whole frames until game time reaches `t` seconds.
    void RunUntil(double t) {
        while (Time::timeAsDouble() + 1e-6 < t)
            scene.Step(1.0f / 60.0f);
    }
    static GameObject* Make(const std::string& name, Vector3 pos = {}, Transform* parent = nullptr) {
        auto* go = new GameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->SetPosition(pos);
        return go;
    }

    Scene scene;
};

} // namespace lqtest

#pragma once
// Small level fixtures built in code: a level root with its content, hint and marker, plus helpers
// to make sprites, skeletons and plain objects under it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level/LevelContent.h"
#include "level/handHint.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/SkeletonData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/PolylineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace lq::test {

constexpr float kFrame = 1.0f / 60.0f;

inline GameObject* Child(GameObject* parent, const std::string& name, Vector3 pos = {}) {
    auto* go = new GameObject(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(pos);
    return go;
}

/// Skeleton data with a few one-second animations and no parts (nothing to draw, time still runs).
inline std::shared_ptr<SkeletonData> TinySkeleton() {
    auto data = std::make_shared<SkeletonData>();
    for (const char* n : {"idle", "click", "release", "walk"}) {
        SkeletonData::Animation a;
        a.name = n;
        a.duration = 1.0f;
        data->animations[n] = a;
    }
    return data;
}

inline SkeletonAnimation* Skeleton(GameObject* parent, const std::string& name, bool active = true) {
    auto* go = Child(parent, name);
    auto* ske = go->AddComponent<SkeletonAnimation>();
    ske->skeletonData = TinySkeleton();
    ske->SetAnimation(0, "idle", true);
    go->SetActive(active);
    return ske;
}

inline SpriteRenderer* Picture(GameObject* parent, const std::string& name, float alpha) {
    auto* sr = Child(parent, name)->AddComponent<SpriteRenderer>();
    sr->color.a = alpha;
    return sr;
}

/// A level root with LevelContent, an inactive hint hand (with a polyline) and its marker `stt`.
/// The root starts inactive, like a template being built: fill the fields, then Activate() runs
/// Awake and OnEnable for the whole tree.
struct LevelFixture {
    GameObject* root = nullptr;
    LevelContent* level = nullptr;
    handHint* hint = nullptr;
    GameObject* stt = nullptr;

    void Activate() { root->SetActive(true); }

    LevelFixture() {
        root = new GameObject("Level");
        root->SetActive(false);
        auto* hintGo = Child(root, "Hint", {1, 2, 5});
        hintGo->AddComponent<PolylineRenderer>();
        hint = hintGo->AddComponent<handHint>();
        hintGo->SetActive(false);
        stt = Child(root, "stt");
        level = root->AddComponent<LevelContent>();
        level->ObjHint = hint;
        level->stt = stt;
    }
};

class SceneTest : public ::testing::Test {
  protected:
    Scene scene; // owns the test's clock, tweens and routines
};

} // namespace lq::test

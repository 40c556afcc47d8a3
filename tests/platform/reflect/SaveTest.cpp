/*
 * Checks Templates::Save against Templates::Build: a scene tree is built from JSON text, saved
 * back to JSON, and compared with the JSON expected for it. The first test goes round twice, so
 * the saved text must also load again and save to itself. The second covers content that a saved
 * tree cannot hold, which is left out with a logged line.
 */
#include <gmock/gmock.h>

#include "ReflectTestSupport.h"

using namespace lqtest;
using ::testing::HasSubstr;

TEST_F(ReflectTest, SaveThenLoadGivesTheSameTree) {
    // The target "Grip" is relative to the Hand here; once the prefab is flattened into the level
    // it has to be saved as "Hand/Grip".
    Write("prefabs/Hand", R"({"name": "Hand", "layer": 11, "tag": "Player",
        "components": [{"type": "Mover", "speed": 0.3, "target": "Grip", "mode": "Run"}],
        "children": [{"name": "Grip", "active": false}]})");
    GameObject* level = BuildText(R"({"name": "Level",
        "transform": {"position": [1, 2, 0], "rotation": 30, "scale": 2},
        "components": [{"type": "Mover", "label": "root", "pivot": "Hand/Grip", "buddy": "Hand", "stops": [".", "Hand"],
                        "tint": [1, 0.5, 0.25, 1], "mask": [9], "sprite": "sprites/a.svg",
                        "onClick": [{"target": "Hand", "method": "Ping"}]},
                       {"type": "Marker", "id": 2, "enabled": false}],
        "children": [{"prefab": "prefabs/Hand", "transform": {"rotation": [10, 0, 0], "scale": [1, 2, 1]}}]})");
    ASSERT_NE(level, nullptr);

    Json saved = Templates::Save(level);
    // A flat tree with defaults left out and references as paths from the saved root.
    Json expected = Json::parse(R"({"name": "Level",
        "transform": {"position": [1, 2, 0], "rotation": 30, "scale": 2},
        "components": [{"type": "Mover", "label": "root", "pivot": "Hand/Grip", "buddy": "Hand", "stops": [".", "Hand"],
                        "tint": [1, 0.5, 0.25, 1], "mask": [9], "sprite": "sprites/a.svg",
                        "onClick": [{"target": "Hand", "method": "Ping"}]},
                       {"type": "Marker", "id": 2, "enabled": false}],
        "children": [{"name": "Hand", "layer": 11, "tag": "Player",
                      "transform": {"rotation": [10, 0, 0], "scale": [1, 2, 1]},
                      "components": [{"type": "Mover", "speed": 0.3, "target": "Hand/Grip", "mode": "Run"}],
                      "children": [{"name": "Grip", "active": false}]}]})");
    // Json equality compares numbers exactly, so the Hand's speed must be saved as 0.3 and not as
    // the widened float 0.300000012. The uniform scale must likewise come back as 2 rather than
    // [2, 2, 2].
    EXPECT_EQ(saved, expected) << saved.dump(2);
    EXPECT_TRUE(logged.empty());

    std::vector<std::string> errors;
    GameObject* again = Templates::Build(saved, "saved.json", nullptr, &errors);
    ASSERT_NE(again, nullptr) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(Templates::Save(again), saved);
    auto* m = again->GetComponent<Mover>();
    // The first tree is still there with the same names, so comparing pointers shows that the path
    // resolved inside the new one.
    EXPECT_EQ(m->pivot.get(), again->transform()->Find("Hand/Grip"));
    EXPECT_FALSE(again->GetComponent<Marker>()->enabled());
}

TEST_F(ReflectTest, SaveCannotWriteReferencesLeavingTheTree) {
    auto* outside = new GameObject("Outside");
    GameObject* go = BuildText(R"({"name": "Level", "components": [{"type": "Mover"}]})");
    ASSERT_NE(go, nullptr);
    go->GetComponent<Mover>()->target = outside;
    go->AddComponent<Unlisted>();
    Json saved = Templates::Save(go);
    EXPECT_FALSE(saved["components"][0].contains("target")); // null is the default: nothing to write
    ASSERT_EQ(saved["components"].size(), 1u);               // the unregistered component is left out
    // One line for each omission, the reference first and the component after it.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged[0], HasSubstr("Mover.target refers to \"Outside\" outside the saved tree"));
    EXPECT_THAT(logged[1], HasSubstr("unregistered type lqtest::Unlisted"));
}

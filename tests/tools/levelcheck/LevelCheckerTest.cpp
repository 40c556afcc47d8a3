// The level checker finds broken templates and tells a won level from one that is not.
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LevelContract.h"
#include "LevelRunner.h"

namespace lq {
namespace {

using nlohmann::json;

// A small level built from the shipped prefabs: hero bottom left, target up right, nothing between.
json MiniLevel() {
    // ObjHint and stt refer to objects by name, so the HintHand and Stt children below must keep
    // those names.
    json lc = {{"type", "LevelContent"}, {"ObjHint", "HintHand"}, {"stt", "Stt"}};
    // Each list is written out empty because the contract reports an absent one by name. A newly
    // required array has to be added here too, or the well-formed level stops being well formed.
    for (const char* a :
         {"ObjectDelete", "offWin", "offClose", "ObjectShowWin", "ObjectShowClose", "ShowWin", "ShowOver",
          "off", "skeShowWin", "skeShowOver", "skeOffWin", "skeOffClose", "ShowPosClose2", "OffPosClose2",
          "ShowPosClose3", "OffPosClose3", "objectShowSkip", "objectOffSkip"})
        lc[a] = json::array();
    // The breaking cases reach children by index: 2 is HandRig, 3 is the target and 5 is HintHand.
    // Append new children at the end, or those cases will damage the wrong object.
    return {
        {"name", "mini"},
        {"components", json::array({lc})},
        {"children",
         json::array({
             {{"prefab", "prefabs/Bounds"}, {"name", "Bounds"}},
             {{"prefab", "prefabs/Hero"}, {"name", "Hero"}, {"transform", {{"position", {-3.2, -5.3, 0}}}}},
             {{"prefab", "prefabs/HandRig"},
              {"name", "HandRig"},
              {"overrides",
               {{"Hand",
                 {{"transform", {{"position", {-2.05, -5.33, 0}}}},
                  {"components",
                   json::array({{{"type", "DragHand"}, {"Lvme", "."}, {"ObjectHint", "HintHand"}}})}}},
                {"Arm",
                 {{"components", json::array({{{"type", "Rope"}, {"frontEnd", "Hero/Shoulder"}}})}}}}}},
             {{"prefab", "prefabs/Target"}, {"name", "target"}, {"transform", {{"position", {1.0, 1.0, 0}}}}},
             {{"prefab", "prefabs/Stt"}, {"name", "Stt"}},
             {{"prefab", "prefabs/HintHand"},
              {"name", "HintHand"},
              {"children",
               json::array({{{"name", "p0"}, {"transform", {{"position", {1.0, 1.0, 0}}}}},
                            {{"name", "p1"}, {"transform", {{"position", {-2.79, -5.33, 0}}}}}})}},
         })},
    };
}

// A failed build is recorded as a test failure without stopping, and the contract is checked only
// if a root exists. An empty result therefore means "no breach" only when the build expectation
// also held.
std::vector<std::string> Breaches(const json& level) {
    LevelRunner run;
    std::vector<std::string> errors, breaches;
    EXPECT_TRUE(run.Build(level, "mini.json", errors)) << (errors.empty() ? "" : errors[0]);
    if (run.root()) CheckContract("mini.json", level, run.root(), breaches);
    return breaches;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    // This is a substring match on any line, so a case passes even if its damage causes further
    // breaches beside the expected one.
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(LevelChecker, AWellFormedLevelMeetsTheContract) {
    auto b = Breaches(MiniLevel());
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(b.empty()) << b.front();
}

TEST(LevelChecker, NamesEachBreachWithItsObject) {
    // Each case damages one thing and expects a line made of the level file, the object's path and
    // the breach. The root's path is written as ".", and a nested object's as "HandRig/Hand".
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* line;
    } cases[] = {
        {"missing ending array", [](json& j) { j["components"][0].erase("offWin"); },
         "mini.json: .: LevelContent has no array \"offWin\""},
        {"hand of another level",
         [](json& j) { j["children"][2]["overrides"]["Hand"]["components"][0]["Lvme"] = nullptr; },
         "mini.json: HandRig/Hand: DragHand.Lvme is not the root's LevelContent"},
        {"one hint point", [](json& j) { j["children"][5]["children"].erase(1); },
         "mini.json: HintHand: the hint path has 1 points"},
        {"solid target",
         [](json& j) {
             j["children"][3]["components"] = json::array({{{"type", "BoxCollider"}, {"isTrigger", false}}});
         },
         "mini.json: target: a target without a trigger collider"},
        {"no stt", [](json& j) { j["components"][0]["stt"] = nullptr; },
         "mini.json: .: LevelContent.stt is not set"},
        {"trap without collider",
         [](json& j) {
             j["children"].push_back({{"name", "Spike"}, {"tag", "Player"}});
         },
         "mini.json: Spike: tagged \"Player\" but has no collider"},
        {"hazard that names no lose pose",
         [](json& j) {
             // The saw carries no tag, so layer 9 with a trigger collider is what has to mark it
             // as able to end the level.
             j["children"].push_back(
                 {{"name", "Saw"},
                  {"layer", 9},
                  {"components", json::array({{{"type", "CircleCollider"}, {"isTrigger", true}}})}});
         },
         "mini.json: Saw: can end the level but names no lose pose"},
        {"trap naming a pose the level lacks",
         [](json& j) {
             j["children"].push_back(
                 {{"name", "Goat"},
                  {"tag", "Player2"},
                  {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                              {{"type", "CatchPose"}, {"pose", "LoseButted"}}})}});
         },
         "mini.json: Goat: names the lose pose \"LoseButted\", which is not in LevelContent.catchPoses"},
        {"second hero beside the pose",
         [](json& j) {
             // OwnPose is a real child, listed in ShowPosClose2, so the complaint is about two
             // pictures of one loss and not about a name that leads nowhere.
             j["children"].push_back({{"name", "OwnPose"}, {"active", false}});
             j["components"][0]["ShowPosClose2"] = json::array({"OwnPose"});
             j["children"].push_back(
                 {{"name", "Goose"},
                  {"tag", "Player2"},
                  {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                              {{"type", "CatchPose"}, {"pose", "LoseHurt"}}})}});
         },
         "mini.json: Goose: its loss shows \"OwnPose\" beside its lose pose \"LoseHurt\""},
        {"off the plane",
         [](json& j) {
             j["children"][3]["transform"]["position"] = {1.0, 1.0, 2.0};
         },
         "mini.json: target: plays off the plane"},
    };
    for (auto& c : cases) {
        // A fresh level for each case keeps one case's damage out of the next.
        json j = MiniLevel();
        c.breakIt(j);
        auto b = Breaches(j);
        EXPECT_TRUE(Has(b, c.line)) << c.what << ": " << (b.empty() ? "no breach" : b.front());
    }
}

// Which catch poses must take the trap's own picture of the catcher away: only those whose pose
// draws one (itself or a part of it), and any picture named is enough.
TEST(LevelChecker, APoseThatDrawsTheCatcherReplacesTheTrapsPicture) {
    struct Case {
        const char* poseSprite;
        bool onAPart;
        // Null leaves the "replaces" key out altogether, while an empty array writes it without
        // naming a picture. Both must count as naming nothing.
        json replaces;
        bool breach;
    } cases[] = {
        {"sprites/hero/lose_bitten.svg", false, nullptr, true},
        {"sprites/hero/lose_bitten.svg", false, json::array(), true},
        {"sprites/hero/lose_bitten.svg", false, json::array({"Hound"}), false},
        {"sprites/traps/piranha_2.svg", true, nullptr, true},
        {"sprites/traps/piranha_2.svg", true, json::array({"Hound"}), false},
        {"sprites/hero/lose_hurt.svg", false, nullptr, false}, // a sore hand draws no catcher
    };
    for (auto& c : cases) {
        json j = MiniLevel();
        json picture = {{"type", "SpriteRenderer"}, {"sprite", c.poseSprite}};
        json pose = {{"name", "OwnPose"}, {"active", false}};
        // The drawing sits either on a child of the pose or on the pose itself, because the check
        // has to look at the parts as well.
        if (c.onAPart)
            pose["children"] = json::array({{{"name", "Fish"}, {"components", json::array({picture})}}});
        else
            pose["components"] = json::array({picture});
        j["children"].push_back(pose);
        // Listing the pose here avoids the "not in LevelContent.catchPoses" breach, which would
        // upset the exact count at the end of the loop.
        j["components"][0]["catchPoses"] = json::array({"OwnPose"});
        json catchPose = {{"type", "CatchPose"}, {"pose", "OwnPose"}};
        if (!c.replaces.is_null()) catchPose["replaces"] = c.replaces;
        j["children"].push_back(
            {{"name", "Hound"},
             {"tag", "Player"},
             {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}, catchPose})}});
        auto b = Breaches(j);
        EXPECT_EQ(Has(b, "mini.json: Hound: its lose pose \"OwnPose\" draws the catcher on the hero"),
                  c.breach)
            << c.poseSprite << " replaces " << c.replaces.dump() << ": "
            << (b.empty() ? "no breach" : b.front());
        // The exact count shows that the trap is otherwise well formed, so the one breach can come
        // only from the rule under test.
        EXPECT_EQ(b.size(), c.breach ? 1u : 0u) << c.poseSprite << ": " << (b.empty() ? "" : b.front());
    }
}

TEST(LevelChecker, AStraightDragWinsAnOpenLevelButNotAWalledOne) {
    {
        // The inner block destroys this runner before the walled level is built, so the two levels
        // do not exist side by side.
        LevelRunner run;
        std::vector<std::string> errors;
        ASSERT_TRUE(run.Build(MiniLevel(), "mini.json", errors));
        PlayResult r = PlayPath(run, {{1.0f, 1.0f}});
        EXPECT_EQ(r.outcome, LevelRunner::Outcome::Won) << r.detail;
    }
    {
        // A wall across the screen between the hand and the target.
        json j = MiniLevel();
        // The wall spans x from -6 to 6 and y from -2.25 to -1.75. The hand starts at y -5.33 and
        // the target is at y 1, so a straight drag has to cross it.
        j["children"].push_back(
            {{"name", "Wall"},
             {"layer", 8},
             {"transform", {{"position", {0, -2.0, 0}}}},
             {"components", json::array({{{"type", "BoxCollider"}, {"size", {12, 0.5, 1}}}})}});
        LevelRunner run;
        std::vector<std::string> errors;
        ASSERT_TRUE(run.Build(j, "mini.json", errors));
        PlayResult r = PlayPath(run, {{1.0f, 1.0f}}, 6.0f);
        EXPECT_NE(r.outcome, LevelRunner::Outcome::Won);
        // The detail separates a drag that was stopped short from one that lost, which would also
        // satisfy "not won".
        EXPECT_EQ(r.detail, "released without grabbing the target");
    }
}

TEST(LevelChecker, AnArmAcrossAHazardLoses) {
    json j = MiniLevel();
    // The wire covers x from -1.42 to -0.42 around y -2.2. A line from the hero's position (-3.2,
    // -5.3) to the target (1, 1) passes that height at about x -1.13, inside the wire, while a
    // finger going up to (-2, 0) first passes it near x -2, clear to the left.
    j["children"].push_back(
        {{"name", "Wire"},
         {"tag", "Player"},
         {"layer", 9},
         {"transform", {{"position", {-0.92, -2.2, 0}}}},
         {"components",
          json::array({{{"type", "BoxCollider"}, {"size", {1.0, 0.2, 1}}, {"isTrigger", true}}})}});
    LevelRunner run;
    std::vector<std::string> errors;
    ASSERT_TRUE(run.Build(j, "mini.json", errors));
    // The finger goes round the wire, so only the arm lies across it.
    PlayResult r = PlayPath(run, {{-2.0f, 0.0f}, {1.0f, 1.0f}}, 6.0f, "", false);
    EXPECT_EQ(r.outcome, LevelRunner::Outcome::Lost);
    EXPECT_EQ(r.detail, "lost on the way");
    // The time bound makes sure the loss comes from the arm touching the wire during the drag and
    // not from something much later.
    EXPECT_LT(r.seconds, 4.0f);
}

} // namespace
} // namespace lq

/*
 * Builds object trees from JSON templates, given as text, as resource files or as Json in memory,
 * and checks the resulting objects, fields, references and lifecycle calls. Prefab tests layer a
 * hand inside a rig inside a level, to show whose values win and which root a path starts from.
 * Fault tests expect a null result, lines of file name plus JSON path, and object counts equal to
 * those taken before the build. The closing test covers the milder case, where unusable sounds and
 * pictures leave a null field in a tree that still builds. The tests read the lifecycle calls from
 * g_calls and the log lines from logged.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "ReflectTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/SpriteRenderer.h"

using namespace lqtest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Compares each axis on its own with a tolerance of 1e-4, since positions and scales pass through
// float arithmetic. A failure is reported at these lines, not at the caller's, so the axis is
// known but the call has to be found from the test name.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

} // namespace

TEST_F(ReflectTest, BuildsObjectsFieldsAndReferencesBeforeAwake) {
    auto* holder = new GameObject("Holder");
    // An offset parent tells local and world position apart: the root at local (1, 2, 0) must end
    // up at world (11, 2, 0).
    holder->transform()->SetLocalPosition({10, 0, 0});
    std::vector<std::string> errors;
    GameObject* root = BuildText(R"({
      "name": "Level", "tag": "Finish", "layer": 3,
      "transform": {"position": [1, 2], "rotation": 90, "scale": 2},
      "components": [{"type": "Mover", "speed": 4.5, "count": 3, "flag": true, "label": "hi", "dir": [1, 0, 0],
        "tint": "#ff0000", "mode": "Jump", "mask": [8, 9], "target": "Body/Hand", "pivot": ".", "buddy": "Body",
        "stops": ["Body", "Body/Hand", "."], "sprite": "sprites/ok.svg",
        "onClick": [{"target": "Body", "method": "Ping"}]}],
      "children": [
        {"name": "Body", "components": [{"type": "Mover", "speed": 2}], "children": [
          {"name": "Hand", "layer": 11, "transform": {"position": [0, 1, 0], "rotation": [0, 0, 45], "scale": [1, 2, 1]}}]},
        {"name": "Off", "active": false, "components": [{"type": "Marker", "id": 7}]}
      ]})",
                                 &errors, holder->transform());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(root->transform()->parent(), holder->transform());
    EXPECT_EQ(root->name, "Level");
    EXPECT_EQ(root->tag, "Finish");
    EXPECT_EQ(root->layer, 3);
    // Two numbers are enough for a position; z is then 0.
    ExpectNear(root->transform()->localPosition(), {1, 2, 0});
    ExpectNear(root->transform()->position(), {11, 2, 0});
    // A single rotation number means degrees about z, and a single scale number applies to all
    // three axes. The Hand below uses the three-number forms of both.
    EXPECT_NEAR(root->transform()->localEulerAngles().z, 90, 1e-3);
    ExpectNear(root->transform()->localScale(), {2, 2, 2});

    GameObject* body = Child(root, "Body");
    GameObject* hand = Child(root, "Body/Hand");
    GameObject* off = Child(root, "Off");
    ASSERT_TRUE(body && hand && off);
    EXPECT_EQ(hand->layer, 11);
    EXPECT_NEAR(hand->transform()->localEulerAngles().z, 45, 1e-3);
    ExpectNear(hand->transform()->localScale(), {1, 2, 1});
    // Children switched off are still built in full, so paths can reach them; only their lifecycle
    // calls are held back.
    EXPECT_FALSE(off->activeSelf());

    auto* m = root->GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->speed, 4.5f);
    EXPECT_EQ(m->count, 3);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->label, "hi");
    EXPECT_EQ(m->dir, (Vector3{1, 0, 0}));
    EXPECT_FLOAT_EQ(m->tint.r, 1);
    EXPECT_FLOAT_EQ(m->tint.g, 0);
    EXPECT_EQ(m->mode, Mode::Jump);
    // The mask is written as layer numbers and stored as bits: [8, 9] becomes 256 + 512 = 768.
    EXPECT_EQ(m->mask.value, (1u << 8) | (1u << 9));
    // The components stand before the children in the text, so "Body/Hand" names an object that
    // comes later. References can therefore only be resolved once the whole tree exists.
    EXPECT_EQ(m->target.get(), hand);
    // A lone dot names the root of the file's own tree, which lets an object refer to itself. The
    // field's type then picks what is stored: the transform here, the GameObject in stops[2].
    EXPECT_EQ(m->pivot.get(), root->transform());
    // The path names an object, but the field holds a Mover, so the reference goes to the Mover
    // component found on Body. An object without one is a fault, as the ReferenceWithoutComponent
    // case shows.
    EXPECT_EQ(m->buddy.get(), body->GetComponent<Mover>());
    ASSERT_EQ(m->stops.size(), 3u);
    EXPECT_EQ(m->stops[0].get(), body);
    EXPECT_EQ(m->stops[1].get(), hand);
    EXPECT_EQ(m->stops[2].get(), root);
    ASSERT_NE(m->sprite, nullptr);
    EXPECT_EQ(m->sprite->path, "sprites/ok.svg");

    // Fields and references were in place when Awake ran; the inactive child never woke.
    EXPECT_FLOAT_EQ(m->awakeSpeed, 4.5f);
    EXPECT_EQ(m->awakeTarget, hand);
    // ElementsAre fixes the order as well as the content: the parent comes before the child, and
    // each object gets Awake and OnEnable before the next one wakes. The Marker on Off must not
    // appear at all.
    EXPECT_THAT(g_calls, ElementsAre("Awake Level", "OnEnable Level", "Awake Body", "OnEnable Body"));
    g_calls.clear();
    // Start is put off until the first step of the scene, so building alone must not have recorded
    // it.
    scene.Step(1 / 60.f);
    EXPECT_THAT(g_calls, ElementsAre("Start Level", "Start Body"));
    g_calls.clear();
    // The event was written as a path plus a method name; invoking it must reach the component on
    // Body and not the Mover that owns the event.
    m->onClick.Invoke();
    EXPECT_THAT(g_calls, ElementsAre("Ping Body"));
}

TEST_F(ReflectTest, InstantiateReadsTheResourceFile) {
    Write("Level/lv3", R"({"name": "Three", "components": [{"type": "Marker", "id": 3}]})");
    // Resource names are given without an extension, while messages name the file with ".json"
    // added, as the failing call below shows.
    GameObject* go = Templates::Instantiate("Level/lv3");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Marker>()->id, 3);

    std::vector<std::string> errors;
    EXPECT_EQ(Templates::Instantiate("Level/lv999", nullptr, &errors), nullptr);
    // A missing file gives exactly one line, and the null result is the only other sign of
    // failure.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Level/lv999.json: missing template Level/lv999"));
}

// A level including a rig prefab that itself includes a hand prefab; each file's references resolve
// against its own instance root, and the including file's overrides win over the included ones.
class PrefabTest : public ReflectTest {
  protected:
    // The values differ at each level so that the winner can be told apart. The Marker on Sprite
    // has id 1 in the hand file, 2 through the rig's override and 3 through the level's. The
    // hand's speed is 10 in its own file and 12 from the level; the rig's speed of 3 belongs to a
    // different Mover.
    void SetUp() override {
        ReflectTest::SetUp();
        // The target "Grip" starts from the Hand itself, so the same text has to work wherever the
        // prefab is placed and under whatever name.
        Write("prefabs/Hand", R"({"name": "Hand", "layer": 11,
          "components": [{"type": "Mover", "speed": 10, "label": "hand", "target": "Grip"}],
          "children": [{"name": "Grip"}, {"name": "Sprite", "components": [{"type": "Marker", "id": 1}]}]})");
        // The same Grip is "Hand/Grip" when named from the rig. The override key "Sprite" is
        // likewise a path, counted from the root of the included hand.
        Write("prefabs/Rig", R"({"name": "Rig",
          "components": [{"type": "Mover", "speed": 3, "label": "rig", "buddy": "Hand", "target": "Hand/Grip"}],
          "children": [{"prefab": "prefabs/Hand", "transform": {"position": [0, -1, 0]},
                        "overrides": {"Sprite": {"components": [{"type": "Marker", "id": 2}]}}}]})");
    }
};

TEST_F(PrefabTest, OverridesMergeAppendAndResolvePerFile) {
    std::vector<std::string> errors;
    // Override keys are paths from the prefab's root ("Hand/Sprite"), but references inside the
    // level text start at the level, even for objects placed under the player. Extra therefore has
    // to write "Player/Hand", using the new name and not "Rig".
    GameObject* level = BuildText(R"({"name": "Level", "children": [
        {"name": "Goal"},
        {"prefab": "prefabs/Rig", "name": "Player", "transform": {"position": [5, 0, 0]},
         "components": [{"type": "Mover", "count": 9, "target": "Goal"}, {"type": "Marker", "id": 5}],
         "children": [{"name": "Extra", "components": [{"type": "Mover", "target": "Player/Hand"}]}],
         "overrides": {"Hand": {"tag": "Player", "components": [{"type": "Mover", "speed": 12}]},
                       "Hand/Sprite": {"active": false, "components": [{"type": "Marker", "id": 3}]}}},
        {"prefab": "prefabs/Hand", "name": "SecondHand"}]})",
                                  &errors);
    ASSERT_NE(level, nullptr) << (errors.empty() ? "" : errors[0]);

    GameObject* player = Child(level, "Player");
    GameObject* goal = Child(level, "Goal");
    GameObject* hand = Child(level, "Player/Hand");
    ASSERT_TRUE(player && goal && hand);
    // The place in the children list is kept: Goal is 0, Player 1 and SecondHand 2.
    EXPECT_EQ(level->transform()->GetChild(1)->gameObject(), player);
    ExpectNear(player->transform()->localPosition(), {5, 0, 0});

    // Root components merged by type: only the given fields change; a type the root lacks is added.
    auto* rigMover = player->GetComponent<Mover>();
    // A second Mover entry must merge into the existing component. Were it added instead, the
    // rig's speed and label would sit on one Mover and the level's count on the other.
    ASSERT_EQ(player->GetComponents<Mover>().size(), 1u);
    EXPECT_FLOAT_EQ(rigMover->speed, 3);
    EXPECT_EQ(rigMover->label, "rig");
    EXPECT_EQ(rigMover->count, 9);
    // This one component holds references from two files, so the root to resolve from has to be
    // remembered for each value, not for each component. "Goal" exists only under the level and
    // "Hand" only directly under the rig.
    EXPECT_EQ(rigMover->target.get(), goal);                       // written in the level file
    EXPECT_EQ(rigMover->buddy.get(), hand->GetComponent<Mover>()); // written in the rig file
    ASSERT_NE(player->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(player->GetComponent<Marker>()->id, 5);
    EXPECT_EQ(player->components().size(), 3u); // transform, Mover, Marker

    // Children are appended after the prefab's own.
    ASSERT_EQ(player->transform()->childCount(), 2);
    GameObject* extra = player->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(extra->name, "Extra");
    EXPECT_EQ(extra->GetComponent<Mover>()->target.get(), hand);

    // Nested prefab: its own values, the rig's placement, the level's overrides on top.
    auto* handMover = hand->GetComponent<Mover>();
    EXPECT_EQ(hand->tag, "Player");
    EXPECT_EQ(hand->layer, 11);
    ExpectNear(hand->transform()->localPosition(), {0, -1, 0});
    // Only speed was overridden; label, layer and target below still come from the hand file.
    EXPECT_FLOAT_EQ(handMover->speed, 12);
    EXPECT_EQ(handMover->label, "hand");
    EXPECT_EQ(handMover->target.get(), Child(hand, "Grip"));
    GameObject* sprite = Child(hand, "Sprite");
    EXPECT_FALSE(sprite->activeSelf());
    // The overrides are applied from the inside out: 1 from the hand, then 2 from the rig, then 3
    // from the level.
    EXPECT_EQ(sprite->GetComponent<Marker>()->id, 3);

    // A second instance of a prefab points into itself, not into the first.
    GameObject* second = Child(level, "SecondHand");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<Mover>()->target.get(), Child(second, "Grip"));
    // The id is still 1, so overrides given for the player's hand did not leak into the prefab's
    // shared source.
    EXPECT_EQ(Child(second, "Sprite")->GetComponent<Marker>()->id, 1);

    // The player's inactive sprite never woke (the second hand's did); everything else did.
    EXPECT_THAT(g_calls, Contains("Awake Player"));
    EXPECT_THAT(g_calls, Contains("Marker.Awake Player"));
    // There are two Sprite objects with a Marker. A count of 1 means that the inactive state was
    // set before waking, not after.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Marker.Awake Sprite"), 1);
}

TEST_F(PrefabTest, FileRootMayItselfBeAPrefab) {
    // One object is then the root of both files. "Sprite" from this text replaces the prefab's
    // "Grip" as target, and both paths start at the same place.
    GameObject* go = BuildText(R"({"prefab": "prefabs/Hand", "name": "Solo",
                                   "components": [{"type": "Mover", "target": "Sprite"}]})");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "Solo");
    EXPECT_EQ(go->GetComponent<Mover>()->target.get(), Child(go, "Sprite"));
}

// Each fault kind gives one line naming the file and the JSON path; nothing stays in the scene.
struct FaultCase {
    // Becomes the end of the test's name, so it must be unique and may hold only letters, digits
    // and underscores.
    const char* label;
    // Stored as the resource "lv", which is why the expected lines start with "lv.json" unless the
    // fault lies in a prefab's own file.
    const char* json;
    const char* line; // expected line, or its beginning
};

// Joins the scene and log fixture with a parameter, so that every fault case runs as its own test
// with a fresh setup.
class TemplateFaults : public ReflectTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TemplateFaults, ReportsLineAndLeavesNothing) {
    Write("prefabs/Leaf", R"({"name": "Leaf", "children": [{"name": "Inner"}]})");
    // Valid JSON with an unknown field: the fault belongs to this file, and the line must name it
    // rather than the including one.
    Write("prefabs/BadLeaf", R"({"name": "BadLeaf", "components": [{"type": "Marker", "bogus": 1}]})");
    // Cannot be parsed at all, so the line points at the "prefab" entry in lv.json and carries the
    // parser's complaint about this file inside it.
    Write("prefabs/Broken", R"({"name": oops)");
    // The two files include each other. Entering through CycleA, the ring closes when CycleB asks
    // for CycleA again, so the fault is reported in CycleB.json with the whole chain.
    Write("prefabs/CycleA", R"({"children": [{"prefab": "prefabs/CycleB"}]})");
    Write("prefabs/CycleB", R"({"children": [{"prefab": "prefabs/CycleA"}]})");
    Write("lv", GetParam().json);
    auto* keep = new GameObject("Keep");
    // Both counts are taken after Keep is made and before the build, so equality afterwards means
    // that the partial tree was removed completely.
    size_t live = Object::LiveCount();
    size_t objects = scene.objects().size();

    std::vector<std::string> errors;
    // Building under a parent also shows whether a half-built child stays attached; the childCount
    // check below relies on this.
    EXPECT_EQ(Templates::Instantiate("lv", keep->transform(), &errors), nullptr);

    ASSERT_FALSE(errors.empty());
    bool found = false;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // It lets a case leave out the tail of a message, and it accepts further lines beside the
    // expected one.
    for (auto& e : errors)
        found = found || e.rfind(GetParam().line, 0) == 0;
    EXPECT_TRUE(found) << "got: " << ::testing::PrintToString(errors);
    // The comparison covers the order and the number of lines too, so nothing may be logged that
    // the caller is not told.
    EXPECT_EQ(logged, errors); // every line also went to the log
    EXPECT_EQ(Object::LiveCount(), live);
    EXPECT_EQ(scene.objects().size(), objects);
    EXPECT_EQ(keep->transform()->childCount(), 0);
    EXPECT_TRUE(g_calls.empty()); // no Awake, OnEnable or OnDestroy ran on the partial tree
}

// Paths are JSON pointers, in which a slash inside a key is written "~1": the key "No/Such" shows
// as "No~1Such". The number cases sit just beyond a type's range: 1e39 fits a double but not a
// float, whose limit is about 3.4e38, and 4294967297 is 2^32 + 1, which would wrap to 1 in 32
// bits. 1e400 is too large even for a double, so the parser refuses it and the message has another
// form. The depth case counts arrays as well as objects.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TemplateFaults,
    ::testing::Values(
        FaultCase{"UnknownType", R"({"components": [{"type": "Mover"}, {"type": "Nope"}]})",
                  "lv.json: /components/1/type: unknown component type \"Nope\""},
        FaultCase{"UnknownField",
                  R"({"children": [{"name": "A", "components": [{"type": "Mover", "sped": 1}]}]})",
                  "lv.json: /children/0/components/0/sped: unknown field \"sped\" of Mover"},
        FaultCase{"WrongType",
                  R"({"children": [{}, {}, {"components": [{"type": "Mover", "speed": "fast"}]}]})",
                  "lv.json: /children/2/components/0/speed: expected a number"},
        FaultCase{"WrongEnum", R"({"components": [{"type": "Mover", "mode": "Fly"}]})",
                  "lv.json: /components/0/mode: unknown value \"Fly\""},
        FaultCase{"MissingType", R"({"components": [{"speed": 1}]})",
                  "lv.json: /components/0: a component needs a \"type\" name"},
        FaultCase{"TransformAsComponent", R"({"components": [{"type": "Transform"}]})",
                  "lv.json: /components/0/type: the transform is implicit"},
        FaultCase{"UnresolvedReference", R"({"components": [{"type": "Mover", "target": "Nowhere/X"}]})",
                  "lv.json: /components/0/target: unresolved reference \"Nowhere/X\""},
        FaultCase{"UnresolvedInList", R"({"components": [{"type": "Mover", "stops": [".", "Gone"]}]})",
                  "lv.json: /components/0/stops/1: unresolved reference \"Gone\""},
        FaultCase{"ReferenceWithoutComponent",
                  R"({"components": [{"type": "Mover", "buddy": "A"}], "children": [{"name": "A"}]})",
                  "lv.json: /components/0/buddy: object \"A\" has no Mover component"},
        FaultCase{
            "EventWithoutMethod",
            R"({"name": "L", "components": [{"type": "Mover", "onClick": [{"target": ".", "method": "Nope"}]}]})",
            "lv.json: /components/0/onClick/0: object \"L\" has no component with method Nope"},
        FaultCase{"MissingAsset", R"({"components": [{"type": "Mover", "sprite": "missing/x.svg"}]})",
                  "lv.json: /components/0/sprite: no sprite file missing/x.svg"},
        FaultCase{"MissingPrefab", R"({"children": [{"prefab": "prefabs/None"}]})",
                  "lv.json: /children/0/prefab: bad prefab \"prefabs/None\": missing template"},
        FaultCase{"BrokenPrefab", R"({"children": [{"prefab": "prefabs/Broken"}]})",
                  "lv.json: /children/0/prefab: bad prefab \"prefabs/Broken\": prefabs/Broken.json: not "
                  "valid JSON"},
        FaultCase{"PrefabCycle", R"({"children": [{"prefab": "prefabs/CycleA"}]})",
                  "prefabs/CycleB.json: /children/0/prefab: prefab include cycle: prefabs/CycleA -> "
                  "prefabs/CycleB -> "
                  "prefabs/CycleA"},
        FaultCase{"FaultInsidePrefab", R"({"children": [{"prefab": "prefabs/BadLeaf"}]})",
                  "prefabs/BadLeaf.json: /components/0/bogus: unknown field \"bogus\" of Marker"},
        FaultCase{"OverrideMissesObject",
                  R"({"children": [{"prefab": "prefabs/Leaf", "overrides": {"No/Such": {}}}]})",
                  "lv.json: /children/0/overrides/No~1Such: no object \"No/Such\" in prefab prefabs/Leaf"},
        FaultCase{
            "OverrideUnknownKey",
            R"({"children": [{"prefab": "prefabs/Leaf", "overrides": {"Inner": {"prefab": "prefabs/Leaf"}}}]})",
            "lv.json: /children/0/overrides/Inner/prefab: unknown key \"prefab\""},
        FaultCase{"OverridesWithoutPrefab", R"({"overrides": {}})",
                  "lv.json: /overrides: unknown key \"overrides\""},
        FaultCase{"BadPosition", R"({"transform": {"position": [1, "a"]}})",
                  "lv.json: /transform/position/1: expected a number"},
        FaultCase{"BadLayer", R"({"layer": 40})", "lv.json: /layer: expected a layer number 0-31"},
        FaultCase{"MisspelledKey", R"({"nmae": "x"})", "lv.json: /nmae: unknown key \"nmae\""},
        FaultCase{"ChildNotAnObject", R"({"children": [3]})", "lv.json: /children/0: expected an object"},
        FaultCase{"BrokenFile", R"({"name": )", "lv.json: not valid JSON (parse error at line 1, column 10"},
        FaultCase{"BadRotation", R"({"transform": {"rotation": [0, 90]}})",
                  "lv.json: /transform/rotation: expected z degrees or [x, y, z] degrees"},
        FaultCase{"RootNotAnObject", R"([1, 2])", "lv.json: /: expected an object"},
        FaultCase{"FractionForInteger", R"({"components": [{"type": "Mover", "count": 1.5}]})",
                  "lv.json: /components/0/count: expected an integer"},
        // Numbers that would reach the physics or the renderer as infinities, or wrap.
        FaultCase{"BeyondDouble", R"({"transform": {"position": [1e400, 0]}})",
                  "lv.json: not valid JSON (number overflow parsing '1e400') at /transform/position/0"},
        FaultCase{"PositionBeyondFloat", R"({"transform": {"position": [0, -1e300, 0]}})",
                  "lv.json: /transform/position/1: number out of range"},
        FaultCase{"ScaleBeyondFloat", R"({"transform": {"scale": 1e300}})",
                  "lv.json: /transform/scale: number out of range"},
        FaultCase{"RotationBeyondFloat", R"({"transform": {"rotation": -1e300}})",
                  "lv.json: /transform/rotation: number out of range"},
        FaultCase{"FieldBeyondFloat", R"({"components": [{"type": "Mover", "speed": 1e39}]})",
                  "lv.json: /components/0/speed: number out of range"},
        FaultCase{"VectorBeyondFloat", R"({"components": [{"type": "Mover", "dir": [0, 1e300]}]})",
                  "lv.json: /components/0/dir: number out of range"},
        FaultCase{"IntegerBeyondInt", R"({"components": [{"type": "Mover", "count": 4294967297}]})",
                  "lv.json: /components/0/count: number out of range"},
        FaultCase{"EnumNumberNotNamed", R"({"components": [{"type": "Mover", "mode": 7}]})",
                  "lv.json: /components/0/mode: unknown value 7"},
        FaultCase{"EmptyAssetPath", R"({"components": [{"type": "Mover", "sprite": ""}]})",
                  "lv.json: /components/0/sprite: asset \"\": empty asset path"},
        FaultCase{
            "NestedTooDeep",
            R"({"children": [{"children": [{"children": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}]}]})",
            "lv.json: nested deeper than 64 levels at /children/0/children/0/children/0/0/0"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

TEST_F(ReflectTest, EveryFaultIsReportedNotOnlyTheFirst) {
    // The prefab has a fault of its own, so the list below must join lines from two files.
    Write("prefabs/BadLeaf", R"({"name": "BadLeaf", "components": [{"type": "Marker", "id": "one"}]})");
    size_t live = Object::LiveCount();
    std::vector<std::string> errors;
    GameObject* go =
        BuildText(R"({"name": "L", "components": [{"type": "Mover", "speed": true, "target": "Ghost"}],
        "children": [{"name": "A", "components": [{"type": "Ghostly"}]},
                     {"prefab": "prefabs/BadLeaf", "components": [{"type": "Marker", "colour": 1}]}]})",
                  &errors);
    EXPECT_EQ(go, nullptr);
    // The order is left open, but the set is exact: five faults and no sixth. They cover two
    // fields of one component, a child's component type, a component merged into a prefab, and the
    // inside of that prefab.
    EXPECT_THAT(errors, ::testing::UnorderedElementsAre(
                            "lv.json: /components/0/speed: expected a number",
                            "lv.json: /components/0/target: unresolved reference \"Ghost\"",
                            "lv.json: /children/0/components/0/type: unknown component type \"Ghostly\"",
                            "lv.json: /children/1/components/0/colour: unknown field \"colour\" of Marker",
                            "prefabs/BadLeaf.json: /components/0/id: expected a number"));
    EXPECT_EQ(Object::LiveCount(), live);
    EXPECT_TRUE(g_calls.empty());
}

// A template made in memory has no reader's depth bound: the builder keeps its own.
TEST_F(ReflectTest, ChildrenNestedThousandsDeepAreRefusedWithoutARunawayStack) {
    // Each round gives the innermost object a single empty child and moves down to it. The pointer
    // stays valid because later rounds change only what lies below it.
    Json root = Json::object();
    Json* at = &root;
    for (int i = 0; i < 10000; ++i) {
        (*at)["children"] = Json::array({Json::object()});
        at = &(*at)["children"][0];
    }
    size_t live = Object::LiveCount();
    std::vector<std::string> errors;
    // Passing Json directly avoids the parser and its limit of 64 levels, so the limit of 256
    // objects in the builder is what must stop the descent.
    EXPECT_EQ(Templates::Build(root, "deep.json", nullptr, &errors), nullptr);
    // A single line means that the builder gave up at the limit and did not go on to report deeper
    // levels.
    ASSERT_EQ(errors.size(), 1u);
    // The path repeats "/children/0", 11 characters, for each level and grows to some 2,800
    // characters near the limit, so a failure prints only the first 80.
    EXPECT_EQ(errors[0].rfind("deep.json: /children/0/children/0/", 0), 0u) << errors[0].substr(0, 80);
    EXPECT_NE(errors[0].find(": objects nested deeper than 256"), std::string::npos);
    EXPECT_EQ(Object::LiveCount(), live);
}

// A broken sound or picture costs only itself: the template builds with the field empty and one line
// names the file; an empty path is a fault of its own, never a read of the resource folder.
TEST_F(ReflectTest, BrokenSoundsAndPicturesLeaveTheirFieldEmpty) {
    // These streams are temporaries, closed at the end of each statement, so the files are
    // complete before the build reads them. Opening the second without writing anything is enough
    // to create an empty file.
    std::ofstream(dir_ / "music.ogg") << "not a sound at all";
    std::ofstream(dir_ / "empty.png");
    // It begins like a PNG, so looking at the first bytes is not enough; the decoding has to fail
    // cleanly.
    std::ofstream(dir_ / "garbage.png") << "\x89PNG but not really";
    GameObject* root =
        BuildText(R"({"name": "L", "components": [{"type": "AudioSource", "clip": "music.ogg"}],
        "children": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "empty.png"}]},
                     {"name": "B", "components": [{"type": "SpriteRenderer", "sprite": "garbage.png"}]},
                     {"name": "C", "components": [{"type": "SpriteRenderer", "sprite": ""}]},
                     {"name": "D", "components": [{"type": "SpriteRenderer", "sprite": "gone.png"}]}]})");
    // Compare the MissingAsset and EmptyAssetPath cases above, where a Mover's sprite makes the
    // whole template fail. For these components the tree must survive.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<AudioSource>()->clip, nullptr);
    for (const char* name : {"A", "B", "C", "D"})
        EXPECT_EQ(Child(root, name)->GetComponent<SpriteRenderer>()->sprite, nullptr) << name;
    // One line for each unusable file: the clip and the four sprites. A repeated report would
    // break the count.
    ASSERT_EQ(logged.size(), 5u) << ::testing::PrintToString(logged);
    EXPECT_THAT(logged, Contains(HasSubstr("/components/0/clip: ")));
    EXPECT_THAT(logged, Contains(HasSubstr("music.ogg")));
    EXPECT_THAT(logged, Contains(HasSubstr("empty.png: empty file")));
    // Index 2 is the child C. An empty path has no file name to show, so the JSON path is what
    // leads to the entry.
    EXPECT_THAT(logged, Contains(HasSubstr("/children/2/components/0/sprite: asset \"\": empty asset path")));
}

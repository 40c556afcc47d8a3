// Saving a recorded hint path back into a level template: only the hint hand's children change.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HintRecorder.h"

namespace lq {
namespace {

// The exact spaces and line breaks matter, because the first test searches this text for them.
// HintHand is child 1 and already has a child, Background has no list of children, and Inner lies
// two levels down.
const char* kLevel = R"({
 "name": "lv9",
 "components": [{"type": "LevelContent", "ObjHint": "HintHand"}],
 "children": [
  {"name": "Background", "transform": {"position": [0, 0, 0]}},
  {
   "prefab": "prefabs/HintHand",
   "name": "HintHand",
   "children": [
    {"name": "old", "transform": {"position": [9, 9, 0]}}
   ],
   "components": [{"type": "handHint", "PosTarGet": "target"}]
  },
  {"name": "Group", "children": [{"name": "Inner", "tag": "x"}]}
 ]
})";

// The last point's 0.0004 is less than half a thousandth, so it is the one that shows rounding.
std::vector<Vector3> Points() {
    return {{1.5f, -2.25f, 0}, {-0.125f, 3, 0}, {0, 0.0004f, 0}};
}

TEST(HintRecorderSave, ReplacesOnlyTheHintChildren) {
    std::string out, err;
    ASSERT_TRUE(ReplaceNodeChildren(kLevel, {"HintHand"}, Points(), out, err)) << err;
    auto j = nlohmann::json::parse(out);
    auto& kids = j["children"][1]["children"];
    // Three points replace one old child, so a count of four would mean that the old one was kept.
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]["name"], "p0");
    EXPECT_FLOAT_EQ(kids[0]["transform"]["position"][0].get<float>(), 1.5f);
    EXPECT_FLOAT_EQ(kids[0]["transform"]["position"][1].get<float>(), -2.25f);
    EXPECT_FLOAT_EQ(kids[1]["transform"]["position"][0].get<float>(), -0.125f);
    EXPECT_EQ(kids[2]["transform"]["position"][1].get<float>(), 0.0f); // rounded to 3 decimals
    EXPECT_EQ(kids[2]["name"], "p2");

    // Everything before and after the replaced array keeps its bytes.
    std::string text = kLevel;
    // The old child's name is part of the search because the root and Group have a "children" list
    // too.
    size_t head = text.find("\"children\": [\n    {\"name\": \"old\"");
    ASSERT_NE(head, std::string::npos);
    // Steps over the key and its space, so the compared prefix ends just before the bracket that
    // opens the replaced list.
    head += std::string("\"children\": ").size();
    EXPECT_EQ(out.substr(0, head), text.substr(0, head));
    size_t tail = text.find(",\n   \"components\": [{\"type\": \"handHint\"");
    ASSERT_NE(tail, std::string::npos);
    std::string rest = text.substr(tail);
    // Compared from the end, since the new list has another length and shifts the offsets after
    // it.
    EXPECT_EQ(out.substr(out.size() - rest.size()), rest);
}

TEST(HintRecorderSave, AddsChildrenToANodeWithoutAny) {
    std::string out, err;
    ASSERT_TRUE(ReplaceNodeChildren(kLevel, {"Background"}, Points(), out, err)) << err;
    auto j = nlohmann::json::parse(out);
    EXPECT_EQ(j["children"][0]["children"].size(), 3u);
    // The node gains a list and keeps its own transform.
    EXPECT_EQ(j["children"][0]["transform"]["position"][0], 0);
    // Nested nodes are found by their path; an empty recording leaves an empty list.
    ASSERT_TRUE(ReplaceNodeChildren(kLevel, {"Group", "Inner"}, {}, out, err)) << err;
    j = nlohmann::json::parse(out);
    EXPECT_TRUE(j["children"][2]["children"][0]["children"].empty());
    EXPECT_EQ(j["children"][2]["children"][0]["tag"], "x");
}

// The cases are a missing top-level name, a missing child of an existing node, JSON that is cut
// off, and a root that is an array. Each must return false, give a reason and leave the output
// string alone.
TEST(HintRecorderSave, RefusesWhatIsNotThere) {
    struct Case {
        const char* text;
        std::vector<std::string> path;
    } cases[] = {
        {kLevel, {"Missing"}},
        {kLevel, {"Background", "Deeper"}},
        {"{\"name\": \"lv1\", \"children\": [", {"HintHand"}},
        {"[1, 2]", {"HintHand"}},
    };
    for (auto& c : cases) {
        std::string out = "untouched", err;
        EXPECT_FALSE(ReplaceNodeChildren(c.text, c.path, Points(), out, err)) << c.text;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(out, "untouched");
    }
}

} // namespace
} // namespace lq

/*
 * Reads JSON values through typed getters and checks what comes back and which errors are
 * collected. A Fields is set up over parsed data, a LoadContext and an object id; its getters
 * return the value or a default and put problems into the context's error list. References take a
 * second step: Ref and RefList only note which handle to fill, AddObject ties ids to objects, and
 * ResolveReferences then fills the handles. The tests therefore register the references first,
 * then the objects, then resolve, and the handles must live until that last call.
 */
#include "engine/scene/fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "tests/engine/scene/scene_test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// ---- wrong kinds: an error naming the field, and the default kept ------------------------

struct WrongKind {
  // Becomes part of the generated test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* json;
  std::function<bool(Fields&)> readKeepsDefault;  // reads "v"; true when the default came back
  // Matched as a substring, so a row may leave out the end of the error text.
  const char* message;
};

class FieldsWrongKindTest : public ::testing::TestWithParam<WrongKind> {};

// Each row must give exactly one error: a getter that falls back to its default may not report the
// same bad value twice.
TEST_P(FieldsWrongKindTest, ReportsTheFieldAndKeepsTheDefault) {
  const WrongKind& c = GetParam();
  const Json data = Json::parse(c.json);
  LoadContext context("scenes/x.json");
  Fields fields(data, context, "obj");
  EXPECT_TRUE(c.readKeepsDefault(fields));
  // Stops the test here on any other count, because the next lines index the first error.
  ASSERT_EQ(context.Errors().size(), 1u) << ::testing::PrintToString(context.Errors());
  EXPECT_THAT(context.Errors()[0], HasSubstr(c.message));
  // The start is checked apart from the row's message: the file name comes from the context and
  // the object id from the Fields.
  EXPECT_THAT(context.Errors()[0], ::testing::StartsWith("scenes/x.json: object \"obj\": field \""));
}

// Lists differ in how they treat one bad entry: Ints and Strings give up the whole list, while
// Records drops the bad entry and keeps the good one, hence the size of 1. Record on a wrong kind
// still returns something readable, so asking it for "x" gives 7 and adds no second error. Nested
// records carry their path along: the second entry's bad "x" is reported as "v[1].x".
INSTANTIATE_TEST_SUITE_P(
    Table, FieldsWrongKindTest,
    ::testing::Values(
        WrongKind{"BoolFromNumber", R"({"v": 1})", [](Fields& f) { return f.Bool("v", true); },
                  "field \"v\": expected true or false (found a number)"},
        WrongKind{"IntFromFraction", R"({"v": 1.5})", [](Fields& f) { return f.Int("v", 4) == 4; },
                  "field \"v\": expected a whole number that fits 32 bits"},
        WrongKind{"IntTooBig", R"({"v": 30000000000})", [](Fields& f) { return f.Int("v", 4) == 4; },
                  "field \"v\": expected a whole number that fits 32 bits"},
        WrongKind{"FloatFromText", R"({"v": "3"})", [](Fields& f) { return f.Float("v", 2) == 2; },
                  "field \"v\": expected a number (found text)"},
        WrongKind{"StringFromList", R"({"v": []})", [](Fields& f) { return f.String("v", "d") == "d"; },
                  "field \"v\": expected text (found a list)"},
        WrongKind{"Vec3TooShort", R"({"v": [1, 2]})",
                  [](Fields& f) { return f.Vec3("v", glm::vec3(5)) == glm::vec3(5); },
                  "field \"v\": expected a list of 3 numbers (found 2 entries)"},
        WrongKind{"ColorBadHex", R"({"v": "#12345"})",
                  [](Fields& f) { return f.Color("v") == glm::vec4(1); }, "expected a colour"},
        WrongKind{"ColorOutOfRange", R"({"v": [2, 0, 0]})",
                  [](Fields& f) { return f.Color("v") == glm::vec4(1); },
                  "colour channel 0 must be a number from 0 to 1"},
        WrongKind{"IntsBadEntry", R"({"v": [1, "x"]})", [](Fields& f) { return f.Ints("v").empty(); },
                  "field \"v[1]\": expected a whole number (found text)"},
        WrongKind{"StringsBadEntry", R"({"v": ["a", 3]})",
                  [](Fields& f) { return f.Strings("v").empty(); }, "field \"v[1]\": expected text"},
        WrongKind{"RecordFromNumber", R"({"v": 5})",
                  [](Fields& f) { return f.Record("v").Int("x", 7) == 7; },
                  "field \"v\": expected a record (found a number)"},
        WrongKind{"RecordsBadEntry", R"({"v": [{"x": 1}, 3]})",
                  [](Fields& f) { return f.Records("v").size() == 1; },
                  "field \"v[1]\": expected a record (found a number)"},
        WrongKind{"NestedRecordField", R"({"v": [{"x": 1}, {"x": "no"}]})",
                  [](Fields& f) { return f.Records("v")[1].Int("x", 9) == 9; },
                  "field \"v[1].x\": expected a whole number"},
        WrongKind{"RefFromNumber", R"({"v": 5})",
                  [](Fields& f) {
                    // Static so that the handle outlives this lambda: Ref takes it as a place to
                    // be filled later, not as a value to return at once.
                    static Handle<SceneObject> out;
                    f.Ref("v", out);
                    return !out;
                  },
                  "field \"v\": expected an object id (text) or null"},
        WrongKind{"RefListFromText", R"({"v": "a"})",
                  [](Fields& f) {
                    static std::vector<Handle<SceneObject>> out;
                    f.RefList("v", out);
                    return out.empty();
                  },
                  "field \"v\": expected a list of object ids"}),
    [](const ::testing::TestParamInfo<WrongKind>& info) { return std::string(info.param.name); });

// ---- values that are fine ----------------------------------------------------------------

TEST(FieldsTest, NullAndAbsentGiveTheDefaultWithoutError) {
  // The value 4.0 is written as a fraction but is whole, so Int takes it, unlike the 1.5 in the
  // table above.
  const Json data = Json::parse(R"({"n": null, "whole": 4.0, "hex": "#336699", "big": 2147483647})");
  LoadContext context("x.json");
  Fields fields(data, context, "obj");
  EXPECT_EQ(fields.Int("n", 3), 3);
  EXPECT_EQ(fields.String("missing", "d"), "d");
  // A key that is there but null counts as not there.
  EXPECT_FALSE(fields.Has("n"));
  EXPECT_EQ(fields.Int("whole"), 4);
  // The largest 32 bit integer is still in range.
  EXPECT_EQ(fields.Int("big"), 2147483647);
  const glm::vec4 hex = fields.Color("hex");
  // Two hex digits make one channel, divided by 255: 0x33 is 51, which gives 0.2, and 0x99 is 153,
  // which gives 0.6.
  EXPECT_NEAR(hex.r, 0x33 / 255.0f, 1e-6f);
  EXPECT_NEAR(hex.b, 0x99 / 255.0f, 1e-6f);
  // Six digits name no alpha, so the colour is opaque.
  EXPECT_EQ(hex.a, 1.0f);
  EXPECT_TRUE(fields.Records("missing").empty());
  EXPECT_TRUE(context.Errors().empty()) << ::testing::PrintToString(context.Errors());
}

// ---- references --------------------------------------------------------------------------

class FieldsRefTest : public SceneTest {};

TEST_F(FieldsRefTest, ReferencesResolveOnlyWhenAskedAndKeepListPositions) {
  const Json data = Json::parse(R"({"one": "b", "list": ["a", null, "b"], "rec": {"inner": "a"},
                                    "comps": ["a", "b"]})");
  LoadContext context("x.json");
  Fields fields(data, context, "obj");
  Handle<SceneObject> one, inner;
  // A list that had entries before the load takes the authored length.
  std::vector<Handle<SceneObject>> list(5);
  // The ids are the same as for objects, but the handle's type makes each one resolve to that
  // component on the object.
  std::vector<Handle<Recorder>> comps;
  fields.Ref("one", one);
  fields.RefList("list", list);
  // The nested Fields is a temporary that is gone after this line, yet its reference is resolved
  // later, so the context must be what remembers it.
  fields.Record("rec").Ref("inner", inner);
  fields.RefList("comps", comps);
  EXPECT_FALSE(one);  // not before every object exists

  SceneObject* a = world_.CreateObject("A");
  SceneObject* b = world_.CreateObject("B");
  // Only A gets the component, so "comps" holds one entry that resolves and one that fails.
  a->AddComponent<Recorder>();
  context.AddObject("a", a);
  context.AddObject("b", b);
  // One failing entry makes the whole call return false, but the other references are filled in
  // all the same, as the checks below show.
  EXPECT_FALSE(context.ResolveReferences());

  EXPECT_EQ(one.Get(), b);
  EXPECT_EQ(inner.Get(), a);
  // The null entry keeps its place as an empty handle, so "b" stays at index 2.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Get(), a);
  EXPECT_FALSE(list[1]);
  EXPECT_EQ(list[2].Get(), b);
  ASSERT_EQ(comps.size(), 2u);
  EXPECT_EQ(comps[0].Get(), a->GetComponent<Recorder>());
  EXPECT_THAT(context.Errors(),
              ElementsAre("x.json: object \"obj\": field \"comps[1]\": the referenced object has no "
                          "such component (id \"b\")"));

  // Handles are weak: a destroyed target reads empty.
  world_.DestroyImmediate(b);
  EXPECT_FALSE(one);
}

TEST_F(FieldsRefTest, DanglingReferenceInANestedRecordNamesItsPath) {
  const Json data = Json::parse(R"({"steps": [{"to": "a"}, {"to": "ghost"}]})");
  LoadContext context("x.json");
  Fields fields(data, context, "obj");
  // Sized before the loop because Ref is handed the elements themselves: a vector that grew
  // afterwards would move them before they are filled.
  std::vector<Handle<SceneObject>> targets(2);
  std::vector<Fields> steps = fields.Records("steps");
  for (size_t i = 0; i < steps.size(); ++i) steps[i].Ref("to", targets[i]);
  context.AddObject("a", world_.CreateObject("A"));
  EXPECT_FALSE(context.ResolveReferences());
  // The good reference is filled although the other one fails.
  EXPECT_TRUE(targets[0]);
  EXPECT_THAT(context.Errors(), ElementsAre("x.json: object \"obj\": field \"steps[1].to\": no "
                                            "object has the id \"ghost\""));
}

}  // namespace
}  // namespace engine::testing

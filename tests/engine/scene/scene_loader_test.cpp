/*
 * Loads scene files, inline text and templates into a world and checks the objects, the errors and
 * the order of the components' hooks. A load returns a result with a success flag, the root
 * objects and the error lines; a failed load must leave no objects behind. Recorder components
 * write lines such as "create:Island" to the shared HookLog, which the tests read, and at times
 * clear, to compare orders. Hooks run in two parts: create and enable happen during the load,
 * start waits for the first world step.
 */
#include "engine/scene/scene_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "tests/engine/scene/scene_test_support.h"
#include "tests/support/expect_near.h"

namespace engine::testing {
namespace {

using support::ExpectNear;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps the order of the children, so comparing with ElementsAre checks their order as well as
// their names.
std::vector<std::string> ChildNames(const SceneObject& object) {
  std::vector<std::string> names;
  for (const SceneObject* child : object.Children()) names.push_back(child->Name());
  return names;
}

class SceneLoaderTest : public SceneTest {
 protected:
  // Makes a new loader for each call. The objects belong to the world, so the roots in the result
  // stay usable after the loader is gone.
  LoadResult LoadFixture(const std::string& name) {
    SceneLoader loader(world_, *registry_, templates_);
    return loader.Load(ScenesDir() / name);
  }
};

// ---- a good file -------------------------------------------------------------------------

TEST_F(SceneLoaderTest, GoodFileBuildsHierarchyTransformsAndFlags) {
  const LoadResult result = LoadFixture("good.json");
  ASSERT_TRUE(result.ok) << ::testing::PrintToString(result.errors);
  // An assertion, because the tests on this file reach the roots by index: the island, the moon
  // and two palms, in that order.
  ASSERT_EQ(result.roots.size(), 4u);

  SceneObject* island = result.roots[0];
  EXPECT_EQ(island->Name(), "Island");
  EXPECT_EQ(island->FileId(), "island");
  EXPECT_EQ(island->Tag(), "Ground");
  EXPECT_EQ(island->Layer(), 3);
  EXPECT_EQ(island->SceneId(), world_.BuildingScene());
  ExpectNear(island->LocalPosition(), {1, 2, 3}, 1e-4f);
  ExpectNear(island->LocalEulerAngles(), {0, 90, 0}, 1e-4f);
  ExpectNear(island->LocalScale(), {2, 2, 2}, 1e-4f);
  EXPECT_THAT(ChildNames(*island), ElementsAre("Sun", "Cave"));

  SceneObject* sun = island->Find("Sun");
  ExpectNear(sun->LocalScale(), {1, 2, 3}, 1e-4f);
  // (0, 10, 0) under a parent at (1, 2, 3) with scale 2; the yaw leaves the up axis alone.
  ExpectNear(sun->Position(), {1, 22, 3}, 1e-4f);

  SceneObject* cave = island->Find("Cave");
  SceneObject* bat = cave->Find("Bat");
  EXPECT_FALSE(cave->ActiveSelf());
  EXPECT_TRUE(bat->ActiveSelf());
  // The bat's own flag stays on; it is inactive only because the cave above it is.
  EXPECT_FALSE(bat->ActiveInHierarchy());
}

TEST_F(SceneLoaderTest, GoodFileReadsAuthoredFieldsAndResolvesReferences) {
  const LoadResult result = LoadFixture("good.json");
  ASSERT_TRUE(result.ok) << ::testing::PrintToString(result.errors);
  SceneObject* island = result.roots[0];
  SceneObject* moon = result.roots[1];
  SceneObject* palm = result.roots[2];
  SceneObject* sun = island->Find("Sun");

  const Spinner* spinner = sun->GetComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->TypeName(), "Spinner");
  EXPECT_FLOAT_EQ(spinner->speed, 45.5f);
  EXPECT_EQ(spinner->label, "hot");
  EXPECT_EQ(spinner->count, 7);
  EXPECT_TRUE(spinner->flag);
  ExpectNear(spinner->offset, {1, 0, -1}, 1e-4f);
  EXPECT_NEAR(spinner->tint.g, 128.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(spinner->tint.a, 128.0f / 255.0f, 1e-6f);
  ASSERT_EQ(spinner->steps.size(), 2u);
  EXPECT_EQ(spinner->steps[0].cost, 10);
  EXPECT_EQ(spinner->steps[0].name, "first");
  EXPECT_EQ(spinner->steps[1].cost, 20);
  EXPECT_EQ(spinner->steps[1].name, "?");

  // References: filled in after Load, to objects and to components, across template copies.
  EXPECT_FALSE(spinner->targetSetDuringLoad);
  // An object handle gives the object itself, while a component handle such as the partner below
  // gives the component found on the object.
  EXPECT_EQ(spinner->target.Get(), island);
  EXPECT_EQ(spinner->partner.Get(), moon->GetComponent<Spinner>());
  ASSERT_EQ(spinner->others.size(), 3u);
  EXPECT_EQ(spinner->others[0].Get(), island);
  // An empty entry keeps its place in the list, so the leaf is still found at index 2.
  EXPECT_FALSE(spinner->others[1]);
  EXPECT_EQ(spinner->others[2].Get(), palm->Find("Leaf"));
  ASSERT_EQ(spinner->mates.size(), 2u);
  EXPECT_EQ(spinner->mates[0].Get(), island->GetComponent<Recorder>());
  EXPECT_EQ(spinner->mates[1].Get(), sun->GetComponent<Recorder>());

  const Spinner* moonSpinner = moon->GetComponent<Spinner>();
  EXPECT_FALSE(moonSpinner->Enabled());
  // The component's own switch is off, which is enough to make this false whatever the state of
  // its object.
  EXPECT_FALSE(moonSpinner->IsActiveAndEnabled());
  EXPECT_FALSE(moonSpinner->partner);
  EXPECT_EQ(moonSpinner->tint, glm::vec4(0, 0.5f, 1, 1));
  EXPECT_FLOAT_EQ(moonSpinner->speed, 30.0f);  // absent: the component's default
}

TEST_F(SceneLoaderTest, TemplateCopiesTakeOverridesAndKeepTheirIdsApart) {
  const LoadResult result = LoadFixture("good.json");
  ASSERT_TRUE(result.ok) << ::testing::PrintToString(result.errors);
  SceneObject* palm = result.roots[2];
  SceneObject* palm2 = result.roots[3];

  EXPECT_EQ(palm->Name(), "Palm A");  // the copy's name
  EXPECT_EQ(palm2->Name(), "Palm");   // the template's
  EXPECT_EQ(palm->FileId(), "palm");
  EXPECT_EQ(palm->Tag(), "Tree");
  ExpectNear(palm->LocalPosition(), {5, 0, 0}, 1e-4f);  // replaced
  ExpectNear(palm->LocalScale(), glm::vec3(0.5f), 1e-4f);  // kept
  ExpectNear(palm2->LocalEulerAngles(), {0, 180, 0}, 1e-4f);

  // The template's components first, then the copy's own.
  const auto& components = palm->Components();
  // The palm has two Spinners, one from the template and one of its own: a copy's component is
  // added next to the template's of the same type and does not replace it. The casts below rely on
  // this order.
  ASSERT_EQ(components.size(), 3u);
  EXPECT_EQ(components[0]->TypeName(), "Recorder");
  EXPECT_EQ(components[1]->TypeName(), "Spinner");
  EXPECT_EQ(components[2]->TypeName(), "Spinner");
  SceneObject* leaf = palm->Find("Leaf");
  SceneObject* leaf2 = palm2->Find("Leaf");
  // Each copy has a leaf of its own; were it shared, the target checks below could not tell the
  // copies apart.
  ASSERT_NE(leaf, leaf2);
  EXPECT_EQ(static_cast<Spinner*>(components[1].get())->target.Get(), leaf);  // "leaf" inside
  // Inside the template the plain id is enough, because it is looked up within the copy. From
  // outside, the copy's id goes in front, which keeps the leaves of two palms apart.
  EXPECT_EQ(static_cast<Spinner*>(components[2].get())->target.Get(), leaf);  // "palm/leaf" outside
  EXPECT_EQ(palm2->GetComponent<Spinner>()->target.Get(), leaf2);
}

TEST_F(SceneLoaderTest, EveryCreateComesBeforeAnyEnableAndStartsBeforeTheFirstFrame) {
  ASSERT_TRUE(LoadFixture("good.json").ok);
  // A copy, because the step further down adds lines to the log and a reference would see them
  // too.
  const std::vector<std::string> afterLoad = HookLog();
  ASSERT_FALSE(afterLoad.empty());
  // Comparing the last create with the first enable covers every pair: no object is enabled while
  // another still waits for its create, so an enable hook can count on the whole scene having been
  // created.
  EXPECT_LT(LastIndex(afterLoad, "create:"), FirstIndex(afterLoad, "enable:"));
  EXPECT_EQ(CountOf(afterLoad, "create:Island"), 1u);
  EXPECT_EQ(CountOf(afterLoad, "enable:Leaf"), 2u);  // one per palm copy
  // FirstIndex gives the log's size when nothing matches, so equality here means that there is no
  // such line.
  EXPECT_EQ(FirstIndex(afterLoad, "start:"), afterLoad.size()) << "no start before the frame";
  // The inactive branch gets nothing yet.
  EXPECT_EQ(FirstIndex(afterLoad, "create:Cave"), afterLoad.size());
  EXPECT_EQ(FirstIndex(afterLoad, "create:Bat"), afterLoad.size());

  world_.Step(0.02);
  const std::vector<std::string>& log = HookLog();
  EXPECT_EQ(CountOf(log, "start:Island"), 1u);
  EXPECT_LT(LastIndex(log, "start:"), FirstIndex(log, "frame:"));

  // Emptied so that the next check sees only what the activation brings about.
  HookLog().clear();
  Named("Cave")->SetActive(true);
  // Waking a branch goes object by object, parent first: the cave is created and enabled before
  // the bat is created. This differs from a load, where all creates come first. The hooks run
  // inside SetActive, without waiting for a step.
  EXPECT_THAT(HookLog(), ElementsAre("create:Cave", "enable:Cave", "create:Bat", "enable:Bat"));
}

// ---- bad files ---------------------------------------------------------------------------

struct BadFile {
  // Names the file in the scenes folder and, without its extension, the test.
  const char* file;
  std::vector<std::string> messages;  // each must appear in some error line
};

// Takes the parameter through WithParamInterface because the fixture is already a gtest Test;
// TestWithParam would bring in that base a second time.
class BadSceneFileTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFileTest, FailsNamingFileObjectAndFieldAndLeavesNothingBehind) {
  const BadFile& bad = GetParam();
  // Set up before the load so that it catches the lines the load logs.
  LogCapture capture;
  const size_t objectsBefore = world_.ObjectCount();

  const LoadResult result = LoadFixture(bad.file);

  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.roots.empty());
  // Every expected message must be found both in the returned errors and in the log at error
  // level, so a caller that ignores the result still leaves a trace.
  for (const std::string& message : bad.messages) {
    EXPECT_THAT(result.errors, ::testing::Contains(HasSubstr(message)))
        << "in " << ::testing::PrintToString(result.errors);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, message));
  }
  EXPECT_EQ(world_.ObjectCount(), objectsBefore);
  // A step after the failure would run any hook or removal still waiting. The log must stay empty
  // and the count unchanged, so no component of the half-built scene ever woke up, either during
  // the load or in the frame after it.
  world_.Step(0.02);
  EXPECT_TRUE(HookLog().empty()) << ::testing::PrintToString(HookLog());
  EXPECT_EQ(world_.ObjectCount(), objectsBefore);
}

// An error inside a template names the template's file and the object in it, not the scene that
// used it. A missing template gives two lines: one for the object that asked for it and one for
// the file that could not be read.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFileTest,
    ::testing::Values(
        BadFile{"bad_json.json", {"scenes/bad_json.json: bad JSON at line 3, column"}},
        BadFile{"bad_unknown_type.json",
                {"scenes/bad_unknown_type.json: object \"rock\": field \"components[1].type\": "
                 "unknown component type \"Spinnr\""}},
        BadFile{"bad_field_kind.json",
                {"scenes/bad_field_kind.json: object \"rock\": field \"speed\": expected a number "
                 "(found text)"}},
        BadFile{"bad_record_field.json",
                {"scenes/bad_record_field.json: object \"rock\": field \"steps[1].cost\": expected "
                 "a whole number (found text)"}},
        BadFile{"bad_dangling.json",
                {"scenes/bad_dangling.json: object \"rock\": field \"target\": no object has the id "
                 "\"nobody\""}},
        BadFile{"bad_no_component.json",
                {"scenes/bad_no_component.json: object \"rock\": field \"partner\": the referenced "
                 "object has no such component (id \"plain\")"}},
        BadFile{"bad_duplicate_id.json",
                {"scenes/bad_duplicate_id.json: object \"rock\": field \"id\": another object "
                 "already has the id \"rock\""}},
        BadFile{"bad_unknown_key.json",
                {"scenes/bad_unknown_key.json: object \"rock\": field \"postion\": unknown key"}},
        BadFile{"bad_missing_template.json",
                {"scenes/bad_missing_template.json: object \"rock\": field \"template\": cannot use "
                 "template \"Nope\"",
                 "templates/Nope.json: cannot read"}},
        BadFile{"bad_template_ref.json",
                {"templates/BrokenRef.json: object \"root\": field \"target\": no object has the id "
                 "\"ghost\""}},
        BadFile{"bad_template_loop.json",
                {"templates/Loop.json: object \"again\": field \"template\": template \"Loop\" "
                 "contains a copy of itself"}},
        BadFile{"bad_two_root_template.json",
                {"templates/TwoRoots.json: a template holds exactly one object"}},
        BadFile{"bad_load_throws.json",
                {"scenes/bad_load_throws.json: object \"rock\": field \"components[0]\": Thrower "
                 "failed to load: boom"}},
        BadFile{"no_such_file.json", {"scenes/no_such_file.json: cannot read"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      std::string name = info.param.file;
      // Cuts at the first dot, as gtest allows no dots in test names: "bad_json.json" becomes
      // "bad_json". Each file can therefore stand in the table only once.
      name = name.substr(0, name.find('.'));
      return name;
    });

TEST_F(SceneLoaderTest, ReportsEveryProblemNotOnlyTheFirst) {
  SceneLoader loader(world_, *registry_, templates_);
  // Problems of the file's shape are all found before anything is built...
  const LoadResult shape = loader.LoadText(R"({ "objects": [
      { "id": "a", "layer": 40 }, { "id": "b", "scale": "big" } ] })",
                                           "inline.json");
  // Both objects are reported, in the order of the file, so the first bad one does not end the
  // check.
  EXPECT_THAT(shape.errors, ElementsAre(HasSubstr("object \"a\": field \"layer\""),
                                        HasSubstr("object \"b\": field \"scale\"")));
  // ...and those of components and references all in one build.
  const LoadResult build = loader.LoadText(R"({ "objects": [
      { "id": "a", "components": [ { "type": "Spinner", "speed": true, "target": "x" } ] },
      { "id": "b", "components": [ { "type": "Nope" } ] } ] })",
                                           "inline.json");
  // The first object has two faults, a speed of the wrong kind and a target that no object answers
  // to, and the second has an unknown type. All three must be reported, in any order.
  EXPECT_THAT(build.errors,
              ::testing::UnorderedElementsAre(HasSubstr("object \"a\": field \"speed\""),
                                              HasSubstr("object \"a\": field \"target\""),
                                              HasSubstr("object \"b\": field \"components[0].type\"")));
  // Checked once for both loads: neither the one that stopped before building nor the one that
  // failed while building left an object.
  EXPECT_EQ(world_.ObjectCount(), 0u);
}

// ---- copies made at run time -------------------------------------------------------------

TEST_F(SceneLoaderTest, InstantiatePlacesACopyInWorldSpaceUnderItsParent) {
  SceneObject* parent = world_.CreateObject("Parent");
  // The parent is moved and turned so that world and local poses differ. If the pose passed to
  // Instantiate were taken as local, the offset of 10 alone would carry the copy away from (1, 2,
  // 3).
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  const glm::quat rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));

  SceneObject* copy = Instantiate(world_, "Palm", parent, {1, 2, 3}, rotation);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), parent);
  ExpectNear(copy->Position(), {1, 2, 3}, 1e-4f);
  // A quaternion and its negative are the same turn, so the dot product may be 1 or -1; the
  // absolute value accepts both.
  EXPECT_NEAR(glm::abs(glm::dot(copy->Rotation(), rotation)), 1.0f, 1e-5f);
  // No scale is passed in, so the template's own is kept.
  ExpectNear(copy->LocalScale(), glm::vec3(0.5f), 1e-4f);
  // The template's inner reference points at the leaf of this copy.
  EXPECT_EQ(copy->GetComponent<Spinner>()->target.Get(), copy->Find("Leaf"));
  // The hooks have run by the time Instantiate returns; no step is needed.
  EXPECT_EQ(CountOf(HookLog(), "enable:Palm"), 1u);

  // Without a pose it keeps the template's own local one.
  SceneObject* plain = Instantiate(world_, "Palm");
  ASSERT_NE(plain, nullptr);
  ExpectNear(plain->LocalPosition(), {7, 7, 7}, 1e-4f);
  EXPECT_EQ(plain->SceneId(), world_.BuildingScene());
}

TEST_F(SceneLoaderTest, InstantiateHonoursAnInactiveTemplateRoot) {
  SceneObject* sleeper = Instantiate(world_, "Sleeper");
  ASSERT_NE(sleeper, nullptr);
  EXPECT_FALSE(sleeper->ActiveSelf());
  // An inactive root gets no hooks at all, not even create. Both come with the first activation,
  // as the last check shows.
  EXPECT_TRUE(HookLog().empty());
  sleeper->SetActive(true);
  EXPECT_THAT(HookLog(), ElementsAre("create:Sleeper", "enable:Sleeper"));
}

TEST_F(SceneLoaderTest, FailedInstantiateLeavesNothingAndSparesAnOpenBatch) {
  LogCapture capture;
  // Failure is told by a null result and a log line, as there is no list of errors to return here.
  EXPECT_EQ(Instantiate(world_, "Nope"), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "templates/Nope.json: cannot read"));
  EXPECT_EQ(world_.ObjectCount(), 0u);

  // A copy that fails while someone else's batch is open must take only itself away.
  world_.BeginCreationBatch();
  // While the batch is open the hooks of new objects wait, so Outer's must appear only after
  // EndCreationBatch.
  SceneObject* outer = world_.CreateObject("Outer");
  outer->AddComponent<Recorder>();
  // This copy is partly built under Outer when its reference fails, so clearing it away must not
  // touch the parent or the batch it was made in.
  EXPECT_EQ(Instantiate(world_, "BrokenRef", outer), nullptr);
  // The failed copy may not close a batch that it did not open.
  EXPECT_TRUE(world_.InCreationBatch());
  world_.EndCreationBatch();
  EXPECT_EQ(world_.ObjectCount(), 1u);
  // Outer wakes as usual and exactly once, and nothing from the failed copy appears.
  EXPECT_THAT(HookLog(), ElementsAre("create:Outer", "enable:Outer"));
}

TEST_F(SceneLoaderTest, PersistentRootMovesToThePersistentScene) {
  SceneLoader loader(world_, *registry_, templates_);
  const LoadResult result = loader.LoadText(
      R"({ "objects": [ { "id": "p", "persistent": true, "children": [ { "id": "c" } ] },
                        { "id": "q" } ] })",
      "inline.json");
  ASSERT_TRUE(result.ok) << ::testing::PrintToString(result.errors);
  EXPECT_TRUE(result.roots[0]->IsPersistent());
  // The child is not marked in the text; it follows its root.
  EXPECT_TRUE(result.roots[0]->Children()[0]->IsPersistent());
  EXPECT_FALSE(result.roots[1]->IsPersistent());

  const LoadResult child = loader.LoadText(
      R"({ "objects": [ { "id": "p", "children": [ { "id": "c", "persistent": true } ] } ] })",
      "inline.json");
  // A child cannot be kept apart from its root, so the flag on one is an error and the load fails.
  EXPECT_THAT(child.errors, ElementsAre(HasSubstr("object \"c\": field \"persistent\": only a root")));
}

}  // namespace
}  // namespace engine::testing

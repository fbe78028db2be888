/*
 * Runs a SceneManager inside a real World and checks what a load changes: active scene, objects,
 * hook order and errors. Tests call LoadScene for a blocking load, or LoadSceneAsync followed by
 * World::Step until the returned operation is done. Recorder components write their hooks to the
 * process-wide HookLog, so a test that reads it first steps the old scene once and clears the log.
 * A load that fails must leave the previous scene as it was.
 */
#include "engine/scene/scene_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/log.h"
#include "tests/support/temp_folder.h"
#include "tests/engine/scene/scene_test_support.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// About 16.7 ms of simulated time per step. The loops below cap their steps, so a load that never
// ends fails an expectation instead of hanging the run.
constexpr double kFrame = 1.0 / 60.0;

// The SceneTest constructor runs first, so the component registry and template library are already
// services of world_ when the manager is made.
class SceneManagerTest : public SceneTest {
 protected:
  SceneManagerTest() {
    scenes_ = world_.SetService(std::make_unique<SceneManager>(world_));
    // A fatal ASSERT cannot be used in a constructor, so a failed read is recorded here and the
    // test body still runs.
    EXPECT_TRUE(scenes_->ReadBuildList(ScenesDir() / "build.json"));
  }

  // Borrowed: the unique_ptr goes to world_ through SetService, which hands back this plain
  // pointer.
  SceneManager* scenes_ = nullptr;
};

TEST_F(SceneManagerTest, ReadsTheBuildListAndLoadsByNameAndIndex) {
  // The order gives the indices used below: startup 0, location1 1, bad_unknown_type 2, missing 3.
  // The read succeeds although the last two cannot be loaded; their faults show up only when a
  // load is tried.
  EXPECT_THAT(scenes_->BuildList(), ElementsAre("startup", "location1", "bad_unknown_type", "missing"));
  // -1 means that no scene is active, which keeps it apart from index 0, the first scene of the
  // list.
  EXPECT_EQ(scenes_->ActiveSceneIndex(), -1);

  ASSERT_TRUE(scenes_->LoadScene("startup")) << scenes_->LastError();
  EXPECT_EQ(scenes_->ActiveSceneIndex(), 0);
  EXPECT_EQ(scenes_->ActiveSceneName(), "startup");
  SceneObject* logo = Named("Logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->SceneId(), scenes_->ActiveSceneId());
  EXPECT_EQ(world_.BuildingScene(), scenes_->ActiveSceneId());  // code-made objects join it
  EXPECT_TRUE(Named("Keeper")->IsPersistent());
  EXPECT_TRUE(Named("KeeperChild")->IsPersistent());

  ASSERT_TRUE(scenes_->LoadScene(1));
  EXPECT_EQ(scenes_->ActiveSceneName(), "location1");
  EXPECT_EQ(Named("Logo"), nullptr);
  EXPECT_NE(Named("Island1"), nullptr);
  EXPECT_NE(Named("PlacedCoin"), nullptr);  // a template copy in the scene
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentThenReplacesTheScene) {
  ASSERT_TRUE(scenes_->LoadScene("startup"));
  // A Recorder notes "frame" only on its first OnFrame. Stepping once before the clear keeps such
  // start-up lines out of the empty-log check further down.
  world_.Step(kFrame);
  SceneObject* keeper = Named("Keeper");
  const int oldScene = scenes_->ActiveSceneId();
  const uint64_t generation = world_.SceneGeneration();
  HookLog().clear();

  const auto operation = scenes_->LoadSceneAsync("location1");
  int completions = 0;
  // The callback captures the operation by reference, so it holds no shared_ptr to the very
  // operation that it is registered on.
  operation->OnCompleted([&](const SceneLoadOperation& done) {
    ++completions;
    EXPECT_EQ(&done, operation.get());
    EXPECT_NE(Named("Island1"), nullptr);  // called once the new scene is in place
  });
  // Set before the first step, so none of the eight frames below can activate the scene.
  operation->allowSceneActivation = false;

  std::vector<float> progress;
  for (int frame = 0; frame < 8; ++frame) {
    world_.Step(kFrame);
    progress.push_back(operation->Progress());
    EXPECT_FALSE(operation->IsDone());
  }
  for (float p : progress) {
    EXPECT_GE(p, 0.0f);
    EXPECT_LE(p, 0.9f);
  }
  EXPECT_LT(progress.front(), 0.9f);  // it moves over several frames...
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);  // ...and waits at 0.9
  // is_sorted accepts equal neighbours, so the repeated 0.9 values of the waiting frames pass.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // Nothing changed yet.
  EXPECT_NE(Named("Logo"), nullptr);
  EXPECT_EQ(Named("Island1"), nullptr);
  EXPECT_TRUE(HookLog().empty());
  EXPECT_EQ(completions, 0);

  operation->allowSceneActivation = true;
  // With the load already waiting at 0.9, a single step must do the whole swap and run the
  // callback.
  world_.Step(kFrame);
  EXPECT_TRUE(operation->IsDone());
  EXPECT_FALSE(operation->Failed());
  EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(scenes_->ActiveSceneName(), "location1");
  EXPECT_NE(scenes_->ActiveSceneId(), oldScene);
  EXPECT_GT(world_.SceneGeneration(), generation);

  // The old scene went first (disable, destroy), then the new one was created, enabled and
  // started within the same frame; the persistent object was left alone.
  const std::vector<std::string>& log = HookLog();
  EXPECT_EQ(CountOf(log, "disable:Logo"), 1u);
  EXPECT_EQ(CountOf(log, "destroy:Logo"), 1u);
  // FirstIndex returns the log's size when nothing matches, so this check alone would pass without
  // any create line. The next one would then fail, since no index is above the size.
  EXPECT_LT(LastIndex(log, "destroy:Logo"), FirstIndex(log, "create:Island1"));
  EXPECT_LT(FirstIndex(log, "create:Island1"), FirstIndex(log, "start:Island1"));
  EXPECT_EQ(CountOf(log, "start:Island1"), 1u);
  // A result equal to the log's size means no match. The search is by prefix, so this rules out
  // "disable:KeeperChild" as well.
  EXPECT_EQ(FirstIndex(log, "disable:Keeper"), log.size());
  // The same address as before the load: Keeper was carried over, not destroyed and built again.
  EXPECT_EQ(Named("Keeper"), keeper);
  EXPECT_EQ(Named("Logo"), nullptr);
  for (const auto& object : world_.Objects())
    EXPECT_TRUE(object->SceneId() == scenes_->ActiveSceneId() || object->IsPersistent())
        << object->Name() << " is left from an old scene";
}

TEST_F(SceneManagerTest, CompletionCallbackOfADeadOwnerIsSkipped) {
  ASSERT_TRUE(scenes_->LoadScene("startup"));
  Component* owner = Named("Logo")->GetComponent<Recorder>();  // goes with the old scene
  bool called = false;
  const auto operation = scenes_->LoadSceneAsync(1);
  // Lifetime() is read while the owner still exists. The swap then destroys Logo before completion
  // is reported, so the callback has a dead owner by the time it is due.
  operation->OnCompleted([&](const SceneLoadOperation&) { called = true; }, owner->Lifetime());
  for (int frame = 0; frame < 6 && !operation->IsDone(); ++frame) world_.Step(kFrame);
  // Without this check, a load that never finished would also leave `called` false and the test
  // would prove nothing.
  EXPECT_TRUE(operation->IsDone());
  EXPECT_FALSE(called);
}

// One row of the failure table. `start` is a function so that a row can choose the overload taking
// a name or the one taking an index.
struct FailedLoad {
  // Becomes part of the generated test name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  std::function<std::shared_ptr<SceneLoadOperation>(SceneManager&)> start;
  // Matched as a substring, so a row can leave out the part of the path that depends on the
  // machine.
  const char* message;
};

class SceneManagerFailureTest : public SceneManagerTest,
                                public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(SceneManagerFailureTest, KeepsTheOldSceneAndSaysWhy) {
  ASSERT_TRUE(scenes_->LoadScene("startup"));
  world_.Step(kFrame);
  const int scene = scenes_->ActiveSceneId();
  const uint64_t generation = world_.SceneGeneration();
  // The scene "bad_unknown_type" fails at components[1], the second component of "rock". Objects
  // left over from a half-built scene would change this count.
  const size_t objects = world_.ObjectCount();
  HookLog().clear();
  LogCapture capture;

  const auto operation = GetParam().start(*scenes_);
  std::string callbackError;
  // Registered after the load was started, so an operation that has already failed by now must
  // still deliver its callback.
  operation->OnCompleted([&](const SceneLoadOperation& done) { callbackError = done.Error(); });
  for (int frame = 0; frame < 6 && !operation->IsDone(); ++frame) world_.Step(kFrame);

  EXPECT_TRUE(operation->Failed());
  EXPECT_THAT(operation->Error(), HasSubstr(GetParam().message));
  // callbackError starts empty and Error() was just shown to hold the message, so equality also
  // proves that the callback ran.
  EXPECT_EQ(callbackError, operation->Error());
  EXPECT_THAT(scenes_->LastError(), HasSubstr(GetParam().message));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, GetParam().message));
  EXPECT_EQ(scenes_->ActiveSceneName(), "startup");
  EXPECT_EQ(scenes_->ActiveSceneId(), scene);
  EXPECT_EQ(world_.BuildingScene(), scene);
  EXPECT_EQ(world_.SceneGeneration(), generation);
  EXPECT_EQ(world_.ObjectCount(), objects);
  EXPECT_NE(Named("Logo"), nullptr);
  EXPECT_TRUE(HookLog().empty()) << ::testing::PrintToString(HookLog());
  // A manager still marked as loading would refuse the next load, as OneLoadAtATime shows.
  EXPECT_FALSE(scenes_->IsLoading());
}

// The first two rows fail at the lookup in the build list, the last two at reading or building the
// file. Index 9 lies past the four entries, and index 2 is bad_unknown_type.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneManagerFailureTest,
    ::testing::Values(
        FailedLoad{"NameNotInBuildList", [](SceneManager& m) { return m.LoadSceneAsync("nowhere"); },
                   "Scene \"nowhere\" is not in the build list (startup, location1, "
                   "bad_unknown_type, missing)"},
        FailedLoad{"IndexNotInBuildList", [](SceneManager& m) { return m.LoadSceneAsync(9); },
                   "Scene index 9 is not in the build list"},
        FailedLoad{"FileMissing", [](SceneManager& m) { return m.LoadSceneAsync("missing"); },
                   "scenes/missing.json: cannot read"},
        FailedLoad{"FileDoesNotBuild", [](SceneManager& m) { return m.LoadSceneAsync(2); },
                   "scenes/bad_unknown_type.json: object \"rock\": field \"components[1].type\": "
                   "unknown component type \"Spinnr\""}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

TEST_F(SceneManagerTest, SynchronousFailuresReturnFalse) {
  ASSERT_TRUE(scenes_->LoadScene("startup"));
  EXPECT_FALSE(scenes_->LoadScene("bad_unknown_type"));
  EXPECT_THAT(scenes_->LastError(), HasSubstr("unknown component type \"Spinnr\""));
  // -1 is what ActiveSceneIndex reports without a scene; handed back as a request, it is refused
  // like any other bad index.
  EXPECT_FALSE(scenes_->LoadScene(-1));
  EXPECT_EQ(scenes_->ActiveSceneName(), "startup");
  EXPECT_NE(Named("Logo"), nullptr);
}

TEST_F(SceneManagerTest, OneLoadAtATime) {
  const auto first = scenes_->LoadSceneAsync("startup");
  const auto second = scenes_->LoadSceneAsync("location1");
  // Refused at once, before any step, while the first load carries on undisturbed.
  EXPECT_TRUE(second->Failed());
  EXPECT_THAT(second->Error(), HasSubstr("the load of \"startup\" is still under way"));
  EXPECT_FALSE(scenes_->LoadScene("location1"));
  for (int frame = 0; frame < 6 && !first->IsDone(); ++frame) world_.Step(kFrame);
  EXPECT_FALSE(first->Failed());
  // A load started from the completion callback is welcome.
  std::shared_ptr<SceneLoadOperation> next;
  const auto third = scenes_->LoadSceneAsync("location1");
  // The new load is accepted only if the manager already counts `third` as over when it runs the
  // callbacks; otherwise `next` would fail with the "still under way" error.
  third->OnCompleted([&](const SceneLoadOperation&) { next = scenes_->LoadSceneAsync("startup"); });
  for (int frame = 0; frame < 6 && !third->IsDone(); ++frame) world_.Step(kFrame);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->Failed()) << next->Error();
  for (int frame = 0; frame < 6 && !next->IsDone(); ++frame) world_.Step(kFrame);
  EXPECT_EQ(scenes_->ActiveSceneName(), "startup");
  // The start-up scene was loaded twice: its persistent object now exists twice, which is
  // the persistent object's own business (single instances remove their double).
  std::vector<Recorder*> recorders;
  // Named returns just the first match, so doubles can be counted only by collecting the
  // Recorders.
  world_.FindAll(recorders);
  EXPECT_EQ(std::count_if(recorders.begin(), recorders.end(),
                          [](Recorder* r) { return r->Object().Name() == "Keeper"; }),
            2);
}

TEST(SceneManagerBuildListTest, BadBuildListIsRefusedAndTheOldOneKept) {
  World world;
  SceneManager scenes(world);
  // A known list to start from, so the last check can tell a kept list from one that was emptied
  // or replaced.
  scenes.SetBuildList("dir", {"a"});
  LogCapture capture;
  const std::filesystem::path bad = ScenesDir() / "bad_json.json";  // not a build list at all
  EXPECT_FALSE(scenes.ReadBuildList(bad));
  EXPECT_FALSE(scenes.ReadBuildList(ScenesDir() / "no_such_build.json"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "scenes/bad_json.json"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "scenes/no_such_build.json: cannot read"));
  EXPECT_THAT(scenes.BuildList(), ElementsAre("a"));
}


// Locations share their interface through an included file: its objects come after the
// location's own, and references cross both ways.
TEST_F(SceneTest, AnIncludedSceneAddsItsObjectsAfterTheFilesOwnAndSharesIds) {
  const ::test::TempFolder folder("scene-include");
  ASSERT_FALSE(folder.Path().empty());
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // anything reads it.
  const auto write = [&](const char* name, const char* text) { std::ofstream(folder.Path() / name) << text; };
  write("build.json", R"({"scenes": ["place", "loop", "outside", "absent"]})");
  write("place.json", R"({"include": ["shared"], "objects": [
      {"id": "own", "name": "Own", "components": [{"type": "Spinner", "target": "common"}]}]})");
  // "shared" is not in the build list: an include is found as a file beside the scene, without
  // being listed.
  write("shared.json", R"({"objects": [
      {"id": "common", "name": "Common", "components": [{"type": "Spinner", "target": "own"}]}]})");
  write("loop.json", R"({"include": ["loop2"], "objects": []})");
  write("loop2.json", R"({"include": ["loop"], "objects": []})");
  // Refused for the form of the name: place.json exists, but an include may not carry a path.
  write("outside.json", R"({"include": ["../place"], "objects": []})");
  write("absent.json", R"({"include": ["nowhere"], "objects": []})");
  SceneManager& scenes = *world_.SetService(std::make_unique<SceneManager>(world_));
  ASSERT_TRUE(scenes.ReadBuildList(folder.Path() / "build.json"));

  // Both ways of loading read the includes.
  for (const bool async : {false, true}) {
    // The second pass loads "place" over itself, so the lookups below must find a freshly linked
    // pair.
    if (async) {
      const auto operation = scenes.LoadSceneAsync("place");
      for (int frame = 0; frame < 20 && !operation->IsDone(); ++frame) world_.Step(kFrame);
      ASSERT_TRUE(operation->IsDone());
    } else {
      ASSERT_TRUE(scenes.LoadScene("place")) << scenes.LastError();
    }
    SceneObject* own = Named("Own");
    SceneObject* common = Named("Common");
    ASSERT_TRUE(own && common);
    EXPECT_EQ(own->GetComponent<Spinner>()->target.Get(), common);
    EXPECT_EQ(common->GetComponent<Spinner>()->target.Get(), own);
  }

  const struct {
    const char* scene;
    const char* problem;
  } broken[] = {{"loop", "includes itself"}, {"outside", "not a plain scene name"}, {"absent", "cannot read"}};
  for (const auto& entry : broken) {
    EXPECT_FALSE(scenes.LoadScene(entry.scene)) << entry.scene;
    EXPECT_THAT(scenes.LastError(), HasSubstr(entry.problem)) << entry.scene;
    EXPECT_EQ(scenes.ActiveSceneName(), "place") << "a broken scene leaves the previous one";
  }
}

}  // namespace
}  // namespace engine::testing

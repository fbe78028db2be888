// Lifecycle order, active flags, handles and destruction of scene objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/world.h"

namespace engine {
namespace {

// Writes every hook it receives into a shared journal as "<name>:<hook>".
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  int frames = 0;

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  // Counts each frame but writes only the first, so a test may step several times and still
  // compare the whole journal.
  void OnFrame() override {
    ++frames;
    if (frames == 1) Note("frame");
  }
  // Depends on OnFrame having run earlier in the same step: frames is 1 during the first frame's
  // late pass and already 2 in the second, so "late" is written once.
  void OnLateFrame() override {
    if (frames == 1) Note("late");
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* hook) { journal_->push_back(name_ + ":" + hook); }
  std::vector<std::string>* journal_;
  std::string name_;
};

// Overrides no hook at all, which makes it the component without frame work.
class Idle : public Component {};

TEST(Lifecycle, BatchCreatesEveryObjectBeforeEnablingAndStartsBeforeTheFirstFrame) {
  std::vector<std::string> journal;  // outlives the world: teardown hooks write into it
  World world;
  world.BeginCreationBatch();
  SceneObject* a = world.CreateObject("a");
  a->AddComponent<Recorder>(&journal, "a");
  SceneObject* b = world.CreateObject("b", a);
  b->AddComponent<Recorder>(&journal, "b");
  EXPECT_TRUE(journal.empty()) << "no hook may run while the batch is open";
  world.EndCreationBatch();
  // The order goes by phase, not by object: both creates come before either enable, and the parent
  // comes before its child within each phase.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "b:create", "a:enable", "b:enable"}));
  journal.clear();
  world.Step(1.0 / 60);
  // Start waits for the first step even though the components were enabled earlier. Each phase
  // again covers both objects before the next begins, so "b:start" comes before "a:frame".
  EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedOnlyWhenActivatedAndDisabledComponentNeverStarts) {
  std::vector<std::string> journal;  // outlives the world: teardown hooks write into it
  World world;
  SceneObject* panel = world.CreateObject("panel");
  // Must come before AddComponent. Outside a batch, a component added to an active object gets
  // create and enable at once, and the journal would not stay empty.
  panel->SetActive(false);
  panel->AddComponent<Recorder>(&journal, "p");
  world.Step(0.1);
  EXPECT_TRUE(journal.empty());
  panel->SetActive(true);
  // Activation itself runs create and enable, with no step needed; start, frame and late follow in
  // the next step.
  EXPECT_EQ(journal, (std::vector<std::string>{"p:create", "p:enable"}));
  world.Step(0.1);
  EXPECT_EQ(journal.back(), "p:late");

  SceneObject* other = world.CreateObject("other");
  auto* off = other->AddComponent<Recorder>(&journal, "o");
  // Drops the create and enable that "o" got when it was added, along with the entries of "p".
  journal.clear();
  off->SetEnabled(false);
  world.Step(0.1);
  // "o" was disabled while its start was still pending, so it gets neither start nor frame. "p" is
  // still active and has its second frame in this step, but Recorder writes only the first, so it
  // adds nothing here.
  EXPECT_EQ(journal, (std::vector<std::string>{"o:disable"}));
  EXPECT_EQ(off->frames, 0);
}

TEST(Lifecycle, ParentDeactivationReachesChildrenAndActiveFlagsRead) {
  std::vector<std::string> journal;  // outlives the world: teardown hooks write into it
  World world;
  SceneObject* root = world.CreateObject("root");
  SceneObject* child = world.CreateObject("child", root);
  child->AddComponent<Recorder>(&journal, "c");
  root->SetActive(false);
  // ActiveSelf reads only the object's own flag, while ActiveInHierarchy also needs every ancestor
  // to be on. Turning the root off changes only the second for the child, yet its component is
  // disabled.
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_EQ(journal.back(), "c:disable");
  // Clears the child's own flag while the root is off, so turning the root back on must not revive
  // it. Only the later SetActive(true) on the child brings the enable hook.
  child->SetActive(false);
  root->SetActive(true);
  EXPECT_FALSE(child->ActiveInHierarchy()) << "own flag still off";
  child->SetActive(true);
  EXPECT_EQ(journal.back(), "c:enable");
}

TEST(Lifecycle, DestroyRunsDisableThenDestroyAtFrameEndAndHandlesReadEmpty) {
  std::vector<std::string> journal;  // outlives the world: teardown hooks write into it
  World world;
  SceneObject* root = world.CreateObject("root");
  root->AddComponent<Recorder>(&journal, "r");
  SceneObject* child = world.CreateObject("child", root);
  auto* recorder = child->AddComponent<Recorder>(&journal, "c");
  // The handles are taken while the objects live, because the raw pointers root, child and
  // recorder dangle once the destruction has run. Only the handles may be asked afterwards.
  Handle<SceneObject> rootHandle = root->GetHandle();
  Handle<Recorder> childHandle = recorder->HandleAs<Recorder>();
  // Gets start, first frame and late out of the way, so that after the clear the journal holds
  // teardown hooks only.
  world.Step(0.1);
  journal.clear();

  world.Destroy(root);
  world.Destroy(root);  // twice is harmless
  EXPECT_TRUE(rootHandle) << "destruction waits for the end of the frame";
  world.Step(0.1);
  // The whole subtree is disabled before any part of it is destroyed, parent first in both passes.
  // Each hook appears once although Destroy was called twice.
  EXPECT_EQ(journal, (std::vector<std::string>{"r:disable", "c:disable", "r:destroy", "c:destroy"}));
  EXPECT_FALSE(rootHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(Lifecycle, DelayedDestroyWaitsForGameTime) {
  World world;
  SceneObject* effect = world.CreateObject("effect");
  auto handle = effect->GetHandle();
  world.Destroy(effect, 1.0);
  // Fifty steps of 0.01 make about 0.5 of the 1.0 delay; the sixty below bring the total to about
  // 1.1. Staying well away from 1.0 on both sides keeps rounding in the summed time from deciding
  // the result.
  for (int i = 0; i < 50; ++i) world.Step(0.01);
  EXPECT_TRUE(handle);
  for (int i = 0; i < 60; ++i) world.Step(0.01);
  EXPECT_FALSE(handle);
}

TEST(Lifecycle, ComponentWithoutFrameWorkLeavesTheFrameListAndFindsWork) {
  std::vector<std::string> journal;
  World world;
  SceneObject* o = world.CreateObject("o");
  // Sits ahead of the recorder on the same object, so if dropping it from the frame work made the
  // world skip its neighbour, the count would fall below 5.
  o->AddComponent<Idle>();
  auto* recorder = o->AddComponent<Recorder>(&journal, "r");
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  EXPECT_EQ(recorder->frames, 5);
  EXPECT_EQ(world.FindFirst<Recorder>(), recorder);
  o->SetActive(false);
  // The plain lookup passes over inactive objects; the true argument below includes them.
  EXPECT_EQ(world.FindFirst<Recorder>(), nullptr);
  EXPECT_EQ(world.FindFirst<Recorder>(true), recorder);
}

TEST(Lifecycle, PersistentObjectsSurviveSceneDestruction) {
  World world;
  // Set before anything is created, since new objects belong to the scene being built and
  // DestroyScene picks its victims by that id.
  world.SetBuildingScene(world.NewSceneId());
  const int scene = world.BuildingScene();
  SceneObject* wallet = world.CreateObject("wallet");
  SceneObject* island = world.CreateObject("island");
  SceneObject* child = world.CreateObject("child", island);
  // The wallet was made in the same scene as the island, so this mark alone keeps it alive.
  world.MarkPersistent(wallet);
  auto walletHandle = wallet->GetHandle();
  auto childHandle = child->GetHandle();
  const auto generation = world.SceneGeneration();
  world.DestroyScene(scene);
  // No step lies between DestroyScene and these checks: the scene's objects, children included,
  // are gone when the call returns.
  EXPECT_TRUE(walletHandle);
  EXPECT_TRUE(walletHandle->IsPersistent());
  EXPECT_FALSE(childHandle);
  EXPECT_GT(world.SceneGeneration(), generation);
}

TEST(Lifecycle, AbandonedBatchRunsNoHooksAndLeavesNothing) {
  std::vector<std::string> journal;  // outlives the world: teardown hooks write into it
  World world;
  world.BeginCreationBatch();
  SceneObject* a = world.CreateObject("a");
  a->AddComponent<Recorder>(&journal, "a");
  world.CreateObject("b", a)->AddComponent<Recorder>(&journal, "b");
  // Drops the batch's objects without even a destroy hook, since they never had their create. The
  // step after it would bring out any hook still waiting in a queue.
  world.AbandonCreationBatch();
  world.Step(0.1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(world.ObjectCount(), 0u);
}

}  // namespace
}  // namespace engine

#include "engine/object/single_instance.h"

namespace engine {
namespace {

class Controller : public Component {};

TEST(SingleInstanceLookup, FindsCachesAndRefindsAfterASceneChange) {
  World world;
  SingleInstance<Controller> instance;
  // An empty result must not be remembered as final, because the same instance has to find
  // controllerA below.
  EXPECT_EQ(instance.Get(), nullptr);
  world.SetBuildingScene(world.NewSceneId());
  const int first = world.BuildingScene();
  SceneObject* a = world.CreateObject("a");
  a->SetActive(false);  // inactive objects are found too
  auto* controllerA = a->AddComponent<Controller>();
  EXPECT_EQ(instance.Get(), controllerA);

  // Frees controllerA, which the instance has already returned. The next Get must notice the
  // change and search again instead of handing back the old pointer.
  world.DestroyScene(first);
  world.SetBuildingScene(world.NewSceneId());
  auto* controllerB = world.CreateObject("b")->AddComponent<Controller>();
  EXPECT_EQ(instance.Get(), controllerB);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(FrameHooks, HooksMayAddAndRemoveHooksWhileTheirStageRuns) {
  World world;
  std::vector<std::string> calls;
  // Declared ahead of the hook and captured by reference, because the id exists only once
  // AddFrameHook returns. The hook reads it during Step, when it has been assigned.
  FrameHookId self = 0;
  self = world.AddFrameHook(FrameStage::EarlyFrame, [&] {
    calls.push_back("first");
    // The body goes on using its captures after this call, so the callable has to stay alive until
    // it returns.
    world.RemoveFrameHook(self);  // removing itself while it runs
    world.AddFrameHook(FrameStage::EarlyFrame, [&] { calls.push_back("added"); });
  });
  world.AddFrameHook(FrameStage::EndOfFrame, [&] { calls.push_back("end"); });
  world.Step(0.1);
  world.Step(0.1);
  // A hook added while its stage runs waits for the next frame: the first step gives "first" and
  // "end", the second "added" and "end".
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "end", "added", "end"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Makes a spark under its own object while it goes away.
class LeavesASpark : public Component {
 protected:
  // Asks for a child of the very object being destroyed; the world has to place the new object at
  // the root instead.
  void OnDestroy() override { GetWorld().CreateObject("spark", &Object()); }
};

// Destroys another member of its own scene while the scene's hooks run.
class DestroysNeighbour : public Component {
 public:
  // Filled in after AddComponent, which works only because the open batch holds OnCreate back.
  // Left null, the hook does nothing.
  SceneObject* neighbour = nullptr;

 protected:
  void OnCreate() override {
    if (neighbour) GetWorld().DestroyImmediate(neighbour);
  }
};

TEST(Teardown, HooksThatMakeOrDestroyObjectsMidwayLeaveNothingDangling) {
  World world;
  SceneObject* dying = world.CreateObject("dying");
  dying->AddComponent<LeavesASpark>();
  world.DestroyImmediate(dying);
  SceneObject* spark = world.FindObject("spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->Parent(), nullptr) << "made at the root, not under the freed parent";
  EXPECT_EQ(spark->Root(), spark);

  world.BeginCreationBatch();
  // Made before b so that its OnCreate runs first and destroys b before b's own hooks are due.
  // EndCreationBatch must then skip b although it was part of the batch.
  SceneObject* a = world.CreateObject("a");
  auto* killer = a->AddComponent<DestroysNeighbour>();
  SceneObject* b = world.CreateObject("b");
  std::vector<std::string> journal;
  b->AddComponent<Recorder>(&journal, "b");
  killer->neighbour = b;
  world.EndCreationBatch();
  EXPECT_TRUE(journal.empty()) << "the destroyed member got no hooks";
  EXPECT_EQ(world.FindObject("b"), nullptr);
}

TEST(Teardown, CurrentWorldIsTheNewestLiveOne) {
  auto first = std::make_unique<World>();
  auto second = std::make_unique<World>();
  EXPECT_EQ(World::Current(), second.get());
  // Removing the older world must leave the newest one current; only when the last world goes does
  // Current become null.
  first.reset();
  EXPECT_EQ(World::Current(), second.get());
  second.reset();
  EXPECT_EQ(World::Current(), nullptr);
}

}  // namespace
}  // namespace engine

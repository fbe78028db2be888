#include "engine/pool/object_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/scene_test_support.h"
#include "tests/support/expect_near.h"

namespace engine::testing {
namespace {

using support::ExpectNear;

using ::testing::ElementsAre;

class ObjectPoolTest : public SceneTest {
 protected:
  ObjectPoolTest() { pool_ = world_.SetService(std::make_unique<ObjectPool>(world_)); }

  ObjectPool* pool_ = nullptr;
};

TEST_F(ObjectPoolTest, EverySpawnEnablesAndReturnedObjectsAreReused) {
  SceneObject* anchor = world_.CreateObject("Anchor");
  anchor->SetLocalPosition({0, 5, 0});
  anchor->SetLocalScale(3.0f);

  SceneObject* coin = pool_->Spawn("Coin", anchor, {1, 2, 3});
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->Parent(), anchor);
  ExpectNear(coin->Position(), {1, 2, 3}, 1e-4f);
  ExpectNear(coin->LocalScale(), glm::vec3(2), 1e-4f);  // the template's, not bent by the parent
  EXPECT_TRUE(pool_->IsSpawned(coin));
  world_.Step(0.02);
  EXPECT_THAT(HookLog(), ElementsAre("create:Coin", "enable:Coin", "start:Coin", "frame:Coin"));

  HookLog().clear();
  pool_->Despawn(coin);
  EXPECT_FALSE(coin->ActiveInHierarchy());
  EXPECT_FALSE(pool_->IsSpawned(coin));
  EXPECT_EQ(pool_->ParkedCount("Coin"), 1u);
  EXPECT_EQ(world_.FindObject("Coin"), nullptr) << "parked objects are out of sight";
  pool_->Despawn(coin);  // again: harmless
  EXPECT_THAT(HookLog(), ElementsAre("disable:Coin"));

  HookLog().clear();
  coin->SetLocalScale(9.0f);  // whatever the last user did to it
  SceneObject* again = pool_->Spawn("Coin", nullptr, {4, 0, 0},
                                    glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  EXPECT_EQ(again, coin);
  EXPECT_EQ(again->Parent(), nullptr);
  EXPECT_TRUE(again->ActiveInHierarchy());
  ExpectNear(again->Position(), {4, 0, 0}, 1e-4f);
  ExpectNear(again->EulerAngles(), {0, 90, 0}, 1e-4f);
  ExpectNear(again->LocalScale(), glm::vec3(2), 1e-4f);
  EXPECT_EQ(pool_->ParkedCount("Coin"), 0u);
  EXPECT_THAT(HookLog(), ElementsAre("enable:Coin"));

  // An empty pool makes another.
  SceneObject* second = pool_->Spawn("Coin");
  EXPECT_NE(second, coin);
  EXPECT_EQ(pool_->ObjectCount(), 2u);
}

TEST_F(ObjectPoolTest, SpawnOfAnInactiveTemplateRootStillActivates) {
  SceneObject* sleeper = pool_->Spawn("Sleeper");
  ASSERT_NE(sleeper, nullptr);
  EXPECT_TRUE(sleeper->ActiveInHierarchy());
  EXPECT_THAT(HookLog(), ElementsAre("create:Sleeper", "enable:Sleeper"));
}

TEST_F(ObjectPoolTest, DelayedReturnWaitsForGameTime) {
  SceneObject* coin = pool_->Spawn("Coin");
  world_.GetClock().SetTimeScale(0.5f);
  pool_->Despawn(coin, 1.0);
  world_.Step(1.0);  // half a game second
  EXPECT_TRUE(pool_->IsSpawned(coin));
  world_.Step(0.9);
  EXPECT_TRUE(pool_->IsSpawned(coin));
  world_.Step(0.1);  // one game second in all
  EXPECT_FALSE(pool_->IsSpawned(coin));
  EXPECT_EQ(pool_->ParkedCount("Coin"), 1u);
}

TEST_F(ObjectPoolTest, AStaleDelayedReturnLeavesTheNextSpawnAlone) {
  SceneObject* coin = pool_->Spawn("Coin");
  pool_->Despawn(coin, 2.0);
  pool_->Despawn(coin);                    // returned early...
  EXPECT_EQ(pool_->Spawn("Coin"), coin);  // ...and out again
  world_.Step(3.0);
  EXPECT_TRUE(pool_->IsSpawned(coin)) << "the 2-second return belonged to the earlier spawn";
  EXPECT_TRUE(coin->ActiveInHierarchy());

  // Two delays on one spawn: the earlier one wins, the later one finds it parked.
  pool_->Despawn(coin, 5.0);
  pool_->Despawn(coin, 1.0);
  world_.Step(1.0);
  EXPECT_FALSE(pool_->IsSpawned(coin));
  HookLog().clear();
  world_.Step(5.0);
  EXPECT_TRUE(HookLog().empty());
}

TEST_F(ObjectPoolTest, ObjectsNotFromThePoolAreDestroyedWithAnError) {
  LogCapture capture;
  SceneObject* stranger = world_.CreateObject("Stranger");
  pool_->Despawn(stranger);
  world_.Step(0.02);
  EXPECT_EQ(world_.FindObject("Stranger", true), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "\"Stranger\" was not made by the pool"));
  EXPECT_EQ(pool_->Spawn("Nope"), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "templates/Nope.json: cannot read"));
}

TEST_F(ObjectPoolTest, SceneChangeDestroysSpawnedAndParkedObjectsAndThePoolForgetsThem) {
  auto* scenes = world_.SetService(std::make_unique<SceneManager>(world_));
  ASSERT_TRUE(scenes->ReadBuildList(ScenesDir() / "build.json"));
  ASSERT_TRUE(scenes->LoadScene("startup"));
  SceneObject* keeper = world_.FindObject("Keeper");

  SceneObject* loose = pool_->Spawn("Coin");                  // a root of the scene
  SceneObject* parked = pool_->Spawn("Coin");
  SceneObject* kept = pool_->Spawn("Coin", keeper);           // under a persistent object
  pool_->Despawn(parked);
  pool_->Despawn(loose, 10.0);  // due after the scene is gone
  const Handle<SceneObject> looseHandle = loose->GetHandle();
  const Handle<SceneObject> parkedHandle = parked->GetHandle();
  EXPECT_TRUE(kept->IsPersistent());

  ASSERT_TRUE(scenes->LoadScene("location1"));
  EXPECT_FALSE(looseHandle);
  EXPECT_FALSE(parkedHandle);
  EXPECT_EQ(pool_->ParkedCount("Coin"), 0u);
  EXPECT_EQ(pool_->ObjectCount(), 1u);
  EXPECT_TRUE(pool_->IsSpawned(kept));
  world_.Step(11.0);  // the pending return of the destroyed object does nothing

  // The survivor still goes back to the pool, now parked in the new scene, and is reused.
  pool_->Despawn(kept);
  EXPECT_EQ(kept->SceneId(), scenes->ActiveSceneId());
  SceneObject* reused = pool_->Spawn("Coin");
  EXPECT_EQ(reused, kept);
  EXPECT_EQ(reused->SceneId(), scenes->ActiveSceneId());
  HookLog().clear();
  EXPECT_NE(pool_->Spawn("Coin"), nullptr);  // a fresh one, made in the new scene
  EXPECT_THAT(HookLog(), ElementsAre("create:Coin", "enable:Coin"));

  // Everything the pool holds now goes with the next change.
  ASSERT_TRUE(scenes->LoadScene("startup"));
  EXPECT_EQ(pool_->ObjectCount(), 0u);
}

TEST_F(ObjectPoolTest, ObjectsMadeBeforeAnySceneFollowTheLoadedScene) {
  // A pool used before the first scene load: its root is then outside any loaded scene;
  // once a scene is loaded, spawns without a parent must still belong to it.
  SceneObject* early = pool_->Spawn("Coin");
  pool_->Despawn(early);
  auto* scenes = world_.SetService(std::make_unique<SceneManager>(world_));
  ASSERT_TRUE(scenes->ReadBuildList(ScenesDir() / "build.json"));
  ASSERT_TRUE(scenes->LoadScene("startup"));
  SceneObject* spawned = pool_->Spawn("Coin");
  EXPECT_EQ(spawned, early);
  EXPECT_EQ(spawned->SceneId(), scenes->ActiveSceneId());
  ASSERT_TRUE(scenes->LoadScene("location1"));
  EXPECT_EQ(pool_->ObjectCount(), 0u);
}

}  // namespace
}  // namespace engine::testing

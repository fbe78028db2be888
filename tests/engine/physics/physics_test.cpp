// Ray casts over boxes, spheres and ground planes; trigger contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/world.h"
#include "engine/physics/physics.h"
#include "tests/support/expect_near.h"

namespace engine {
namespace {

using support::ExpectNear;

// A small island: the ground at y = 0, a 2 x 2 x 2 box standing on it at x = 0 and a sphere of
// radius 1 at x = 5 (on layer 3), both in front of a ray origin high above.
class RaycastTest : public ::testing::Test {
 protected:
  RaycastTest() {
    ground = world.CreateObject("ground");
    ground->AddComponent<GroundCollider>();
    box = world.CreateObject("box");
    box->SetLocalPosition({0, 1, 0});
    // The size is the full edge length: centred at y = 1, the box spans 0 to 2 and rests on the
    // ground.
    box->AddComponent<BoxCollider>()->size = {2, 2, 2};
    sphere = world.CreateObject("sphere");
    sphere->SetLocalPosition({5, 1, 0});
    // Box and ground keep their default layer, 0, which lets the masks below single out the sphere
    // or leave it out.
    sphere->SetLayer(3);
    sphere->AddComponent<SphereCollider>()->radius = 1.0f;
  }

  const Physics& physics() { return Physics::Of(world); }

  World world;
  SceneObject* ground;
  SceneObject* box;
  SceneObject* sphere;
};

// The table pairs each ray with the exact surface point. For example, a ray along +x at y = 1 that
// may only see layer 3 passes through the box and meets the sphere at 5 - 1 = 4.
TEST_F(RaycastTest, NearestHitWithPointNormalAndLayerMask) {
  const struct {
    const char* name;
    Ray ray;
    LayerMask mask;
    const char* expectObject;  // null: no hit
    glm::vec3 point;
    glm::vec3 normal;
  } cases[] = {
      {"straight down onto the box top", {{0, 10, 0}, {0, -1, 0}}, kAllLayers, "box", {0, 2, 0}, {0, 1, 0}},
      {"sideways into the box face", {{-10, 1, 0.5f}, {1, 0, 0}}, kAllLayers, "box", {-1, 1, 0.5f}, {-1, 0, 0}},
      {"onto the sphere", {{5, 10, 0}, {0, -1, 0}}, kAllLayers, "sphere", {5, 2, 0}, {0, 1, 0}},
      {"sphere's layer masked out: the ground", {{5, 10, 0}, {0, -1, 0}}, LayerBit(0), "ground", {5, 0, 0}, {0, 1, 0}},
      {"only layer 3: the box is skipped", {{-10, 1, 0}, {1, 0, 0}}, LayerBit(3), "sphere", {4, 1, 0}, {-1, 0, 0}},
      {"beside everything: the ground", {{20, 10, 0}, {0, -1, 0}}, kAllLayers, "ground", {20, 0, 0}, {0, 1, 0}},
      {"ground seen from below: nothing", {{20, -5, 0}, {0, 1, 0}}, kAllLayers, nullptr, {}, {}},
      {"pointing at the sky: nothing", {{0, 10, 0}, {0, 1, 0}}, kAllLayers, nullptr, {}, {}},
      {"starting inside the box: the ground under it", {{0, 1, 0}, {0, -1, 0}}, kAllLayers, "ground", {0, 0, 0}, {0, 1, 0}},
      {"not normalised direction still measured in units", {{0, 10, 0}, {0, -4, 0}}, kAllLayers, "box", {0, 2, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics().Raycast(c.ray, 100.0f, c.mask);
    if (!c.expectObject) {
      EXPECT_FALSE(hit.has_value());
      // An expected miss has no point, normal or object to compare.
      continue;
    }
    // Ends the test when nothing was hit, because the lines below dereference the result.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->Name(), c.expectObject);
    EXPECT_EQ(&hit->collider->Object(), hit->object);
    ExpectNear(hit->point, c.point);
    ExpectNear(hit->normal, c.normal);
    // Distance is in world units whatever the length of the direction. With direction (0, -4, 0)
    // from y = 10 to the box top at 2 it must be 8, not the 2 direction lengths that were
    // travelled.
    EXPECT_NEAR(hit->distance, glm::distance(c.ray.origin, c.point), 1e-3f);
  }
}

TEST_F(RaycastTest, MaxDistanceAndInactiveOrDisabledCollidersAreRespected) {
  const Ray down{{0, 10, 0}, {0, -1, 0}};
  EXPECT_FALSE(physics().Raycast(down, 7.9f).has_value()) << "the box top is 8 away";
  ASSERT_TRUE(physics().Raycast(down, 8.1f).has_value());

  // No step runs between these changes and the casts, so activating, disabling and destroying must
  // each show in the very next ray.
  box->SetActive(false);
  EXPECT_EQ(physics().Raycast(down)->object, ground);
  box->SetActive(true);
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(physics().Raycast(down)->object, ground);
  box->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(physics().Raycast(down)->object, box);

  // Unlike Destroy, this does not wait for the end of the frame; box is a dangling pointer from
  // here on.
  world.DestroyImmediate(box);
  EXPECT_EQ(physics().Raycast(down)->object, ground);
}

TEST_F(RaycastTest, BoxFollowsRotationAndScaleOfItsObjectAndParents) {
  // Turned 45 degrees about y and stretched along its own x: the corner now points along -x.
  SceneObject* parent = world.CreateObject("parent");
  // At z = 20 the ray misses the fixture's box and sphere. It also runs along y = 0, in the plane
  // of the ground, which must not count as a hit.
  parent->SetLocalPosition({0, 0, 20});
  parent->SetLocalScale(2.0f);
  SceneObject* turned = world.CreateObject("turned", parent);
  turned->SetLocalEulerAngles({0, 45, 0});
  turned->AddComponent<BoxCollider>()->size = {1, 1, 1};
  // World half size 1 along each turned axis: the corner sits sqrt(2) from the centre.
  const auto hit = physics().Raycast({{-10, 0, 20}, {1, 0, 0}}, 100.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, turned);
  // The value proves that both transforms are used: without the turn the face would be hit at -1,
  // and without the parent's scale the corner at about -0.707.
  EXPECT_NEAR(hit->point.x, -std::sqrt(2.0f), 1e-3f);
}

TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirstAndCanSkipTriggers) {
  sphere->SetLocalPosition({0, 5, 0});  // above the box, on the same vertical line
  sphere->GetComponent<SphereCollider>()->isTrigger = true;
  const Ray down{{0, 10, 0}, {0, -1, 0}};
  std::vector<RaycastHit> hits;
  physics().RaycastAll(down, 100.0f, kAllLayers, hits);
  // Downwards from y = 10 the sphere's top is 4 away, the box's 8 and the ground 10. The count is
  // asserted because the elements are indexed next.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object, sphere);
  EXPECT_EQ(hits[1].object, box);
  EXPECT_EQ(hits[2].object, ground);
  // The same vector is passed again without clearing. Two hits, not five, show that RaycastAll
  // replaces the old contents.
  physics().RaycastAll(down, 100.0f, kAllLayers, hits, TriggerHits::Ignore);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, box);
  // The single cast must look past the nearer trigger to the box and not stop at it with no
  // result.
  EXPECT_EQ(physics().Raycast(down, 100.0f, kAllLayers, TriggerHits::Ignore)->object, box);
}

TEST(ColliderOverlap, ShapePairs) {
  World world;
  // These helpers put the colliders of all rows into one world, many at the same place. That does
  // no harm, because Overlap looks only at the two it is given and no step runs.
  auto makeBox = [&](glm::vec3 at, glm::vec3 euler, glm::vec3 size) {
    SceneObject* o = world.CreateObject("box");
    o->SetLocalPosition(at);
    o->SetLocalEulerAngles(euler);
    o->AddComponent<BoxCollider>()->size = size;
    return o->GetComponent<BoxCollider>();
  };
  auto makeSphere = [&](glm::vec3 at, float radius) {
    SceneObject* o = world.CreateObject("sphere");
    o->SetLocalPosition(at);
    o->AddComponent<SphereCollider>()->radius = radius;
    return o->GetComponent<SphereCollider>();
  };
  // Only the height matters to the rows below; the ground counts as solid beneath it, so a sphere
  // at y = -3 overlaps a ground at 0.
  auto makeGround = [&](float y) {
    SceneObject* o = world.CreateObject("ground");
    o->SetLocalPosition({0, y, 0});
    return o->AddComponent<GroundCollider>();
  };
  // The distances sit close to the limit. The sphere at (1.5, 1.5) is about 0.707 from the box
  // edge at (1, 1), inside its radius of 0.75. The one at 1.6 on all axes is about 1.04 from the
  // corner, beyond its 0.9. The turned box reaches 1.414, so it enters a box whose face starts at
  // 2.3 - 1 = 1.3 but not one starting at 2.5 - 1 = 1.5.
  const struct {
    const char* name;
    Collider* a;
    Collider* b;
    bool overlap;
  } cases[] = {
      {"spheres touching", makeSphere({0, 0, 0}, 1), makeSphere({1.9f, 0, 0}, 1), true},
      {"spheres apart", makeSphere({0, 0, 0}, 1), makeSphere({2.1f, 0, 0}, 1), false},
      {"sphere near a box edge, inside the corner's reach", makeBox({0, 0, 0}, {}, {2, 2, 2}), makeSphere({1.5f, 1.5f, 0}, 0.75f), true},
      {"sphere off a box corner (its bounding box would say yes)", makeBox({0, 0, 0}, {}, {2, 2, 2}), makeSphere({1.6f, 1.6f, 1.6f}, 0.9f), false},
      {"boxes apart along x", makeBox({0, 0, 0}, {}, {2, 2, 2}), makeBox({2.1f, 0, 0}, {}, {2, 2, 2}), false},
      {"boxes overlapping", makeBox({0, 0, 0}, {}, {2, 2, 2}), makeBox({1.9f, 0.5f, 0}, {}, {2, 2, 2}), true},
      // Turned 45 degrees, its corner reaches 1.414 out: into the other box only when close.
      {"turned box's corner reaches in", makeBox({0, 0, 0}, {0, 45, 0}, {2, 2, 2}), makeBox({2.3f, 0, 0}, {}, {2, 2, 2}), true},
      {"turned box's corner falls short", makeBox({0, 0, 0}, {0, 45, 0}, {2, 2, 2}), makeBox({2.5f, 0, 0}, {}, {2, 2, 2}), false},
      {"box resting into the ground", makeBox({0, 0.9f, 0}, {}, {2, 2, 2}), makeGround(0), true},
      {"box above the ground", makeBox({0, 1.1f, 0}, {}, {2, 2, 2}), makeGround(0), false},
      {"sphere below the ground surface", makeSphere({0, -3, 0}, 1), makeGround(0), true},
      {"sphere above the ground", makeSphere({0, 3, 0}, 1), makeGround(0), false},
      {"two grounds never", makeGround(0), makeGround(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Collider::Overlap(*c.a, *c.b), c.overlap);
    EXPECT_EQ(Collider::Overlap(*c.b, *c.a), c.overlap) << "overlap must not depend on the order";
  }
}

// ---- trigger contacts ----------------------------------------------------------------------

// Writes "<object>:enter:<other>" and "<object>:exit:<other>" into a journal.
class ContactJournal : public Component, public TriggerListener {
 public:
  explicit ContactJournal(std::vector<std::string>* journal) : journal_(journal) {}
  void OnTriggerEnter(Collider& mine, Collider& other) override {
    journal_->push_back(mine.Object().Name() + ":enter:" + other.Object().Name());
  }
  // Reads both names, so both objects must still be whole during an exit call, even when a
  // destruction caused it.
  void OnTriggerExit(Collider& mine, Collider& other) override {
    journal_->push_back(mine.Object().Name() + ":exit:" + other.Object().Name());
  }

 private:
  std::vector<std::string>* journal_;
};

class TriggerTest : public ::testing::Test {
 protected:
  // The zone reaches from -2 to 2 on each axis and the walker starts at x = 10 with radius 0.5, so
  // every test begins without a contact. Only the zone is a trigger, which is enough for the pair
  // to be reported.
  TriggerTest() {
    zone = world.CreateObject("zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {4, 4, 4};
    box->isTrigger = true;
    zone->AddComponent<ContactJournal>(&journal);
    walker = world.CreateObject("walker");
    walker->SetLocalPosition({10, 0, 0});
    walker->AddComponent<SphereCollider>()->radius = 0.5f;
    walker->AddComponent<ContactJournal>(&journal);
  }

  // Contacts are worked out during the step, so a move made by a test has no effect on the journal
  // until this is called.
  void Frame() { world.Step(1.0 / 60); }

  // Has to stay declared above world, since members are destroyed in reverse order.
  std::vector<std::string> journal;  // outlives the world
  World world;
  SceneObject* zone;
  SceneObject* walker;
};

TEST_F(TriggerTest, EnterOnceWhileInsideThenExitBothSidesTold) {
  std::vector<std::string> signals;
  // The signals on a collider are a second way to hear of contacts, beside the TriggerListener
  // components. Asking for the base type Collider finds the box here and the sphere below.
  zone->GetComponent<Collider>()->onTriggerEnter.Subscribe(
      [&](Collider& other) { signals.push_back("zone signal enter " + other.Object().Name()); });
  walker->GetComponent<Collider>()->onTriggerExit.Subscribe(
      [&](Collider& other) { signals.push_back("walker signal exit " + other.Object().Name()); });

  Frame();
  EXPECT_TRUE(journal.empty());
  walker->SetLocalPosition({1, 0, 0});
  Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"zone:enter:walker", "walker:enter:zone"}));
  // Moves from one side of the centre to the other without leaving the zone, so the contact goes
  // on and nobody is told again.
  walker->SetLocalPosition({-1, 0, 0});
  Frame();
  Frame();
  EXPECT_EQ(journal.size(), 2u) << "staying inside raises nothing more";
  // The pair counts as one contact although both sides were told.
  EXPECT_EQ(Physics::Of(world).ContactCount(), 1u);
  walker->SetLocalPosition({0, 10, 0});
  Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"zone:enter:walker", "walker:enter:zone", "zone:exit:walker",
                                               "walker:exit:zone"}));
  EXPECT_EQ(signals, (std::vector<std::string>{"zone signal enter walker", "walker signal exit zone"}));
  EXPECT_EQ(Physics::Of(world).ContactCount(), 0u);
}

TEST_F(TriggerTest, PartnerHearsTheExitWhenAColliderStopsBeingLive) {
  walker->SetLocalPosition({0, 0, 0});
  Frame();
  journal.clear();
  // The exit is raised inside this call, before any frame.
  walker->SetActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"zone:exit:walker"}))
      << "the zone is told at once; the leaving walker is not";
  walker->SetActive(true);
  Frame();
  // Coming back starts a new contact, so both sides hear a fresh enter in the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"zone:exit:walker", "zone:enter:walker", "walker:enter:zone"}));

  journal.clear();
  // Takes effect at the end of the frame below; the surviving walker hears the exit within that
  // same step.
  world.Destroy(zone);
  Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"walker:exit:zone"}));
  EXPECT_EQ(Physics::Of(world).ContactCount(), 0u);
}

TEST_F(TriggerTest, PlainCollidersNeverTouchEachOtherAndTwoTriggersMeetOnce) {
  SceneObject* rock = world.CreateObject("rock");
  rock->AddComponent<SphereCollider>()->radius = 1.0f;
  rock->AddComponent<ContactJournal>(&journal);
  // Both spheres are put at the same point, well away from the zone, so any entry could only come
  // from the two of them.
  walker->SetLocalPosition({20, 0, 0});
  rock->SetLocalPosition({20, 0, 0});
  Frame();
  EXPECT_TRUE(journal.empty()) << "neither is a trigger";

  // Stays at the origin, inside the zone. Both are triggers, yet the pair is reported once to each
  // side, not once for each trigger.
  SceneObject* second = world.CreateObject("second");
  auto* box = second->AddComponent<BoxCollider>();
  box->isTrigger = true;
  second->AddComponent<ContactJournal>(&journal);
  Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"zone:enter:second", "second:enter:zone"}));
}

TEST_F(TriggerTest, ListenerMayDestroyTheOtherObjectDuringTheCall) {
  // A coin picked up on touch: the zone's listener destroys the walker at once.
  struct Collector : Component, TriggerListener {
    // The other collider vanishes while physics is still reporting this very contact, so the pair
    // must be looked at again before anyone else is told.
    void OnTriggerEnter(Collider&, Collider& other) override { GetWorld().DestroyImmediate(&other.Object()); }
  };
  zone->AddComponent<Collector>();
  walker->SetLocalPosition({0, 0, 0});
  Frame();
  EXPECT_EQ(world.FindObject("walker"), nullptr);
  EXPECT_EQ(Physics::Of(world).ContactCount(), 0u);
  // A further frame would trip over any reference to the removed collider left in the contact
  // list.
  Frame();
}

}  // namespace
}  // namespace engine

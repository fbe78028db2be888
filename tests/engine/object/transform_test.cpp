// Transform reads and writes through the hierarchy.
#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "tests/support/expect_near.h"

namespace engine {
namespace {

using support::ExpectNear;

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
  World world;
  SceneObject* o = world.CreateObject("o");
  const struct {
    glm::vec3 set, read;
  } cases[] = {
      {{0, 90, 0}, {0, 90, 0}},     {{0, -90, 0}, {0, 270, 0}}, {{0, 180, 0}, {0, 180, 0}},
      {{30, 0, 0}, {30, 0, 0}},     {{-30, 45, 10}, {330, 45, 10}}, {{0, 720, 0}, {0, 0, 0}},
      {{0, 0, -5}, {0, 0, 355}},
  };
  // Angles come back wrapped by whole turns, so -90 reads as 270, -5 as 355 and 720 as 0. The
  // tolerance is 0.01 degrees.
  for (const auto& c : cases) {
    o->SetLocalEulerAngles(c.set);
    ExpectNear(o->LocalEulerAngles(), c.read, 0.01f);
  }
}

TEST(Transform, ChildPoseFollowsParentAndReparentingKeepsWorldPose) {
  World world;
  SceneObject* parent = world.CreateObject("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale(2.0f);
  SceneObject* child = world.CreateObject("child", parent);
  child->SetLocalPosition({0, 0, 1});
  // +z of the parent points along world +x after a 90 degree yaw; scale doubles the offset.
  ExpectNear(child->Position(), {12, 0, 0});
  ExpectNear(child->Forward(), {1, 0, 0});

  // With true the world pose is kept, so the parent's scale of 2 moves into the child's own local
  // scale.
  child->SetParent(nullptr, true);
  ExpectNear(child->Position(), {12, 0, 0});
  ExpectNear(child->LocalScale(), {2, 2, 2});
  // Going back undoes it: the child is 2 units from the parent in world space, and dividing by the
  // scale of 2 gives a local z of 1.
  child->SetParent(parent, true);
  ExpectNear(child->LocalPosition(), {0, 0, 1});
  // Takes a world position, so the parent's turn and scale must be undone before it is stored.
  child->SetPosition({10, 5, 0});
  ExpectNear(child->Position(), {10, 5, 0});
}

TEST(Transform, CyclesAreRefusedAndPathsFindChildren) {
  World world;
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b", a);
  SceneObject* c = world.CreateObject("c", b);
  // c is a grandchild of a, so this would close a loop. The call is ignored and a stays at the
  // root.
  a->SetParent(c);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(a->Find("b/c"), c);
  EXPECT_EQ(a->Find("b/x"), nullptr);
  // Moves c from b to a, giving a two direct children.
  c->SetParent(a, false);
  EXPECT_EQ(a->Children().size(), 2u);
  c->SetAsFirstSibling();
  EXPECT_EQ(a->Children().front(), c);
  EXPECT_EQ(c->SiblingIndex(), 0);
}

}  // namespace
}  // namespace engine

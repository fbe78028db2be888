// Contact shadows: a model's disc is as wide as the whole model, things that stand apart under
// one group object each cast their own, and overlapping grounded parts cast one disc between
// them, so a shadow's darkness doesn't depend on how many parts a model has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

// Builds small worlds of box parts and asks ContactShadowOf, part by part, whether that part casts
// a disc and how wide it is. Box makes the parts and Disc resolves a part's mesh, then passes the
// mesh data and world matrix on. The group tests create all the parts before the first Disc call,
// since a part's answer depends on its siblings. Expected radii are the reach of what the disc
// covers times 1.25.
struct ShadowScene {
  World world;

  // A box of `size` with its base `position` (parent space) under `parent`.
  SceneObject* Box(SceneObject* parent, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f)) {
    SceneObject* object = world.CreateObject("Part", parent);
    object->SetLocalPosition(position);
    MeshRecipe recipe = DefaultRecipe(MeshShape::Box);
    recipe.size = size;
    object->AddComponent<MeshRenderer>()->SetRecipe(recipe);
    return object;
  }

  // Expects an object made by Box, which has a MeshRenderer. A null mesh is reported with EXPECT,
  // because ASSERT can't be used in a function returning bool, and then counts as no disc.
  bool Disc(SceneObject* object, ContactShadowDisc& disc) {
    MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
    const Mesh* mesh = renderer->Resolve();
    EXPECT_NE(mesh, nullptr);
    return mesh && ContactShadowOf(*renderer, mesh->data, object->LocalToWorld(), disc);
  }
};

TEST(ContactShadowTest, AModelCastsOneDiscAsWideAsItsCrown) {
  ShadowScene scene;
  SceneObject* tree = scene.world.CreateObject("Tree");
  // The offset shows that the disc's centre is in world space: the trunk itself sits at its
  // parent's origin.
  tree->SetLocalPosition({3.0f, 0.0f, 1.0f});
  SceneObject* trunk = scene.Box(tree, {0.0f, 0.0f, 0.0f}, {0.4f, 2.0f, 0.4f});
  SceneObject* crown = scene.Box(tree, {0.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 3.0f});
  ContactShadowDisc disc;
  ASSERT_TRUE(scene.Disc(trunk, disc));
  EXPECT_NEAR(disc.radius, 1.5f * 1.25f, 1e-3f) << "the crown's half width, with room";
  EXPECT_NEAR(disc.centre.x, 3.0f, 1e-4f);
  EXPECT_NEAR(disc.centre.z, 1.0f, 1e-4f);
  EXPECT_FALSE(scene.Disc(crown, disc)) << "the crown is held up: no disc of its own";
}

TEST(ContactShadowTest, ThingsStandingApartUnderOneGroupCastTheirOwnDiscs) {
  ShadowScene scene;
  SceneObject* meadow = scene.world.CreateObject("Meadow");
  std::vector<SceneObject*> tufts;
  // Bases run from x = -7.5 to 7.5, 3 apart, which leaves gaps of 2 between unit boxes. Merged,
  // the row would be 16 wide and give a radius of 8 * 1.25 = 10.
  for (int i = 0; i < 6; ++i) tufts.push_back(scene.Box(meadow, {3.0f * static_cast<float>(i) - 7.5f, 0.0f, 0.0f}));
  for (SceneObject* tuft : tufts) {
    ContactShadowDisc disc;
    ASSERT_TRUE(scene.Disc(tuft, disc)) << "every tuft has its shadow";
    EXPECT_NEAR(disc.radius, 0.5f * 1.25f, 1e-3f) << "no wider than the tuft: not the whole meadow";
  }
}

TEST(ContactShadowTest, OverlappingGroundedPartsCastOneDiscBetweenThem) {
  struct Case {
    std::string name;
    glm::vec3 firstSize, secondSize, secondAt;
    int caster;  // which of the two casts
    float radius;
  };
  // The radius reaches from the caster's centre to the farthest edge of either part. In the last
  // case the wall's centre is at x = 2 and the step's far edge at -0.5, so 2.5 * 1.25 = 3.125.
  const std::vector<Case> cases = {
      {"equal parts at one spot: the first", glm::vec3(2.0f), glm::vec3(2.0f), glm::vec3(0.0f), 0, 1.25f},
      {"a wide floor under a small hut: the floor", glm::vec3(4.0f, 0.2f, 4.0f), glm::vec3(1.0f), {0.5f, 0.0f, 0.0f}, 0, 2.5f},
      {"a small step before a wide wall: the wall", glm::vec3(1.0f), glm::vec3(4.0f, 2.0f, 4.0f), {2.0f, 0.0f, 0.0f}, 1, 3.125f},
  };
  for (const Case& c : cases) {
    ShadowScene scene;
    SceneObject* hut = scene.world.CreateObject("Hut");
    SceneObject* parts[2] = {scene.Box(hut, glm::vec3(0.0f), c.firstSize), scene.Box(hut, c.secondAt, c.secondSize)};
    ContactShadowDisc discs[2];
    const bool casts[2] = {scene.Disc(parts[0], discs[0]), scene.Disc(parts[1], discs[1])};
    EXPECT_TRUE(casts[c.caster]) << c.name;
    EXPECT_FALSE(casts[1 - c.caster]) << c.name << ": one disc, not two stacked";
    EXPECT_NEAR(discs[c.caster].radius, c.radius, 1e-3f) << c.name << ": wide enough for both";
  }
}

TEST(ContactShadowTest, GroundsAndLiftedMeshesCastNone) {
  ShadowScene scene;
  ContactShadowDisc disc;
  EXPECT_FALSE(scene.Disc(scene.Box(nullptr, glm::vec3(0.0f), {20.0f, 1.0f, 20.0f}), disc)) << "ground";
  EXPECT_FALSE(scene.Disc(scene.Box(nullptr, {0.0f, 1.0f, 0.0f}), disc)) << "floating above its parent";
  // This box lies inside the 20-unit slab made above, yet must cast: a ground may not take over
  // its disc.
  EXPECT_TRUE(scene.Disc(scene.Box(nullptr, {5.0f, 0.0f, 0.0f}), disc)) << "a box on the ground";
}

}  // namespace
}  // namespace engine

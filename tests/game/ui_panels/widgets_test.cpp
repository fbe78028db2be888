// widgets_test.cpp - the UI particle emitter, the diamond button, the hit trigger, the island
// marker and anchors.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/ui/panels/popup_text_handler.h"
#include "game/ui/widgets/anchor_position.h"
#include "game/ui/widgets/clickable_item_ui_handler.h"
#include "game/ui/widgets/dimonds_button_handler.h"
#include "game/ui/widgets/register_widget_components.h"
#include "game/ui/widgets/ui_particle_system.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"
#include "tests/game/ui_panels/panel_world.h"
#include "tests/support/allocation_counter.h"

namespace {

using game::UIParticleSystem;

// ---- UIParticleSystem ----------------------------------------------------------------------

class ParticleTest : public ::testing::Test {
 protected:
  // fields is pasted into the emitter's JSON right after another member, so it must be empty or
  // start with a comma. The check is an EXPECT because a fatal ASSERT can't be used in a function
  // that returns a value. The pointer returned belongs to the world.
  UIParticleSystem* Load(const std::string& fields) {
    const std::string text = R"({"objects": [{"id": "canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "sparks", "name": "Sparks", "components": [{"type": "UiTransform"}, {"type": "UIParticleSystem", "Particle": "star")" +
                             fields + "}]}]}]}";
    EXPECT_TRUE(w.LoadText(text));
    return w.Get<UIParticleSystem>("Sparks");
  }
  test::PanelWorld w;
};

TEST_F(ParticleTest, DefaultsSizeThePoolFromLifeAndRate) {
  UIParticleSystem* sparks = Load("");
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->ParticlePool().size(), 56u);
  // The pool is made whole at load, one child object per entry, so there is nothing left to create
  // while particles are flying.
  EXPECT_EQ(w.world.FindObject("Sparks", true)->Children().size(), 56u);
}

TEST_F(ParticleTest, NonLoopingEmitsTenASecondForFiveSecondsThenInFlightOnesFinish) {
  UIParticleSystem* sparks = Load(R"(, "Looping": false)");
  w.Run(2.0);
  EXPECT_NEAR(sparks->Emitted(), 20, 1);
  EXPECT_TRUE(sparks->IsPlaying());
  // 5.2 s in all, just past the five of the duration: ten a second gives 50 and the emitter stops.
  // Particles already out outlive it, so more than 30 are still in flight here, and they are gone
  // by 10.7 s.
  w.Run(3.2);
  EXPECT_NEAR(sparks->Emitted(), 50, 1);
  EXPECT_FALSE(sparks->IsPlaying());
  EXPECT_EQ(sparks->Dropped(), 0);
  EXPECT_GT(sparks->ActiveParticles(), 30) << "particles in flight finish their life";
  w.Run(2.0);
  EXPECT_NEAR(sparks->Emitted(), 50, 1) << "nothing after the duration";
  w.Run(3.5);
  EXPECT_EQ(sparks->ActiveParticles(), 0);
}

TEST_F(ParticleTest, FullPoolDropsEmissionsWithoutGrowing) {
  // A pool made for one-second particles, then asked for five-second ones.
  UIParticleSystem* sparks = Load(R"(, "Lifetime": 1, "PlayOnAwake": false)");
  ASSERT_EQ(sparks->ParticlePool().size(), 12u);
  // Changed after the pool was sized, which doesn't resize it. At ten a second the twelve entries
  // are used up after about 1.2 s, and as none comes back within 3 s, about 18 of the 30 emissions
  // are dropped.
  sparks->Lifetime = 5.0f;
  sparks->Play();
  w.Run(3.0);
  EXPECT_EQ(sparks->ActiveParticles(), 12);
  EXPECT_GT(sparks->Dropped(), 10);
  EXPECT_EQ(sparks->Emitted(), 12) << "dropped, not queued for later";
  EXPECT_EQ(sparks->ParticlePool().size(), 12u);
}

TEST_F(ParticleTest, PlayingAllocatesNothing) {
  UIParticleSystem* sparks = Load(R"(, "Lifetime": 1, "EmissionsPerSecond": 30, "randomSize": true,
    "SizeOverLifetime": [[0, 1], [1, 0]], "ColorOverLifetime": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#FFFFFF00"}])");
  // Keeps the building of the draw list out of the count, which covers whatever the stepped frames
  // allocate.
  w.ui.SetBuildsDrawList(false);
  w.Run(3.0);  // every pool entry has flown at least once
  const long long before = support::AllocationCount();
  for (int i = 0; i < 120; ++i) w.world.Step(1.0 / 60.0);
  EXPECT_EQ(support::AllocationCount() - before, 0);
  // Guards the zero above: an emitter that had stopped would allocate nothing either.
  EXPECT_GT(sparks->ActiveParticles(), 10);
}

TEST_F(ParticleTest, DisablingHidesEveryParticle) {
  UIParticleSystem* sparks = Load("");
  w.Run(1.0);
  ASSERT_GT(sparks->ActiveParticles(), 5);
  sparks->Object().SetActive(false);
  EXPECT_EQ(sparks->ActiveParticles(), 0);
  // ActiveSelf is asked because the state in the hierarchy is off for the children anyway once
  // their parent is. It shows that the particles were switched off themselves and wouldn't simply
  // come back with the parent.
  for (const auto& particle : sparks->ParticlePool()) EXPECT_FALSE(particle.Get()->Object().ActiveSelf());
}

// ---- DimondsButtonHandler --------------------------------------------------------------------

TEST(DimondsButtonTest, WakesWithinASecondOfTheDiamondsArriving) {
  test::EconomyWorld w;
  game::RegisterWidgetComponents(*w.world.FindService<engine::ComponentRegistry>());
  engine::RegisterUiComponents(*w.world.FindService<engine::ComponentRegistry>());
  test::json objects = test::json::array({test::Controller({}),
      test::json::parse(R"({"id": "buy", "name": "Buy", "components": [{"type": "Button"},
        {"type": "DimondsButtonHandler", "_neededDiamonds": 5}]})")});
  ASSERT_TRUE(w.Load(objects.dump()));
  auto* button = w.Get<engine::Button>("Buy");
  w.Run(0.1);
  EXPECT_FALSE(button->Interactable());
  w.Wallet()->UpdateDiamonds(5);
  // The button may take up to a second to notice a new balance, so the run is a little longer than
  // that.
  w.Run(1.02);
  EXPECT_TRUE(button->Interactable());
  // Five is the limit itself: 5 diamonds enable the button and 5 - 1 = 4 disable it again, so the
  // balance goes on being watched after the button has woken.
  w.Game()->UpdateDiamonds(-1);
  w.Run(1.02);
  EXPECT_FALSE(button->Interactable());
}

// ---- HitsTrigger -----------------------------------------------------------------------------

constexpr const char* kHitScene = R"({"objects": [
  {"id": "eye", "name": "Eye", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"id": "canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "t0", "name": "Text0", "active": false, "components": [{"type": "Label"}, {"type": "PopupText"}]}]},
  {"id": "pool", "name": "Pool", "components": [{"type": "PopupTextHandler", "samples": ["t0"]}]},
  {"id": "hit", "name": "Hit", "position": [0, 0, 0], "components": [
    {"type": "SphereCollider", "isTrigger": true, "radius": 1},
    {"type": "HitsTrigger", "damage": 25, "duration": 1, "color": "#FF0000", "fontSize": 44,
     "tagList": ["Player"], "layerMask": 16}]}]})";

// Something with that tag and layer moves into the trigger volume.
void Touch(test::PanelWorld& w, const char* tag, int layer, bool trigger) {
  // Made half a unit from the volume's centre, well inside its radius of 1. Tag, layer and
  // isTrigger are set before the frames run, so the contact is judged by their final values.
  engine::SceneObject* other = w.world.CreateObject("Other");
  other->SetTag(tag);
  other->SetLayer(layer);
  other->SetPosition({0.5f, 0, 0});
  other->AddComponent<engine::SphereCollider>()->isTrigger = trigger;
  w.Run(0.05);
}

TEST(HitsTriggerTest, OnlyAMatchingSolidColliderShowsTheNumberAndRemovesTheVolume) {
  struct Case {
    const char* tag;
    int layer;
    bool trigger;
    bool hits;
  };
  // Tag or layer is enough. The mask 16 is 1 << 4, so layer 4 passes, while layers 0 and 2 (values
  // 1 and 4) don't; the first case therefore passes on its tag alone. The third matches by both
  // and is still turned down, as the other collider is a trigger.
  const Case cases[] = {
      {"Player", 0, false, true},   // by tag
      {"", 4, false, true},         // by layer (bit 4 of the mask)
      {"Player", 4, true, false},   // another trigger volume: nothing, and it stays
      {"Rock", 2, false, false},    // neither tag nor layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " layer " + std::to_string(c.layer) + (c.trigger ? " trigger" : ""));
    // A world per case, because a hit removes the volume and takes the one sample text, which
    // would spoil the next case.
    test::PanelWorld w;
    engine::Physics::Of(w.world);
    ASSERT_TRUE(w.LoadText(kHitScene));
    Touch(w, c.tag, c.layer, c.trigger);
    EXPECT_EQ(w.world.FindObject("Hit") == nullptr, c.hits);
    EXPECT_EQ(w.Active("Text0"), c.hits);
    if (c.hits) EXPECT_EQ(w.Get<engine::Label>("Text0")->Text(), "25");
  }
}

// ---- ClickableItemUIHandler and anchors -------------------------------------------------------

TEST(ClickableMarkerTest, SitsOverItsPointAndEnablingResetsTheState) {
  test::PanelWorld w;
  ASSERT_TRUE(w.LoadText(R"({"objects": [
    {"id": "eye", "name": "Eye", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"id": "canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "marker", "name": "Marker", "components": [{"type": "UiTransform", "size": [96, 96]},
        {"type": "ClickableItemUIHandler", "_offset": 0, "_activeStateIcon": "on", "_defaultStateIcon": "off"}],
       "children": [
         {"id": "on", "name": "On", "components": [{"type": "Image", "sprite": "star"}]},
         {"id": "off", "name": "Off", "components": [{"type": "Image", "sprite": "gift"}]}]}]}]})"));
  auto* marker = w.Get<game::ClickableItemUIHandler>("Marker");
  EXPECT_FALSE(w.Active("On"));
  EXPECT_TRUE(w.Active("Off"));
  marker->ChangeState(true);
  EXPECT_TRUE(w.Active("On"));
  EXPECT_FALSE(w.Active("Off"));
  // With the eye on the z axis and _offset 0, the origin projects to the middle of the 1080 x 1920
  // screen, (540, 960).
  marker->targetPoint = {0, 0, 0};
  w.Run(0.05);
  const glm::vec2 centre = engine::UiTransform::Of(marker->Object()).ScreenPosition();
  EXPECT_NEAR(centre.x, 540.0f, 1.0f);
  EXPECT_NEAR(centre.y, 960.0f, 1.0f);
  marker->Object().SetActive(false);
  // No frame runs before the checks, so enabling itself must bring back the default icon.
  marker->Object().SetActive(true);
  EXPECT_FALSE(marker->IsActiveState());
  EXPECT_TRUE(w.Active("Off"));
}

TEST(AnchorTest, FollowsItsAnchorAndGeneratePointMakesMovesAndRemovesIt) {
  test::PanelWorld w;
  ASSERT_TRUE(w.LoadText(R"({"objects": [
    {"id": "stage", "name": "Stage"},
    {"id": "anchor", "name": "Anchor", "position": [3, 1, 2], "components": [{"type": "AnchorPositionPoint"}]},
    {"id": "thing", "name": "Thing", "components": [{"type": "AnchorPositionController", "_anchorPoint": "anchor", "_parentTransform": "stage"}]}]})"));
  engine::SceneObject* thing = w.world.FindObject("Thing");
  EXPECT_EQ(thing->Position(), glm::vec3(3, 1, 2)) << "glued at creation";
  // Following goes on after creation: within 0.02 s of frames the object stands at the anchor's
  // new place.
  w.world.FindObject("Anchor")->SetPosition({-1, 0, 0});
  w.Run(0.02);
  EXPECT_EQ(thing->Position(), glm::vec3(-1, 0, 0));

  auto* controller = thing->GetComponent<game::AnchorPositionController>();
  // true removes the anchor and false makes one. The new point takes the object's position at the
  // time of the call, (5, 5, 5), and becomes a child of _parentTransform, here Stage.
  controller->GeneratePoint(true);
  EXPECT_EQ(controller->AnchorPoint(), nullptr);
  thing->SetPosition({5, 5, 5});
  controller->GeneratePoint(false);
  engine::SceneObject* made = controller->AnchorPoint();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "AnchorPositionPoint");
  EXPECT_EQ(made->Parent(), w.world.FindObject("Stage"));
  EXPECT_NE(made->GetComponent<game::AnchorPositionPoint>(), nullptr);
  EXPECT_EQ(made->Position(), glm::vec3(5, 5, 5));
}

}  // namespace

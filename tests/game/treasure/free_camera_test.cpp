// The HUD's free-camera button and markers follow the treasures: the button shows while one is
// out (and while the mode is on, so the player can always leave it), and in the mode a marker
// points at each treasure that is out.
#include <gtest/gtest.h>

#include "engine/object/scene_object.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/widgets/clickable_item_ui_handler.h"
#include "tests/game/ui_hud/hud_world.h"

namespace {

using test::json;

TEST(FreeCamera, TheButtonAndTheMarkersFollowTheTreasuresThatAreOut) {
  test::HudWorld w;
  ASSERT_TRUE(w.Load(json::array({
      test::Controller(),
      {{"id", "camera"}, {"name", "Camera"}, {"position", {0, 19, -64}}, {"rotation", {20, 0, 0}},
       {"components", {{{"type", "Camera"}}}}},
      {{"id", "screen"}, {"name", "ScreenSpace"},
       {"components", {{{"type", "UiTransform"}, {"anchor", "stretch"}}, {{"type", "Canvas"}, {"sortOrder", 1}},
                       {{"type", "SSCScript"}, {"_parentTransforms", {"labels", "markers"}}, {"camera", "camera"}}}},
       {"children", {{{"id", "labels"}, {"name", "Labels"}, {"components", {{{"type", "UiTransform"}, {"anchor", "stretch"}}}}},
                     {{"id", "markers"}, {"name", "Markers"}, {"components", {{{"type", "UiTransform"}, {"anchor", "stretch"}}}}}}}},
      {{"id", "chest"}, {"name", "ChestTreasure"}, {"active", false}, {"position", {2, 1, -4}}},
      {{"id", "boat"}, {"name", "BoatTreasure"}, {"active", false}, {"position", {10, 0, -1}}},
  })));
  game::GameUI* hud = w.Hud();
  engine::SceneObject* chest = w.world.FindObject("ChestTreasure", true);
  engine::SceneObject* boat = w.world.FindObject("BoatTreasure", true);
  hud->AddRandomRewardTarget(*chest);
  hud->AddRandomRewardTarget(*boat);
  hud->AddRandomRewardTarget(*chest);  // once is enough
  engine::SceneObject* button = w.world.FindObject("_freeCameraUI", true);
  ASSERT_NE(button, nullptr);
  w.Run(0.1);
  EXPECT_FALSE(button->ActiveSelf()) << "nothing is out";

  chest->SetActive(true);
  w.Run(0.1);
  EXPECT_TRUE(button->ActiveSelf());

  hud->SetClickableItems(true);
  engine::SceneObject* markers = w.world.FindObject("Markers", true);
  ASSERT_EQ(markers->Children().size(), 2u) << "one marker per treasure";
  engine::SceneObject* chestMarker = markers->Children()[0];
  engine::SceneObject* boatMarker = markers->Children()[1];
  EXPECT_TRUE(chestMarker->ActiveSelf());
  EXPECT_FALSE(boatMarker->ActiveSelf()) << "the boat is not out";
  EXPECT_EQ(chestMarker->GetComponent<game::ClickableItemUIHandler>()->targetPoint, chest->Position());

  // The boat comes out while the mode is on; the chest is taken.
  boat->SetActive(true);
  chest->SetActive(false);
  w.Run(0.1);
  EXPECT_TRUE(boatMarker->ActiveSelf());
  EXPECT_EQ(boatMarker->GetComponent<game::ClickableItemUIHandler>()->targetPoint, boat->Position());
  EXPECT_FALSE(chestMarker->ActiveSelf());
  boat->SetActive(false);
  w.Run(0.1);
  EXPECT_TRUE(button->ActiveSelf()) << "the way back out of the mode stays";

  hud->SetClickableItems(false);
  w.Run(0.1);
  EXPECT_FALSE(boatMarker->ActiveSelf());
  EXPECT_FALSE(button->ActiveSelf());
  hud->SetClickableItems(true);
  EXPECT_EQ(markers->Children().size(), 2u) << "markers are made once";
}

}  // namespace

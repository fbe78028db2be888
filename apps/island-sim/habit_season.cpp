// habit_season.cpp - the bot's way with the season, through the screen only:
//   gifts    every few seconds presses the marker of a gift it sees over the island
//            ("GiftMarker"), where no HUD control covers it
//   pass     at most every kClaimInterval, when "BattlePassButton/Badge" shows: opens the
//            window, exchanges the gifts of a tile that is ready ("Tile<k>/Collect"), claims
//            each ready reward (its "Collect" button; the list is dragged to bring it into
//            view) and the bonus reward ("RandomClaim"), then closes the window
//   preview  comes straight back from a skin's preview ("BattlePassPreview/Bar/Back")
#include "apps/island-sim/habit_season.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/game_controller.h"

namespace sim {

namespace {

constexpr double kLookInterval = 0.5;    // seconds between looks
constexpr double kGiftInterval = 4.0;    // seconds between gift taps: the player also plays
constexpr double kClaimInterval = 30.0;  // seconds between visits to the pass
constexpr int kMaxWindowLooks = 40;      // a visit ends after this many looks, whatever is left
constexpr const char* kWindow = "BattlePassWindow";
constexpr const char* kSteps = "BattlePassContent/Steps";
constexpr const char* kPreviewBack = "BattlePassPreview/Bar/Back";
constexpr int kTiles = 5;
constexpr int kCloseTries = 4;           // presses of the close button before a straight click

engine::SceneObject* FindBelow(engine::SceneObject& object, std::string_view name) {
  for (engine::SceneObject* child : object.Children()) {
    if (child->Name() == name) return child;
    if (engine::SceneObject* found = FindBelow(*child, name)) return found;
  }
  return nullptr;
}

void FindAllBelow(engine::SceneObject& object, std::string_view name, std::vector<engine::SceneObject*>& out) {
  for (engine::SceneObject* child : object.Children()) {
    if (child->Name() == name) out.push_back(child);
    FindAllBelow(*child, name, out);
  }
}

class SeasonHabit final : public BotHabit {
 public:
  const char* Name() const override { return "season"; }

  void OnNewLocation(BotContext& bot) override {
    nextLook_ = bot.time;
    nextGift_ = bot.time + kGiftInterval;
    nextClaim_ = bot.time + kClaimInterval;
    visiting_ = false;
    leaving_ = false;
  }

  bool Play(BotContext& bot) override {
    // A skin's preview hides the window and the HUD: a player comes back from it at once.
    if (bot.ui.IsVisible(kPreviewBack)) return bot.Press(kPreviewBack) || true;
    if (visiting_) return Visit(bot);
    if (bot.time < nextLook_) return false;
    nextLook_ = bot.time + kLookInterval;
    if (bot.time >= nextGift_ && TapGift(bot)) {
      nextGift_ = bot.time + kGiftInterval;
      return true;
    }
    if (bot.time >= nextClaim_ && bot.ui.IsVisible("BattlePassButton/Badge") && bot.PressUncovered("BattlePassButton")) {
      nextClaim_ = bot.time + kClaimInterval;
      visiting_ = true;
      leaving_ = false;
      looks_ = 0;
      return true;
    }
    return false;
  }

 private:
  bool TapGift(BotContext& bot) {
    engine::SceneObject* canvas = bot.world.FindObject("IslandRewardsCanvas");
    if (!canvas) return false;
    std::vector<engine::SceneObject*> markers;
    FindAllBelow(*canvas, "GiftMarker", markers);
    for (engine::SceneObject* marker : markers) {
      const engine::UiTransform* rect = engine::UiTransform::Find(*marker);
      if (!marker->ActiveInHierarchy() || !rect || !rect->IsVisible()) continue;
      if (bot.PressUncovered(bot.PathOf(*marker))) return true;
    }
    return false;
  }

  // One press a look while the window is open; the claim's own popup is waited out.
  bool Visit(BotContext& bot) {
    if (bot.time < nextLook_) return true;
    nextLook_ = bot.time + kLookInterval;
    if (!bot.ui.IsVisible(kWindow)) {
      visiting_ = false;
      return false;
    }
    if (leaving_ || ++looks_ > kMaxWindowLooks) return Leave(bot);
    if (bot.ui.IsVisible("BattlePassClaimPopup")) return true;
    for (int k = 0; k < kTiles; ++k)
      if (bot.Press(fmt::format("Tile{}/Collect", k))) return true;
    if (bot.Press("RandomClaim")) return true;
    if (ClaimRow(bot)) return true;
    return Leave(bot);
  }

  bool ClaimRow(BotContext& bot) {
    engine::SceneObject* window = bot.world.FindObject(kWindow);
    engine::SceneObject* list = bot.ui.FindUiObject(kSteps);
    const engine::UiTransform* viewport = list ? engine::UiTransform::Find(*list) : nullptr;
    if (!window || !viewport) return false;
    std::vector<engine::SceneObject*> buttons;
    FindAllBelow(*window, "Collect", buttons);
    bot.ui.UpdateLayout();
    const engine::UiRect view = viewport->ScreenRect();
    for (engine::SceneObject* collect : buttons) {
      const engine::Button* button = collect->GetComponent<engine::Button>();
      const engine::UiTransform* rect = engine::UiTransform::Find(*collect);
      if (!collect->ActiveInHierarchy() || !button || !button->IsInteractable() || !rect) continue;
      if (collect->Parent() && collect->Parent()->Name().rfind("Tile", 0) == 0) continue;
      const engine::UiRect at = rect->ScreenRect();
      if (at.y < view.y) return bot.ui.Drag(kSteps, {0.0f, view.height * 0.4f});
      if (at.y + at.height > view.y + view.height) return bot.ui.Drag(kSteps, {0.0f, -view.height * 0.4f});
      return bot.Press(bot.PathOf(*collect));
    }
    return false;
  }

  // The visit lasts until the window is gone: an open window covers the island and every
  // other habit. A close button that doesn't answer a press (still fading in, or covered for
  // a moment) is clicked straight after a few looks.
  bool Leave(BotContext& bot) {
    if (!leaving_) closeTries_ = 0;
    leaving_ = true;
    engine::SceneObject* window = bot.world.FindObject(kWindow);
    engine::SceneObject* close = window ? FindBelow(*window, "CloseButton") : nullptr;
    if (!close) {
      visiting_ = false;
      return false;
    }
    const std::string path = bot.PathOf(*close);
    if (!bot.Press(path) && ++closeTries_ > kCloseTries) bot.ui.Click(path);
    return true;
  }


  double nextLook_ = 0.0;
  double nextGift_ = 0.0;
  double nextClaim_ = 0.0;
  bool visiting_ = false;
  bool leaving_ = false;  // the visit is over: closing until the window is gone
  int closeTries_ = 0;
  int looks_ = 0;
};

}  // namespace

std::unique_ptr<BotHabit> MakeSeasonHabit() { return std::make_unique<SeasonHabit>(); }

}  // namespace sim

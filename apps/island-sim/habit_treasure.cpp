// habit_treasure.cpp - the bot's way with the island's surprises, through the screen only:
//   bubbles    presses a coin bubble it sees ("CoinBubble", over the island) every few seconds
//   box        presses "SurpriseBoxButton" when it floats by, then the window's
//              "SurpriseBoxWatchButton" (a video, or a no-ad ticket)
//   treasures  presses the "ChestButton" / "BoatButton" that follows a treasure; in the
//              reward popup it takes the video claim every fourth time, else the plain one
//   upgrades   at most every kUpgradeInterval, when "TreasureButton/Badge" shows: opens the
//              window, presses an interactable "ChestRow/BuyButton" or "BoatRow/BuyButton",
//              and closes the window again
#include "apps/island-sim/habit_treasure.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/game_controller.h"
#include "game/features/random_rewards/random_reward_ui_handler.h"

namespace sim {

namespace {

constexpr double kLookInterval = 0.4;      // seconds between looks at the island
constexpr double kBubbleInterval = 10.0;   // seconds between bubble taps: the player also plays
constexpr int kVideoClaimEvery = 4;        // every fourth treasure is taken with the video
constexpr double kUpgradeInterval = 90.0;  // seconds between treasure upgrades
constexpr const char* kPopup = "TreasureRewardPopup/PopupCard/Card";
constexpr const char* kUpgradeWindow = "TreasureUpgradeWindow";

class TreasureHabit final : public BotHabit {
 public:
  const char* Name() const override { return "treasure"; }

  void OnNewLocation(BotContext& bot) override {
    nextLook_ = bot.time;
    nextUpgrade_ = bot.time + kUpgradeInterval;
    upgrading_ = false;
  }

  bool Play(BotContext& bot) override {
    if (upgrading_) return Upgrade(bot);
    if (bot.time < nextLook_) return false;
    nextLook_ = bot.time + kLookInterval;
    if (bot.ui.IsVisible(kUpgradeWindow)) return CloseWindow(bot);  // left open somehow: close it
    if (TakeTreasureReward(bot)) return true;
    if (bot.ui.IsVisible("SurpriseBoxWatchButton")) return bot.Press("SurpriseBoxWatchButton");
    if (bot.Press("SurpriseBoxButton")) return true;
    if (bot.PressUncovered("ChestButton") || bot.PressUncovered("BoatButton")) return true;
    if (bot.time >= nextBubble_ && TapBubble(bot)) {
      nextBubble_ = bot.time + kBubbleInterval;
      return true;
    }
    if (bot.time >= nextUpgrade_ && bot.ui.IsVisible("TreasureButton/Badge") && bot.Press("TreasureButton")) {
      nextUpgrade_ = bot.time + kUpgradeInterval;
      upgrading_ = true;
      return true;
    }
    return false;
  }

 private:
  bool TakeTreasureReward(BotContext& bot) {
    const std::string main = std::string(kPopup) + "/MainButton";
    if (!bot.ui.IsVisible(main)) return false;
    if (bot.game.isAdWatching) return true;  // the video runs: wait for it
    const std::string video = std::string(kPopup) + "/VideoButton";
    if (++claims_ % kVideoClaimEvery == 0 && bot.Press(video)) return true;
    return bot.Press(main);
  }

  bool TapBubble(BotContext& bot) {
    std::vector<game::RandomRewardUIHandler*> bubbles;
    bot.world.FindAll(bubbles);
    for (game::RandomRewardUIHandler* bubble : bubbles) {
      const engine::UiTransform* transform = engine::UiTransform::Find(bubble->Object());
      if (!transform || !transform->IsVisible()) continue;
      if (bot.PressUncovered(bot.PathOf(bubble->Object()))) return true;
    }
    return false;
  }


  // One look to buy, one to close.
  bool Upgrade(BotContext& bot) {
    if (!bot.ui.IsVisible(kUpgradeWindow)) {
      upgrading_ = false;
      return false;
    }
    if (!bought_) {
      bought_ = true;
      if (bot.Press("ChestRow/BuyButton") || bot.Press("BoatRow/BuyButton")) return true;
    }
    bought_ = false;
    upgrading_ = false;
    return CloseWindow(bot);
  }

  // The window's own close button (every window card has one of that name).
  static bool CloseWindow(BotContext& bot) {
    engine::SceneObject* window = bot.world.FindObject(kUpgradeWindow);
    engine::SceneObject* close = window ? FindBelow(*window, "CloseButton") : nullptr;
    return close && bot.Press(bot.PathOf(*close));
  }
  static engine::SceneObject* FindBelow(engine::SceneObject& object, std::string_view name) {
    for (engine::SceneObject* child : object.Children()) {
      if (child->Name() == name) return child;
      if (engine::SceneObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
  }

  double nextLook_ = 0.0;
  double nextUpgrade_ = 0.0;
  bool upgrading_ = false;
  bool bought_ = false;
  int claims_ = 0;
  double nextBubble_ = 0.0;
};

}  // namespace

std::unique_ptr<BotHabit> MakeTreasureHabit() { return std::make_unique<TreasureHabit>(); }

}  // namespace sim

// habit_boosters.cpp - a keen player's boosters, double money and time travel.
//
// Now and then the bot opens the boost tab, buys a booster whose price it earns back soon
// (the tap booster while taps are a fair share of what it earns, the offline ones once the
// island makes enough that a night away is worth a few minutes of income) and goes back to
// the first tab. It takes the add-minutes video whenever it is offered, and every few
// minutes opens the time travel menu: the video row when one can be watched, else the
// longest diamond row it can pay, then takes the result. Between looks it leaves the screen
// to the rest of the bot.
#include "apps/island-sim/habit_boosters.h"

#include <cstdlib>
#include <string>

#include "engine/object/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/core/find_below.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/core/upgrade_item_handler.h"

namespace sim {

namespace {

constexpr double kBoosterLook = 45.0;      // seconds between looks at the boost tab
constexpr double kAddMinutesLook = 10.0;   // seconds between looks at the add-minutes offer
constexpr double kTimeTravelLook = 240.0;  // seconds between trips to the time travel menu
constexpr double kTapShare = 300.0;        // the tap booster pays back in this many seconds of taps
constexpr double kOfflineShare = 900.0;    // an offline booster is worth this much income
constexpr int kTimeTravelRows = 5;

class BoostersHabit final : public BotHabit {
 public:
  const char* Name() const override { return "boosters"; }

  void OnNewLocation(BotContext& bot) override {
    nextBoosters_ = bot.time + kBoosterLook;
    nextAddMinutes_ = bot.time + kAddMinutesLook;
    nextTimeTravel_ = bot.time + kTimeTravelLook;
  }

  bool Play(BotContext& bot) override {
    if (TimeTravelShown(bot)) return true;
    if (leaveBoostTab_) {
      // Back to the first tab, where the rest of the bot shops.
      leaveBoostTab_ = false;
      if (bot.ui.FindUiObject("Row5_0") && bot.Press("_upgradesNavigationButtons/0")) return true;
    }
    if (bot.time >= nextAddMinutes_) {
      nextAddMinutes_ = bot.time + kAddMinutesLook;
      if (bot.Press("DoubleMoneyButton")) return true;
    }
    if (bot.time >= nextTimeTravel_) {
      nextTimeTravel_ = bot.time + kTimeTravelLook;
      if (bot.Press("TimeTravelButton")) return true;
    }
    if (bot.time >= nextBoosters_) return Boosters(bot);
    return false;
  }

 private:
  // The travel windows are the habit's while they show: choose a row, wait, take the coins.
  bool TimeTravelShown(BotContext& bot) {
    if (engine::SceneObject* result = bot.ui.FindUiObject("time_travel_result")) {
      if (engine::SceneObject* take = game::FindBelow(*result, "TakeButton")) bot.Press(bot.PathOf(*take));
      return true;
    }
    if (bot.ui.FindUiObject("time_travel_travel")) return true;
    engine::SceneObject* menu = bot.ui.FindUiObject("time_travel_menu");
    if (!menu) return false;
    if (!bot.game.isAdWatching && !ChooseTravel(bot, *menu))
      if (engine::SceneObject* close = game::FindBelow(*menu, "CloseButton")) bot.Press(bot.PathOf(*close));
    return true;
  }

  bool ChooseTravel(BotContext& bot, engine::SceneObject& menu) {
    // The video rows first (the 1-hour rewarded row before the interstitial one).
    for (int row : {1, 0}) {
      engine::SceneObject* button = Buy(menu, row);
      if (button && HasVideo(*button) && bot.Press(bot.PathOf(*button))) return true;
    }
    const game::PlayerData* wallet = bot.game.Wallet();
    const int diamonds = wallet ? wallet->playerDiamonds() : 0;
    for (int row = kTimeTravelRows - 1; row >= 0; --row) {
      engine::SceneObject* button = Buy(menu, row);
      if (!button || HasVideo(*button)) continue;
      const int price = std::atoi(bot.ui.TextOf(bot.PathOf(*button)).c_str());
      if (price > 0 && price <= diamonds && bot.Press(bot.PathOf(*button))) return true;
    }
    return false;
  }

  static engine::SceneObject* Buy(engine::SceneObject& menu, int row) {
    engine::SceneObject* item = game::FindBelow(menu, "TimeTravelItem" + std::to_string(row));
    return item ? game::FindBelow(*item, "BuyButton") : nullptr;
  }

  static bool HasVideo(engine::SceneObject& button) {
    const engine::SceneObject* icon = game::FindBelow(button, "Icon");
    const auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr;
    return image && image->SpriteName() == "video";
  }

  // The boost tab: switched to on one look, a row bought (or the look given back) on the next.
  bool Boosters(BotContext& bot) {
    if (!bot.ui.FindUiObject("Row5_0")) {
      if (bot.Press("_upgradesNavigationButtons/5")) return true;
      nextBoosters_ = bot.time + kBoosterLook;
      return false;
    }
    nextBoosters_ = bot.time + kBoosterLook;
    leaveBoostTab_ = true;
    const double coins = bot.game.playerCoins();
    const double income = bot.game.playerCoinsPerSeccond();
    // Taps: five a second at the booster's level; offline: a night's share of the income.
    // Of the boosters worth their price, the cheapest.
    std::string best;
    double bestPrice = 0.0;
    for (int id = 0; id < 3; ++id) {
      const std::string row = "Row5_" + std::to_string(id);
      const auto* handler = bot.ui.FindControl<game::UpgradeItemHandler>(row);
      if (!handler || handler->StateId() != 2) continue;
      const double price = handler->Price();
      const double worth = id == 2 ? kTapShare * (5.0 + 0.1 * income) : kOfflineShare * income;
      // Half the purse at most for taps; an offline booster is bought outright once it is
      // worth it, as it pays every night from then on.
      if (price > (id == 2 ? 0.5 : 1.0) * coins || price > worth) continue;
      if (best.empty() || price < bestPrice) {
        best = row;
        bestPrice = price;
      }
    }
    return !best.empty() && bot.Press(best + "/_buyButton");
  }

  double nextBoosters_ = 0.0;
  double nextAddMinutes_ = 0.0;
  double nextTimeTravel_ = 0.0;
  bool leaveBoostTab_ = false;  // the boost tab was looked at: switch back on the next look
};

}  // namespace

std::unique_ptr<BotHabit> MakeBoostersHabit() { return std::make_unique<BoostersHabit>(); }

}  // namespace sim

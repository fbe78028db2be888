// bot.h - the headless player of island-sim, and the economy fields of the run report.
//
//   game::GameApp app(options);
//   app.Start();
//   sim::Bot* bot = sim::AddBot(app.World());  // a persistent object: survives scene loads
//   for (...) app.Frame(1.0 / 60);
//   sim::AddEconomyReport(report, app.World(), bot);
//
// The bot plays THROUGH THE INTERFACE, like a patient thumb: it only presses and holds
// controls by path (UiSystem), and reads the economy and the tree to choose, the way a
// player reads the screen. In that order, each frame:
//   terms      on a first start, ticks the toggles "Toggle0", "Toggle1", ... below
//              "TermsPopup" and presses its "AcceptButton"
//   house ad   while "HouseAd" is up it waits for the ad to run to its end ("Countdown"
//              shows no more seconds), then presses "HouseAd/CloseButton"; nothing else is
//              pressed meanwhile
//   tap        presses "clikerIcon" 5 times a second
//   choice     every kRowInterval, the affordable open row with the shortest payback (price
//              over the income a level adds: what the income counter rose by when it was
//              last bought, else as the row shows it) across the tabs, the fast offer's row
//              standing for the fast button
//   fast       when the offer is that best buy, holds "_fastUpgradeButton" while the offer
//              stays affordable, and lifts the finger when not
//   rows       else presses "_upgradesNavigationButtons/<t>" when the row's tab isn't shown,
//              wheels the list "_scrollRect" until the row is in view, and presses
//              "Row<t>_<id>/_buyButton"
//   big rows   presses the interactable "BigRow<k>/buyButton" and "autoCollectButton"
//   ads        every kAdInterval, presses a shown, interactable button that carries the
//              "video" icon (a rewarded video on offer)
//   habits     before the choice, each feature's habit (bot_habit.h), starting one further
//              along the list each look; the first that uses the look ends it (travel is
//              one of them: habit_travel.h)
// Counters: "tabSwitches", "botFastHolds", "botDeadHolds" (a hold that bought nothing, let go),
// "botAdsWatched", "botHouseAdsClosed",
// "botTapsCovered" (a tap that met a window, popup or video over the button),
// "botFreeCameraLeft" (the free-camera mode, which hides the HUD, left by its button)
// (the rows count their own "rowPresses").
// When the location has no tap button (a build without the HUD) it falls back to the economy
// player of old: RewardedClick 5 times a second, the fast offer bought the way a held button
// buys it, and the cheapest open Island row when there is no fast offer. It spends nothing on
// diamonds.
//
// Everything here is inline so that tests and benchmarks can run the very same player.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "apps/island-sim/bot_habit.h"
#include "engine/camera/camera.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "game/core/player_data.h"
#include "game/core/register_components.h"
#include "game/core/utility_helper.h"
#include "game/world/camera_mode_switch.h"

namespace sim {

class Bot : public engine::Component {
 public:
  static constexpr double kLookInterval = 0.05;    // a look at the screen 20 times a second at most
  static constexpr double kTapInterval = 0.2;      // 5 taps a second
  static constexpr double kFirstOfferWait = 1.0;   // a new location shows its first offer by then
  static constexpr double kRowInterval = 0.25;     // a look at the rows, a press at most
  static constexpr double kBigRowInterval = 1.0;
  static constexpr double kAdInterval = 20.0;      // between looks for a rewarded video
  static constexpr double kTermsInterval = 0.5;
  static constexpr int kScrollTurns = 12;          // wheel turns toward a row before pressing it as it shows
  static constexpr double kDeadHold = 2.0;          // a hold that bought nothing this long is let go
  static constexpr double kIgnoreDeadOffer = 30.0;  // and the offer passed over this long
  static constexpr int kTabs = 5;                  // the upgrade tabs: Island .. Buildings
  static constexpr int kHoldPointer = 1;           // the finger on the fast button (taps use the mouse)

  // Levels bought in this run.
  int64_t Purchases() const { return purchases_; }
  // Whether the last frame played through the interface (false: the economy fallback).
  bool ThroughInterface() const { return throughInterface_; }

 protected:
  void OnFrame() override {
    engine::World& world = GetWorld();
    engine::UiSystem& ui = engine::UiSystem::Get(world);
    const double time = world.GetClock().Time();
    if (time < nextLook_) return;
    nextLook_ = time + kLookInterval;
    if (AcceptTerms(ui, time)) return;
    if (WatchHouseAd(ui)) {
      CoverTaps(time);  // the thumb waits for the video
      return;
    }
    game::GameController* game = game::GameController::Instance();
    if (!game || !game->IsActiveAndEnabled()) return;
    if (controller_.Get() != game) {
      // A new location: start tapping now, look at the rows once its first offer is up.
      controller_ = game->HandleAs<game::GameController>();
      locationStart_ = time;
      nextTap_ = time;
      nextRow_ = time + kFirstOfferWait;
      nextBigRow_ = time + kFirstOfferWait;
      nextAd_ = time + kAdInterval;
      seenPurchases_ = game->PurchaseCount();
      holding_ = false;
      wantFast_ = false;
      pendingRow_ = -1;
      learnedGain_.clear();
      if (habits_.empty()) habits_ = MakeBotHabits();
      BotContext context{world, ui, *game, time, locationStart_};
      for (auto& habit : habits_) habit->OnNewLocation(context);
    }
    throughInterface_ = ui.FindUiObject("clikerIcon") != nullptr;
    if (throughInterface_) {
      PlayThroughInterface(*game, ui, time);
    } else {
      PlayEconomy(*game, time);
    }
    const int32_t count = game->PurchaseCount();
    if (count > seenPurchases_) purchases_ += count - seenPurchases_;
    seenPurchases_ = count;
  }

 private:
  // ---- start-up and ads --------------------------------------------------------------

  // True while the terms are up (nothing else is pressed then). The toggles and the button
  // may sit anywhere below the popup.
  bool AcceptTerms(engine::UiSystem& ui, double time) {
    engine::SceneObject* popup = ui.FindUiObject("TermsPopup");
    if (!popup) return false;
    if (time < nextTerms_) return true;
    nextTerms_ = time + kTermsInterval;
    for (int i = 0;; ++i) {
      engine::SceneObject* object = FindBelow(*popup, "Toggle" + std::to_string(i));
      if (!object) break;
      const engine::Toggle* toggle = object->GetComponent<engine::Toggle>();
      if (!toggle || !toggle->IsOn()) ui.Click(PathOf(ui, *object));
    }
    if (engine::SceneObject* accept = FindBelow(*popup, "AcceptButton")) ui.Click(PathOf(ui, *accept));
    return true;
  }

  // The first active object of that name below `root`, depth first.
  static engine::SceneObject* FindBelow(engine::SceneObject& root, const std::string& name) {
    for (engine::SceneObject* child : root.Children()) {
      if (!child->ActiveInHierarchy()) continue;
      if (child->Name() == name) return child;
      if (engine::SceneObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
  }

  // True while a house ad covers the screen. The bot lets it run to its end - while the
  // "Countdown" still shows a number of seconds - then presses the close button (shown once
  // closing is allowed), so a rewarded video is watched through.
  bool WatchHouseAd(engine::UiSystem& ui) {
    if (!ui.FindUiObject("HouseAd")) return false;
    ReleaseFastButton(ui);
    if (ui.IsVisible("HouseAd/Countdown")) {
      const std::string countdown = ui.TextOf("HouseAd/Countdown");
      if (std::any_of(countdown.begin(), countdown.end(), [](char c) { return c >= '1' && c <= '9'; })) return true;
    }
    const engine::Button* close = ui.FindControl<engine::Button>("HouseAd/CloseButton");
    if (close && close->IsInteractable() && ui.IsVisible("HouseAd/CloseButton") && ui.Click("HouseAd/CloseButton"))
      game::EventCounters::Of(GetWorld()).Add("botHouseAdsClosed");
    return true;
  }

  // A shown, interactable button with the "video" icon on it or below it: a reward offered
  // for a video.
  bool WatchRewardedAd(engine::UiSystem& ui) {
    std::vector<engine::Image*> images;
    GetWorld().FindAll(images);
    for (engine::Image* image : images) {
      if (image->SpriteName() != "video") continue;
      engine::Button* button = image->Object().GetComponentInParent<engine::Button>();
      if (!button || !button->IsInteractable()) continue;
      const engine::UiTransform* transform = engine::UiTransform::Find(button->Object());
      if (!transform || !transform->IsVisible()) continue;
      const std::string path = PathOf(ui, button->Object());
      if (ui.Click(path)) {
        game::EventCounters::Of(GetWorld()).Add("botAdsWatched");
        return true;
      }
    }
    return false;
  }

  // The taps due while a video covers the screen are not made: counted as covered.
  void CoverTaps(double time) {
    if (!controller_.Get()) return;
    for (int due = 0; nextTap_ <= time && due < 1000; ++due) {
      game::EventCounters::Of(GetWorld()).Add("botTapsCovered");
      nextTap_ += kTapInterval;
    }
  }

  // ---- the location, through the interface --------------------------------------------

  void PlayThroughInterface(game::GameController& game, engine::UiSystem& ui, double time) {
    // The free-camera mode hides the HUD (the tap coin may stay): a look around, then back
    // to the island's business by the same button.
    const auto* modes = GetWorld().FindFirst<game::CameraModeSwitch>();
    if (modes && modes->CameraModeState() == 1 && ui.IsVisible("_freeCameraUI")) {
      if (ui.Click("_freeCameraUI")) game::EventCounters::Of(GetWorld()).Add("botFreeCameraLeft");
      return;
    }
    if (time >= nextTap_) {
      // A window, a popup or a video over the button takes the tap: counted, not retried.
      if (!ui.Click("clikerIcon")) game::EventCounters::Of(GetWorld()).Add("botTapsCovered");
      nextTap_ += kTapInterval;
      if (nextTap_ < time) nextTap_ = time + kTapInterval;  // a long frame doesn't queue taps
    }
    if (!holding_ && !habits_.empty()) {
      // Each look starts at the next habit in turn, so one that waits on something covered
      // by another feature's popup can't keep the others (one of which owns that popup) from
      // their turn.
      BotContext context{GetWorld(), ui, game, time, locationStart_};
      const size_t first = habitTurn_++ % habits_.size();
      for (size_t i = 0; i < habits_.size(); ++i)
        if (habits_[(first + i) % habits_.size()]->Play(context)) return;
    }
    if (time >= nextRow_) {
      nextRow_ = time + kRowInterval;
      Choose(game, ui);
    }
    HoldFastButton(game, ui, time);
    if (holding_) return;  // the held button buys; the rest waits for the thumb
    if (time >= nextBigRow_) {
      nextBigRow_ = time + kBigRowInterval;
      PressBigRows(ui);
    }
    if (time >= nextAd_) {
      nextAd_ = time + kAdInterval;
      WatchRewardedAd(ui);
    }
  }

  void HoldFastButton(game::GameController& game, engine::UiSystem& ui, double time) {
    // A held button that buys nothing (an offer the game can't carry out, such as a level
    // part once every part is done) is let go, and the offer left alone for a while: a
    // thumb that stays on it would never reach the rows again.
    if (holding_ && game.PurchaseCount() != holdPurchases_) {
      holdPurchases_ = game.PurchaseCount();
      holdBought_ = time;
    } else if (holding_ && time - holdBought_ > kDeadHold) {
      ReleaseFastButton(ui);
      fastIgnoredUntil_ = time + kIgnoreDeadOffer;
      wantFast_ = false;
      game::EventCounters::Of(GetWorld()).Add("botDeadHolds");
      return;
    }
    const game::FastUpdateOffer& offer = game.CurrentFastOffer();
    const engine::Button* button = ui.FindControl<engine::Button>("_fastUpgradeButton");
    const bool affordable = wantFast_ && game.canUpdate && offer.available &&
                            offer.price <= game.playerCoins() && button && button->IsInteractable();
    if (affordable && !holding_) {
      holding_ = ui.Press("_fastUpgradeButton", kHoldPointer);
      holdPurchases_ = game.PurchaseCount();
      holdBought_ = time;
      if (holding_) {
        game::EventCounters::Of(GetWorld()).Add("botFastHolds");
      } else {
        ui.Release("_fastUpgradeButton", kHoldPointer);  // the finger landed on something else
      }
    } else if (!affordable) {
      ReleaseFastButton(ui);
    }
  }

  void ReleaseFastButton(engine::UiSystem& ui) {
    if (!holding_) return;
    ui.Release("_fastUpgradeButton", kHoldPointer);
    holding_ = false;
  }

  static int RowKey(int tab, int32_t id) { return tab * 10000 + id; }

  // Coins a second a level of the row adds. What the income counter rose by when the row
  // was last bought, once seen; before that as a player reads it off the row: the income now
  // over the levels bought (the first level's income on a row not bought yet). Hand-collected
  // income counts half: the bot collects no production bars by hand.
  double GainOf(int tab, const game::UpgradeItemValues& row) const {
    const auto learned = learnedGain_.find(RowKey(tab, row.id));
    if (learned != learnedGain_.end()) return learned->second;
    double income = row.coinsPerSecond;
    if (row.coinsProductionTime > 0.0f) income = 0.5 * income / row.coinsProductionTime;
    return row.currentlevel > 0 ? income / row.currentlevel : income;
  }

  // What the last row press added to the income counter, kept for that row.
  void LearnFromLastPress(game::GameController& game) {
    if (pendingRow_ < 0) return;
    const double gain = game.playerCoinsPerSeccond() - incomeBeforePress_;
    if (game.PurchaseCount() == purchasesBeforePress_ + 1 && gain > 0.0) learnedGain_[pendingRow_] = gain;
    pendingRow_ = -1;
  }

  // The affordable open row with the shortest payback, over every tab; the fast offer's own
  // row stands for the fast button. Holds the fast button when that is the best buy, else
  // releases it and presses the row.
  void Choose(game::GameController& game, engine::UiSystem& ui) {
    LearnFromLastPress(game);
    wantFast_ = false;
    if (!game.canUpdate) return;
    const double coins = game.playerCoins();
    const game::FastUpdateOffer& offer = game.CurrentFastOffer();
    const bool fastAffordable = offer.available && offer.price <= coins && nextLook_ >= fastIgnoredUntil_;
    // A row that adds no income (a level part opening new lines) pays back as if it added a
    // twentieth of today's income.
    const double floorGain = std::max(1e-9, 0.05 * game.playerCoinsPerSeccond());
    int bestTab = -1, bestId = 0;
    double bestPayback = 0.0;
    bool bestIsFast = false;
    for (int tab = 0; tab < kTabs; ++tab) {
      rows_ = game.UpgradeListValues(static_cast<game::LevelItemType>(tab));
      for (const game::UpgradeItemValues& row : rows_) {
        const bool isFast = fastAffordable && IsOffered(offer, row);
        if (!isFast && ((row.stateId != 1 && row.stateId != 2) || row.price > coins)) continue;
        const double price = isFast ? offer.price : row.price;
        const double payback = price / std::max(floorGain, GainOf(tab, row));
        if (bestTab < 0 || payback < bestPayback) {
          bestTab = tab;
          bestId = row.id;
          bestPayback = payback;
          bestIsFast = isFast;
        }
      }
    }
    if (bestTab < 0 && fastAffordable) bestIsFast = true;  // an offer of no listed row
    if (bestIsFast) {
      wantFast_ = true;
      return;
    }
    ReleaseFastButton(ui);
    if (bestTab >= 0) PressRow(game, ui, bestTab, bestId);
  }

  static bool IsOffered(const game::FastUpdateOffer& offer, const game::UpgradeItemValues& row) {
    if (offer.groupController.Get()) return offer.groupController.Get() == row.groupController.Get();
    return offer.levelPartHandler.Get() && offer.levelPartHandler.Get() == row.levelPartHandler.Get();
  }

  void PressRow(game::GameController& game, engine::UiSystem& ui, int tab, int32_t id) {
    const std::string row = fmt::format("Row{}_{}", tab, id);
    if (!ui.FindUiObject(row)) {
      // Not on the shown tab: switch to it, press the row next time.
      const std::string tabButton = fmt::format("_upgradesNavigationButtons/{}", tab);
      if (ui.Click(tabButton)) game::EventCounters::Of(GetWorld()).Add("tabSwitches");
      return;
    }
    // A row the list can't bring wholly into view (the last one, half under the list's
    // edge) is pressed where it shows after a few wheel turns, as a thumb would.
    if (row != scrollingRow_) {
      scrollingRow_ = row;
      scrollTurns_ = 0;
    }
    if (!ScrollIntoView(ui, row) && ++scrollTurns_ < kScrollTurns) return;
    scrollTurns_ = 0;
    pendingRow_ = RowKey(tab, id);
    incomeBeforePress_ = game.playerCoinsPerSeccond();
    purchasesBeforePress_ = game.PurchaseCount();
    ui.Click(row + "/_buyButton");  // the row counts its own presses ("rowPresses")
  }

  // Wheels the list until the row lies inside it; true when it does already.
  void PressBigRows(engine::UiSystem& ui) {
    for (int k = 0;; ++k) {
      const std::string row = "BigRow" + std::to_string(k);
      if (!ui.FindUiObject(row)) break;
      for (const char* button : {"/buyButton", "/autoCollectButton"}) {
        const std::string path = row + button;
        const engine::Button* control = ui.FindControl<engine::Button>(path);
        if (control && control->IsInteractable() && ui.IsVisible(path)) ui.Click(path);
      }
    }
  }

  static std::string PathOf(const engine::UiSystem& ui, engine::SceneObject& object) {
    std::string tail = object.Name();
    for (engine::SceneObject* above = object.Parent();; above = above->Parent()) {
      if (ui.FindUiObject(tail) == &object || !above) return tail;
      tail = above->Name() + "/" + tail;
    }
  }

  // ---- the location, straight through the economy (no interface) ------------------------

  void PlayEconomy(game::GameController& game, double time) {
    bool tapped = false;
    if (time >= nextTap_) {
      game.RewardedClick();
      nextTap_ += kTapInterval;
      if (nextTap_ < time) nextTap_ = time + kTapInterval;
      tapped = true;
    }
    if (!game.canUpdate) return;
    const game::FastUpdateOffer& offer = game.CurrentFastOffer();
    if (offer.available) {
      if (offer.price <= game.playerCoins()) {
        game.UpdateItem(static_cast<int32_t>(offer.info.levelItemType));
        game.CheckAvailbleFastUpdate();
      }
      return;
    }
    if (tapped && time - locationStart_ >= kFirstOfferWait) BuyFromIslandList(game);
  }

  void BuyFromIslandList(game::GameController& game) {
    const double coins = game.playerCoins();
    const game::UpgradeItemValues* best = nullptr;
    rows_ = game.UpgradeListValues(game::LevelItemType::Island);
    for (const game::UpgradeItemValues& row : rows_) {
      if (row.stateId != 1 && row.stateId != 2) continue;
      if (row.price > coins) continue;
      if (!best || row.price < best->price) best = &row;
    }
    if (!best) return;
    game.UpdateItem(0, best->levelPartHandler.Get(), best->groupController.Get(), /*useCam=*/false);
    game.CheckAvailbleFastUpdate();
  }

  engine::Handle<game::GameController> controller_;  // the location the bot plays
  double locationStart_ = 0.0;
  double nextTap_ = 0.0;
  double nextRow_ = 0.0;
  double nextBigRow_ = 0.0;
  double nextAd_ = 0.0;
  double nextTerms_ = 0.0;
  double nextLook_ = 0.0;
  std::string scrollingRow_;        // the row the list is being wheeled to
  int scrollTurns_ = 0;             // wheel turns toward it so far
  double holdBought_ = 0.0;         // game time the held button last bought (or was pressed)
  int32_t holdPurchases_ = 0;       // the controller's purchase count then
  double fastIgnoredUntil_ = -1.0;  // a dead offer is passed over until then
  bool holding_ = false;          // the fast button is held down
  bool wantFast_ = false;         // the last choice: the fast offer is the best buy
  bool throughInterface_ = false;
  int32_t seenPurchases_ = 0;     // the controller's purchase count at the last look
  int64_t purchases_ = 0;
  std::vector<game::UpgradeItemValues> rows_;  // reused between looks at a list
  std::unordered_map<int, double> learnedGain_;  // RowKey: income its last level added
  int pendingRow_ = -1;           // RowKey of the row pressed at the last look, -1: none
  std::vector<std::unique_ptr<BotHabit>> habits_;  // the features' habits, made at the first location
  size_t habitTurn_ = 0;          // the habit the next look starts with
  double incomeBeforePress_ = 0.0;
  int32_t purchasesBeforePress_ = 0;
};

// A persistent object carrying the bot.
inline Bot* AddBot(engine::World& world) {
  engine::SceneObject* object = world.CreateObject("Bot");
  world.MarkPersistent(object);
  return object->AddComponent<Bot>();
}

// The economy fields of the run report: coins, coinsPerSecond, bestIncomeRate, diamonds,
// tickets, progress, purchases, location and levels (each level part's and line's key prefix
// to its level). Outside a location (the start-up scene) the location fields are 0 and levels
// is empty. `bot` may be null (purchases then 0).
inline void AddEconomyReport(nlohmann::json& report, engine::World& world, const Bot* bot) {
  const game::PlayerData* wallet = game::PlayerData::Instance();
  game::GameController* game = game::GameController::Instance();
  report["coins"] = wallet ? wallet->GetCurrentCoins() : 0.0;
  report["diamonds"] = wallet ? wallet->playerDiamonds() : 0;
  report["tickets"] = wallet ? wallet->GetCurrentTickets() : 0;
  report["coinsPerSecond"] = game ? game->playerCoinsPerSeccond() : 0.0;
  report["bestIncomeRate"] = game ? game->GetProductionCoinsPerSecond(true) : 0.0;
  report["progress"] = game ? game->progressInfo : 0.0f;
  report["purchases"] = bot ? bot->Purchases() : 0;
  report["location"] = game ? game->currentLevelIndex : 0;
  nlohmann::json levels = nlohmann::json::object();
  for (const auto& [key, level] : game::UtilityHelper::LevelsByKey(world)) levels[key] = level;
  report["levels"] = std::move(levels);
}

}  // namespace sim

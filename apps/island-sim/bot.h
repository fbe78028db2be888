// bot.h - the headless player of island-sim, and the economy fields of the run report.
//
//   game::GameApp app(options);
//   app.Start();
//   sim::Bot* bot = sim::AddBot(app.World());  // a persistent object: survives scene loads
//   for (...) app.Frame(1.0 / 60);
//   sim::AddEconomyReport(report, app.World(), bot);
//
// The bot plays like a patient thumb: it taps the coin button 5 times a second (the game
// controller's RewardedClick) and, whenever the fast-upgrade offer is affordable, buys it the
// way a held fast-upgrade button does (UpdateItem with the offer's kind, then a new check),
// at most once a frame. When there is no fast offer at all it buys the cheapest affordable
// open row of the Island tab instead (level parts and island lines, which the fast offer never
// shows), at most once per tap. It spends nothing on diamonds.
//
// Everything here is inline so that tests and benchmarks can run the very same player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/camera/camera.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "game/core/player_data.h"
#include "game/core/register_components.h"

namespace sim {

class Bot : public engine::Component {
 public:
  static constexpr double kTapInterval = 0.2;     // 5 taps a second
  static constexpr double kFirstOfferWait = 1.0;  // a new location shows its first offer by then

  // Levels bought by the bot in this run.
  int64_t Purchases() const { return purchases_; }

 protected:
  void OnFrame() override {
    game::GameController* game = game::GameController::Instance();
    if (!game || !game->IsActiveAndEnabled()) return;
    const double time = GetWorld().GetClock().Time();
    if (controller_.Get() != game) {
      // A new location: start tapping now, look at the island list once its offer is up.
      controller_ = game->HandleAs<game::GameController>();
      locationStart_ = time;
      nextTap_ = time;
    }
    bool tapped = false;
    if (time >= nextTap_) {
      game->RewardedClick();
      nextTap_ += kTapInterval;
      if (nextTap_ < time) nextTap_ = time + kTapInterval;  // a long frame doesn't queue taps
      tapped = true;
    }
    if (!game->canUpdate) return;
    const game::FastUpdateOffer& offer = game->CurrentFastOffer();
    if (offer.available) {
      if (offer.price <= game->playerCoins()) {
        const int32_t before = game->PurchaseCount();
        game->UpdateItem(static_cast<int32_t>(offer.info.levelItemType));
        game->CheckAvailbleFastUpdate();
        purchases_ += game->PurchaseCount() - before;
      }
      return;
    }
    if (tapped && time - locationStart_ >= kFirstOfferWait) BuyFromIslandList(*game);
  }

 private:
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
    const int32_t before = game.PurchaseCount();
    game.UpdateItem(0, best->levelPartHandler.Get(), best->groupController.Get(), /*useCam=*/false);
    game.CheckAvailbleFastUpdate();
    purchases_ += game.PurchaseCount() - before;
  }

  engine::Handle<game::GameController> controller_;  // the location the bot plays
  double locationStart_ = 0.0;
  double nextTap_ = 0.0;
  int64_t purchases_ = 0;
  std::vector<game::UpgradeItemValues> rows_;  // reused between looks at the island list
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
  std::vector<game::LevelPartHandler*> parts;
  world.FindAll(parts, /*includeInactive=*/true);
  for (const game::LevelPartHandler* part : parts) levels[part->_prefsKey] = part->currentLevel;
  std::vector<game::GroupController*> lines;
  world.FindAll(lines, /*includeInactive=*/true);
  for (const game::GroupController* line : lines) levels[line->_prefsKey] = line->currentLevel;
  report["levels"] = std::move(levels);
}

}  // namespace sim

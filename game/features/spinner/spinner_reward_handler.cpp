// spinner_reward_handler.cpp - paying one sector.
#include "game/features/spinner/spinner_reward_handler.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/scene/fields.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/features/spinner/spinner_controller.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"

namespace game {

// Reads one wheel sector's authored values, words its amount and pays its reward. Load hands each
// field's current value in as the fallback, so a sector authored without a count keeps 0, which
// GetReward refuses. GetReward routes the count by _typeID and returns true only once a receiver
// was called.
void SpinnerRewardHandler::Load(engine::Fields& f) {
  icon = f.String("icon", icon);
  _typeID = f.Int("_typeID", _typeID);
  _rewardCount = f.Int("_rewardCount", _rewardCount);
  _size = f.Float("_size", _size);
}

std::string SpinnerRewardHandler::AmountText() const {
  if (_typeID == TimeTravel) return LocalizationManager::Of(GetWorld()).Localize("Spin.Minutes", _rewardCount);
  return fmt::format("{}", _rewardCount);
}

bool SpinnerRewardHandler::GetReward(SpinnerController& spinner) {
  // Stops a negative count before the switch, where it would reach the diamond or ticket balance
  // as a deduction.
  if (_rewardCount <= 0) {
    engine::Log::Error(fmt::format("Spinner sector {} has no reward count ({})", Object().Name(), _rewardCount));
    return false;
  }
  // May be null; only diamonds and tickets need it, so the null check sits in those cases.
  GameController* game = GameController::Instance();
  switch (_typeID) {
    case TimeTravel: {
      TimeTravelOperations* travel = FindFeature<TimeTravelOperations>(GetWorld());
      if (!travel) {
        engine::Log::Info("Spinner: no time travel in this location, the time reward is skipped");
        return false;
      }
      // The count is in minutes: 30 is passed as 1800.
      travel->TimeBoostSimple(_rewardCount * 60);
      return true;
    }
    case Diamonds:
      if (!game) return false;
      game->UpdateDiamonds(_rewardCount);
      // The diamonds are already added here, so without a HUD only the flight is skipped.
      if (GameUI* hud = GameUI::Instance()) hud->FlyDiamond();
      return true;
    case Spins:
      spinner.SetNewSpins(_rewardCount);
      return true;
    case Tickets:
      if (!game) return false;
      game->UpdateTickets(_rewardCount);
      return true;
    default:
      engine::Log::Error(fmt::format("Spinner sector {} has an unknown reward kind {}", Object().Name(), _typeID));
      return false;
  }
}

}  // namespace game

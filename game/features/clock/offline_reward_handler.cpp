// offline_reward_handler.cpp - leave time, the return check, the popup and its three ways
// of taking the payout.
#include "game/features/clock/offline_reward_handler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

void SetLabel(engine::SceneObject* object, std::string_view text) {
  if (!object) return;
  if (auto* label = object->GetComponent<engine::Label>()) label->SetText(text);
}

void SetInteractable(engine::SceneObject* object, bool interactable) {
  if (!object) return;
  if (auto* button = object->GetComponent<engine::Button>()) button->SetInteractable(interactable);
}

// Coins as a count for the run's report; a count can't hold every amount the game can reach.
int64_t CoinsAsCount(double coins) {
  constexpr double kMost = 9.0e18;
  return coins >= kMost ? static_cast<int64_t>(kMost) : static_cast<int64_t>(std::llround(std::max(coins, 0.0)));
}

}  // namespace

// ---- the rule ------------------------------------------------------------------------------

OfflinePayout OfflinePayout::Compute(double awaySeconds, int32_t offlineTimeLevel, int32_t offlineProductionLevel,
                                     double bestCoinsPerSecond) {
  OfflinePayout payout;
  // A level below 0 is a broken save: pay as at level 0 rather than nothing or a negative.
  payout.hoursLimit = std::max(offlineTimeLevel, 0) + 1;
  if (!(awaySeconds > 0.0) || !std::isfinite(bestCoinsPerSecond) || bestCoinsPerSecond <= 0.0) return payout;
  payout.paidMinutes = awaySeconds >= payout.hoursLimit * 3600.0 ? int64_t{payout.hoursLimit} * 60
                                                                 : static_cast<int64_t>(awaySeconds / 60.0);
  const float share = static_cast<float>(std::max(offlineProductionLevel, 0) + 1) * 0.1f;
  payout.rate = bestCoinsPerSecond * share;
  payout.coins = payout.rate * static_cast<double>(payout.paidMinutes * 10);
  return payout;
}

// ---- component -----------------------------------------------------------------------------

void OfflineRewardHandler::Load(engine::Fields& f) {
  f.Ref("_maxOfflineAtomsText", _maxOfflineAtomsText);
  f.Ref("_maxOfflineTimeText", _maxOfflineTimeText);
  f.Ref("_panelsController", _panelsController);
  f.Ref("collectButton", collectButton);
  f.Ref("videoButton", videoButton);
  f.Ref("diamondsButton", diamondsButton);
  f.Ref("videoLabel", videoLabel);
  f.Ref("diamondsLabel", diamondsLabel);
  videoMultilip = std::max(f.Int("videoMultilip", videoMultilip), 1);
  diamondsMultilip = std::max(f.Int("diamondsMultilip", diamondsMultilip), 1);
  popupIndex = f.Int("popupIndex", popupIndex);
}

std::string OfflineRewardHandler::SessionKey() const {
  return fmt::format("{}{}", LastSessionKey, _currentLevelIndex);
}

GameController* OfflineRewardHandler::Controller() { return GameController::Instance(); }

UIPanelsController* OfflineRewardHandler::Panels() {
  if (UIPanelsController* panels = _panelsController.Get()) return panels;
  _panelsController = engine::HandleTo(UIPanelsController::Instance());
  return _panelsController.Get();
}

void OfflineRewardHandler::OnCreate() {
  if (GameController* controller = Controller()) _currentLevelIndex = controller->currentLevelIndex;
  const auto bind = [this](engine::SceneObject* object, auto action) {
    if (!object) return;
    if (auto* button = object->GetComponent<engine::Button>()) button->onClick.Subscribe(Lifetime(), action);
  };
  bind(collectButton.Get(), [this] { CollectReward(); });
  bind(videoButton.Get(), [this] { MultilipeRewardByAd(videoMultilip); });
  bind(diamondsButton.Get(), [this] { MultilipeRewardByDiamonds(diamondsMultilip); });
}

void OfflineRewardHandler::OnEnable() { ScheduleCheck(); }

void OfflineRewardHandler::OnDisable() { SaveCurrentSesseionTime(true); }

void OfflineRewardHandler::OnQuit() { SaveCurrentSesseionTime(true); }

void OfflineRewardHandler::OnFocus(bool focused) {
  if (focused) {
    ScheduleCheck();
  } else {
    SaveCurrentSesseionTime(false);
  }
}

void OfflineRewardHandler::ScheduleCheck() {
  // Coming back from a video is not an absence: the check only runs when none is on screen.
  Invoke(kCheckDelay, [this] {
    const GameController* controller = Controller();
    if (controller && controller->isAdWatching) return;
    CheckOffline();
  });
}

void OfflineRewardHandler::OnFrame() {
  if (_isRewardCollect) return;
  RefreshButtons();
}

void OfflineRewardHandler::RefreshButtons() {
  const GameController* controller = Controller();
  const AdsOperations* ads = FindFeature<AdsOperations>(GetWorld());
  const bool canVideo = !_isVideoShowing && controller &&
                        (controller->CanUseNoAdTickets(1) || (ads && ads->Loaded(AdsOperations::AdType::RewardedVideo)));
  SetInteractable(videoButton.Get(), canVideo);
  SetInteractable(diamondsButton.Get(), !_isVideoShowing && controller && controller->CanUseDiamonds(3 * diamondsMultilip));
  SetInteractable(collectButton.Get(), !_isVideoShowing);
}

// ---- leaving -------------------------------------------------------------------------------

void OfflineRewardHandler::SaveCurrentSesseionTime(bool immediatelySave) {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const std::string key = SessionKey();
  if (!immediatelySave && (_isCurentTimeSaved || (!_isRewardCollect && store.HasKey(key)))) return;
  const TimeManager::TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  // Quitting disables the component too: the second call of the same moment adds nothing.
  if (_isCurentTimeSaved && store.GetString(key) == TimeManager::FormatUtc(now)) return;
  _isCurentTimeSaved = true;
  _leaveRealTime = GetWorld().GetClock().RealTime();
  WriteLeaveTime(now);

  // The reminder comes when the paid offline time is used up.
  const BoosterLevels* boosters = FindFeature<BoosterLevels>(GetWorld());
  const int32_t hours = std::max(boosters ? boosters->OfflineTimeLevel() : 0, 0) + 1;
  if (NotificationScheduler* reminders = FindFeature<NotificationScheduler>(GetWorld())) {
    const auto& keys = GameTexts::NotificationOffline;
    const std::string_view textKey = keys[engine::Random::Default().Range(0, static_cast<int>(keys.size()))];
    reminders->AddNotification(LocalizationManager::Of(GetWorld()).Localize(textKey), hours * 3600, TimeDelayType::Seconds);
  }
  engine::Log::Info("Last session is: " + TimeManager::FormatUtc(now));
}

void OfflineRewardHandler::WriteLeaveTime(TimeManager::TimePoint now) {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const std::string key = SessionKey();
  // A device clock set back must not make an absence out of time already played or paid:
  // the latest leave time stands until the clock has passed it.
  if (const auto saved = TimeManager::ReadSavedTime(store, key); saved && *saved > now) {
    engine::Log::Info(fmt::format("Leave time {} is later than now ({}); kept", TimeManager::FormatUtc(*saved),
                                  TimeManager::FormatUtc(now)));
    return;
  }
  TimeManager::WriteSavedTime(store, key, now);
}

// ---- coming back ---------------------------------------------------------------------------

void OfflineRewardHandler::CheckOffline() {
  _isCurentTimeSaved = false;
  engine::World& world = GetWorld();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(world);
  const std::string key = SessionKey();
  const TimeManager::TimePoint now = TimeManager::Of(world).GetCurrentDateTime();
  std::optional<TimeManager::TimePoint> last = TimeManager::ReadSavedTime(store, key);
  if (!last) {
    // No leave time, or one that can't be read (already logged): nothing is paid on a guess,
    // and the timer starts again from now.
    if (store.HasKey(key)) {
      engine::Log::Error(fmt::format("\"{}\" can't be read; no offline earnings this time", key));
      TimeManager::WriteSavedTime(store, key, now);
    }
    last = now;
  }
  double away = std::chrono::duration<double>(now - *last).count();
  if (_leaveRealTime >= 0.0) {
    // Frames ran since the leave in this run (a window in the background): they paid their
    // income already.
    away -= world.GetClock().RealTime() - _leaveRealTime;
    _leaveRealTime = -1.0;
  }
  GameController* controller = Controller();
  if (!(away > 0.0) || !controller || controller->isAdWatching) {
    _isRewardCollect = true;
    engine::Log::Info(fmt::format("Now is {}, away {:.0f} s: no offline earnings", TimeManager::FormatUtc(now), away));
    return;
  }
  const BoosterLevels* boosters = FindFeature<BoosterLevels>(world);
  const int32_t timeLevel = boosters ? boosters->OfflineTimeLevel() : 0;
  const int32_t productionLevel = boosters ? boosters->OfflineProductionLevel() : 0;
  const OfflinePayout payout =
      OfflinePayout::Compute(away, timeLevel, productionLevel, controller->GetProductionCoinsPerSecond(true));
  offlineRewardCount = payout.coins;
  offlineRewardMultilip = payout.rate;
  if (payout.Shows()) {
    _isRewardCollect = false;
    ShowPopup(away, payout);
    const LocalizationManager& texts = LocalizationManager::Of(world);
    SetLabel(_maxOfflineAtomsText.Get(), texts.Localize("Boost.Atoms", 10 * std::max(productionLevel, 0) + 10));
    SetLabel(_maxOfflineTimeText.Get(), texts.Localize("Boost.OfflineTime", fmt::format("{:02}:00:00", payout.hoursLimit)));
  } else {
    _isRewardCollect = true;
  }
  engine::Log::Info(fmt::format("Now is {}, away {:.0f} s", TimeManager::FormatUtc(now), away));
}

void OfflineRewardHandler::ShowPopup(double awaySeconds, const OfflinePayout& payout) {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  SetLabel(videoLabel.Get(), texts.Localize("Offline.Video", videoMultilip));
  SetLabel(diamondsLabel.Get(), texts.Localize("Offline.Diamonds", diamondsMultilip, 3 * diamondsMultilip));
  if (UIPanelsController* panels = Panels()) panels->ShowPopup(popupIndex);
  const auto total = static_cast<int64_t>(awaySeconds);
  const std::string away = fmt::format("{:02}:{:02}:{:02}", total / 3600, total % 3600 / 60, total % 60);
  if (GameUI* hud = GameUI::Instance()) hud->UpdateOfflineReward(away, payout.coins);
  RefreshButtons();
}

// ---- taking it -----------------------------------------------------------------------------

void OfflineRewardHandler::Pay(double coins) {
  engine::World& world = GetWorld();
  if (GameController* controller = Controller()) controller->UpdateCoins(coins, false);
  if (GameUI* hud = GameUI::Instance()) hud->FlyCoin();
  _isRewardCollect = true;
  // Paid for up to now: should the game stop before the next leave is saved, this absence
  // can't be paid a second time.
  WriteLeaveTime(TimeManager::Of(world).GetCurrentDateTime());
  EventCounters& counters = EventCounters::Of(world);
  counters.Add("offlinePayouts");
  counters.Add("offlineCoins", CoinsAsCount(coins));
  if (UIPanelsController* panels = Panels()) panels->ClosePopup(popupIndex);
}

void OfflineRewardHandler::CollectReward() {
  if (_isRewardCollect || _isVideoShowing) return;
  Pay(offlineRewardCount);
}

void OfflineRewardHandler::MultilipeRewardByAd(int32_t multilip) {
  GameController* controller = Controller();
  if (_isRewardCollect || _isVideoShowing || !controller) return;
  const double coins = offlineRewardCount * multilip;
  RewardedVideo video;
  video.placement = "ad_offline1";
  // Also closed after a video that was watched to the end; then the payout is already made.
  video.showing = &_isVideoShowing;
  video.onShowing = [this] { RefreshButtons(); };
  video.due = [this] { return !_isRewardCollect; };  // a late or repeated success pays nothing more
  video.onReward = [this, coins] { Pay(coins); };
  // Nothing to show: the payout waits as it was.
  WatchRewardedVideo(*this, std::move(video));
}

void OfflineRewardHandler::MultilipeRewardByDiamonds(int32_t multilip) {
  GameController* controller = Controller();
  if (_isRewardCollect || _isVideoShowing || !controller || !controller->CanUseDiamonds(3 * multilip)) return;
  controller->UpdateDiamonds(-3 * multilip);
  Pay(offlineRewardCount * multilip);
}

}  // namespace game

// time_travel_controller.cpp - the menu, the travel and the result of a time travel.
#include "game/features/time_travel/time_travel_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/scene/fields.h"
#include "engine/time/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/short_scale_string.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

// Turns a span of seconds into coins through a queue. TimeBoost and TimeBoostSimple both end in
// StartTimeBoost, which fixes the payout and appends it to _pending. From there _stage runs from
// Idle to Travelling to Result and back, moved on by ShowNext, the timed TravelRoutine, ShowResult
// and TakeReward. The front entry is the travel on show, and it leaves the queue only in
// TakeReward, which pays it and starts the next one. The count-up is a separate routine that
// touches nothing but its label.
TimeTravelController* TimeTravelController::Instance() {
  static engine::SingleInstance<TimeTravelController> instance;
  return instance.Get();
}

void TimeTravelController::Load(engine::Fields& f) {
  // Emptied first, so loading again replaces the menu instead of adding its rows a second time.
  _timeTravelItems.clear();
  for (engine::Fields& row : f.Records("_timeTravelItems")) {
    TimeTravelItem item;
    item.skipTime = row.Int("skipTime", 0);
    item.price = row.Int("price", 0);
    // The default of 0 makes a row that leaves skipTime out fail this check too.
    if (item.skipTime <= 0) row.Fail("skipTime", "a time travel pays at least one second");
    _timeTravelItems.push_back(item);
  }
  f.RefList("_rowButtons", _rowButtons);
  f.RefList("_rowTimeTexts", _rowTimeTexts);
  f.RefList("_rowPriceTexts", _rowPriceTexts);
  f.Ref("_timeBoostAnimator", _timeBoostAnimator);
  f.Ref("_currentTimeText", _currentTimeText);
  f.Ref("_traveldTimeText", _traveldTimeText);
  f.Ref("_coinsCountText", _coinsCountText);
  f.Ref("_takeButton", _takeButton);
}

void TimeTravelController::OnCreate() {
  // The index is captured by copy because it is the row id TimeBoost gets on a later click. The
  // button list must therefore keep the menu's order, and an empty handle leaves its row without a
  // button but shifts no other.
  for (size_t i = 0; i < _rowButtons.size(); ++i)
    if (engine::Button* button = _rowButtons[i].Get())
      button->onClick.Subscribe(Lifetime(), [this, i] { TimeBoost(static_cast<int32_t>(i)); });
  if (engine::Button* take = _takeButton.Get()) take->onClick.Subscribe(Lifetime(), [this] { TakeReward(); });
  FillRowTexts();
  // The labels hold finished strings, so a change of language has to write them all again.
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { FillRowTexts(); });
}

void TimeTravelController::OnFrame() {
  // The result window went away without its button (the close button, another window): the
  // coins were granted, so they are paid now rather than lost.
  if (_stage != Stage::Result) return;
  const UIPanelsController* panels = UIPanelsController::Instance();
  // Without a panels controller nothing can tell that the window is gone, and the travel then
  // waits for its button.
  if (panels && !panels->IsWindowShown(kResultWindow)) TakeReward();
}

void TimeTravelController::FillRowTexts() {
  LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  for (size_t i = 0; i < _timeTravelItems.size(); ++i) {
    const TimeTravelItem& item = _timeTravelItems[i];
    // Only full hours are shown as hours: 7200 s reads as 2 hours, 5400 s as 90 minutes. The size
    // is tested first because the label lists are optional and may be shorter than the menu.
    if (i < _rowTimeTexts.size())
      if (engine::Label* label = _rowTimeTexts[i].Get())
        label->SetText(item.skipTime % 3600 == 0 ? texts.Localize("TimeTravel.Hours", item.skipTime / 3600)
                                                 : texts.Localize("TimeTravel.Minutes", item.skipTime / 60));
    if (i < _rowPriceTexts.size())
      if (engine::Label* label = _rowPriceTexts[i].Get())
        label->SetText(item.price > 0 ? std::to_string(item.price) : texts.Localize("TimeTravel.Watch"));
  }
}

// ---- granting ------------------------------------------------------------------------------

double TimeTravelController::CoinsFor(int32_t seconds) const {
  const GameController* game = GameController::Instance();
  // At 120 coins per second, 1800 seconds give 216000. Without a game controller the answer is 0.
  return game ? game->GetProductionCoinsPerSecond(true) * static_cast<double>(seconds) : 0.0;
}

void TimeTravelController::TimeBoost(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(_timeTravelItems.size())) {
    engine::Log::Error(fmt::format("TimeTravel: row {} is outside the {} rows", id, _timeTravelItems.size()));
    return;
  }
  GameController* game = GameController::Instance();
  if (!game) return;
  const TimeTravelItem& item = _timeTravelItems[static_cast<size_t>(id)];
  // The tutorial's first travel is free: the first row without an ad, once.
  if (TutorialController* tutorial = TutorialController::Instance();
      id == 0 && tutorial && tutorial->InMainStep(TutorialController::kTimeTravelStep) && _stage == Stage::Idle) {
    const Tutorial* step = tutorial->GetCurrentMainTutorial(TutorialController::kTimeTravelStep);
    // The size is tested before path 1 is read, since a step may have fewer paths. Once that path
    // is checked, or while another travel is on show, the click falls through to the row's normal
    // price or ad.
    if (step && step->tutorialPaths.size() > 1 && !step->tutorialPaths[1].isChecked) {
      tutorial->SetMainPath(TutorialController::kTimeTravelStep, 1, true);
      TimeBoostSimple(item.skipTime);
      return;
    }
  }
  if (item.price > 0) {
    // A diamond row the player can't pay does nothing.
    if (!game->CanUseDiamonds(item.price)) return;
    _timeMultilipe = item.skipTime;
    game->UpdateDiamonds(-item.price);
    StartTimeBoost(item.skipTime, CoinsFor(item.skipTime));
    return;
  }
  // Only ad rows reach this test, so a diamond row can still be bought while an ad is marked as
  // running.
  if (game->isAdWatching) return;
  _timeMultilipe = item.skipTime;
  RewardedVideo video;
  // Row 0 plays an interstitial, which the ad-watching tasks don't count.
  video.type = id == 0 ? AdsOperations::AdType::Interstitial : AdsOperations::AdType::RewardedVideo;
  video.placement = [this] { return fmt::format("ad_timetravel{}", _timeMultilipe); };
  // Copied out because the reward callback runs later, when the local reference to the row no
  // longer exists.
  const int32_t span = item.skipTime;
  // The rate is read when the ad ends: it may have grown while it played.
  video.onReward = [this, span] { StartTimeBoost(_timeMultilipe, CoinsFor(span)); };
  WatchRewardedVideo(*this, std::move(video));
}

void TimeTravelController::TimeBoostSimple(int32_t seconds) {
  // Callers pass their own number here, so the check Load makes on the menu rows doesn't cover it.
  if (seconds <= 0) return;
  _timeMultilipe = seconds;
  StartTimeBoost(seconds, CoinsFor(seconds));
}

void TimeTravelController::StartTimeBoost(int32_t span, double coins) {
  const GameController* game = GameController::Instance();
  const double multiplier = game ? static_cast<double>(game->globalCostMultiliper) : 1.0;
  // With CoinsFor at 3600 and a multiplier of 3, the entry holds 10800. The multiplier is applied
  // here once, and TakeReward pays the stored figure as it is.
  _pending.push_back({span, coins * multiplier});
  // In the other two stages the entry just waits, and TakeReward reaches it through ShowNext.
  if (_stage == Stage::Idle) ShowNext();
}

void TimeTravelController::ShowNext() {
  if (_pending.empty()) {
    _stage = Stage::Idle;
    return;
  }
  _stage = Stage::Travelling;
  // An older routine still waiting would call ShowResult for the wrong travel, so it is stopped
  // before its handle is overwritten.
  StopRoutine(_travel);
  // The entry is read but not removed: ShowResult, TargetValue and Coins take the travel on show
  // from the front.
  _travel = StartRoutine(TravelRoutine(_pending.front().span));
}

// ---- the travel and the result -------------------------------------------------------------

engine::Routine TimeTravelController::TravelRoutine(int32_t span) {
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ChangeWindow(kTravelWindow);
  if (engine::Animator* animator = _timeBoostAnimator.Get())
    if (animator->HasState("Rotation")) animator->Play("Rotation");
  const std::string postfix = LocalizationManager::Of(GetWorld()).Localize(GameTexts::TimeTravelSeconds, "");
  // Two count-ups at once would write different numbers to the same label.
  StopRoutine(_count);
  _count = StartRoutine(CountUpToTarget(_currentTimeText, 0, span, kCountSeconds, "", postfix, 0.0f));
  // The count ends after 0.5 s, so the full span stays readable for the other half of this second.
  co_await engine::Seconds(kTravelSeconds);
  ShowResult();
}

void TimeTravelController::ShowResult() {
  _stage = Stage::Result;
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ChangeWindow(kResultWindow);
  // The queue can't be empty here, because TakeReward, the only place that removes entries,
  // refuses to run while the stage is Travelling.
  const Travel& travel = _pending.front();
  if (engine::Label* label = _traveldTimeText.Get())
    label->SetText(LocalizationManager::Of(GetWorld()).Localize(GameTexts::TimeTravelSeconds, travel.span));
  if (engine::Label* label = _coinsCountText.Get()) {
    std::string number;
    label->SetText(ShortScaleString::parseDouble(number, travel.coins, 2, 1000, true));
  }
}

void TimeTravelController::TakeReward() {
  // The button and OnFrame can both ask for the same travel. The first call leaves the Result
  // stage, so a second one pays nothing.
  if (_stage != Stage::Result || _pending.empty()) return;
  // Copied, since pop_front destroys the entry while its coins are still to be paid.
  const Travel travel = _pending.front();
  _pending.pop_front();
  _stage = Stage::Idle;
  if (GameController* game = GameController::Instance()) game->UpdateCoins(travel.coins, false);
  EventCounters::Of(GetWorld()).Add("timeTravels");
  if (GameUI* hud = GameUI::Instance()) hud->FlyCoin();
  // This has to come before ShowNext, which opens the travel window for the next entry; closing
  // afterwards would hide it.
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->CloseAllWindows();
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->CompleteMainStep(TutorialController::kTimeTravelStep);
  ShowNext();
}

// ---- counting up ---------------------------------------------------------------------------

int32_t TimeTravelController::CountUpValue(int32_t startVal, int32_t targetVal, double elapsed, double duration) {
  // The test on duration guards the division below, and in its negated form it turns away NaN as
  // well as 0.
  if (startVal >= targetVal || !(duration > 0.0) || elapsed >= duration) return targetVal;
  const double t = std::clamp(elapsed / duration, 0.0, 1.0);
  // From 0 to 1800, 0.25 s into 0.5 s gives t = 0.5 and the value 900. The difference is taken in
  // double, so far-apart bounds can't overflow.
  const double value = static_cast<double>(startVal) + (static_cast<double>(targetVal) - startVal) * t;
  return std::clamp(static_cast<int32_t>(std::floor(value)), startVal, targetVal);
}

engine::Routine TimeTravelController::CountUpToTarget(engine::Handle<engine::Label> text, int32_t startVal,
                                                      int32_t targetVal, float duration, std::string prefix,
                                                      std::string postfix, float delay) {
  if (delay > 0.0f) co_await engine::Seconds(delay);
  // Capturing by reference holds across the waits because parameters and locals live in the
  // coroutine's frame. The label is looked up at each write, so one that disappears midway is
  // skipped.
  const auto show = [&](int32_t value) {
    if (engine::Label* label = text.Get()) label->SetText(prefix + std::to_string(value) + postfix);
  };
  if (startVal >= targetVal) {
    show(startVal);
    co_return;
  }
  // The time is summed in double and the value taken from it, so even a span shorter than the
  // number of frames moves, and the last frame lands on the target exactly at `duration`.
  double elapsed = 0.0;
  show(startVal);
  while (elapsed < duration) {
    co_await engine::NextFrame();
    elapsed += GetWorld().GetClock().DeltaTime();
    show(CountUpValue(startVal, targetVal, elapsed, duration));
  }
}

}  // namespace game

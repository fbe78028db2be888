// spinner_controller.cpp - spins, motion, reward window, refill.
#include "game/features/spinner/spinner_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/utility_helper.h"
#include "game/features/spinner/spinner_reward_handler.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

// The length of one motion step. TickMotion cuts the frame time into steps of this size, so a spin
// runs the same at different frame rates.
constexpr float kTick = 1.0f / WheelMotion::kTicksPerSecond;
// Where a wedge's icon and amount sit, in the wheel's width from its centre. The amount runs
// along the radius, so a narrow wedge still holds "60 min".
constexpr float kIconRadius = 0.39f;
constexpr float kAmountRadius = 0.225f;

// Skips objects already in the wanted state, because RefreshCounter sets all of them again on
// every call.
void SetShown(engine::SceneObject* object, bool shown) {
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace

SpinnerController* SpinnerController::Instance() {
  static engine::SingleInstance<SpinnerController> instance;
  return instance.Get();
}

void SpinnerController::Load(engine::Fields& f) {
  _motion._speed = f.Float("_speed", _motion._speed);
  _motion._maxMultiplier = f.Float("_maxMultiplier", _motion._maxMultiplier);
  _timeForFreeSpins = f.Float("_timeForFreeSpins", _timeForFreeSpins);
  f.Ref("_spinnerTransform", _spinnerTransform);
  f.RefList("_sectors", _sectors);
  f.Ref("_spinButton", _spinButton);
  f.Ref("_adIcon", _adIcon);
  f.Ref("_spinsCountText", _spinsCountText);
  f.Ref("_freeSpinsTimeText", _freeSpinsTimeText);
  f.Ref("_freeSpinsTimeBox", _freeSpinsTimeBox);
  f.Ref("_indicatorIcon", _indicatorIcon);
  f.Ref("_hudTimeText", _hudTimeText);
  f.Ref("_rewardedIcon", _rewardedIcon);
  f.Ref("_rewardedCountText", _rewardedCountText);
  f.Ref("_takeRewardButton", _takeRewardButton);
}

void SpinnerController::OnCreate() {
  // Without an authored list the sectors are taken from the wheel's direct children. Their order
  // matters either way: it decides which arc of the wheel each sector gets.
  if (_sectors.empty())
    if (engine::SceneObject* wheel = _spinnerTransform.Get())
      for (engine::SceneObject* child : wheel->Children())
        if (auto* handler = child->GetComponent<SpinnerRewardHandler>())
          _sectors.push_back(handler->HandleAs<SpinnerRewardHandler>());
  if (_sectors.empty()) engine::Log::Error("Spinner: the wheel has no sectors");

  if (engine::Button* spin = _spinButton.Get()) spin->onClick.Subscribe(Lifetime(), [this] { GetFreeSpin(); });
  if (engine::Button* take = _takeRewardButton.Get()) take->onClick.Subscribe(Lifetime(), [this] { TakeReward(); });
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    // The shown values are forgotten so that the texts are written again in the new language even
    // though the numbers are the same. The countdown follows with the next UpdateRefill.
    _shownTotal = -1;
    _shownRemaining = -1;
    LayoutSectors();
    RefreshCounter();
  });
}

void SpinnerController::OnStart() {
  _motion._multiplier = 0.0f;
  _motion._round1 = true;
  _motion.isStoped = true;
  // Comes before RefreshCounter, which draws the counts and also saves them.
  LoadCounters();
  LayoutSectors();
  ApplyWheelTurn();
  RefreshCounter();
}

// The location's index is appended to the key, so each location has its own spins and its own
// refill wait.
std::string SpinnerController::Key(std::string_view base) const { return fmt::format("{}{}", base, _location); }

TimeManager::TimePoint SpinnerController::Now() { return TimeManager::Of(GetWorld()).GetCurrentDateTime(); }

// ---- counters and saving -------------------------------------------------------------------

void SpinnerController::LoadCounters() {
  // Runs once. SetNewSpins may have loaded the counters before OnStart, and a second load would
  // replace the counts in memory with the saved ones.
  if (_loaded) return;
  _loaded = true;
  // The location must be known before the three keys are built from it; they are kept afterwards,
  // so they aren't formatted again each frame.
  if (const GameController* game = GameController::Instance()) _location = game->currentLevelIndex;
  _spinsKey = Key(SpinsCountKey);
  _freeSpinsKey = Key(FreeSpinsCountKey);
  _refillKey = Key(RefillStartKey);
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  _spinsCount = store.GetInt(_spinsKey, kRefillSpins);
  _freeSpinsCount = store.GetInt(_freeSpinsKey, 0);
  if (_spinsCount < 0 || _freeSpinsCount < 0) {
    engine::Log::Error(fmt::format("Spinner: saved spins {} and free spins {} can't be below zero; read as 0",
                                   _spinsCount, _freeSpinsCount));
    _spinsCount = std::max(_spinsCount, 0);
    _freeSpinsCount = std::max(_freeSpinsCount, 0);
  }
  // These hold what the store really contains, not the corrected counts. A saved -3 is read as 0
  // above, differs from _savedSpins and so is put right by the next SaveCounters. An absent key is
  // noted as -1, which makes the first save write the starting count.
  _savedSpins = store.HasKey(_spinsKey) ? store.GetInt(_spinsKey) : -1;
  _savedFree = store.HasKey(_freeSpinsKey) ? store.GetInt(_freeSpinsKey) : -1;
  // Remembered so that UpdateRefill, which runs every frame, needn't ask the store whether there
  // is a time to clear.
  _refillKeyHoldsTime = !store.GetString(_refillKey).empty();
  // An unreadable text reads as absent (logged there): the wait starts again from now.
  _ls = TimeManager::ReadSavedTime(store, _refillKey);
}

void SpinnerController::SaveCounters() {
  // Before loading, the counts are not the player's; saving them would overwrite the real ones.
  // KeepUnfinishedSpin can get here that early.
  if (!_loaded) return;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (_spinsCount != _savedSpins) {
    store.SetInt(_spinsKey, _spinsCount);
    _savedSpins = _spinsCount;
  }
  if (_freeSpinsCount != _savedFree) {
    store.SetInt(_freeSpinsKey, _freeSpinsCount);
    _savedFree = _freeSpinsCount;
  }
}

void SpinnerController::SetNewSpins(int32_t count) {
  if (count <= 0) {
    engine::Log::Error(fmt::format("Spinner: {} free spins can't be added", count));
    return;
  }
  LoadCounters();  // a reward may come before the wheel's own start
  // Added in 64 bits and stopped at the int32 maximum, so a huge reward can't turn the count
  // negative.
  const int64_t total = static_cast<int64_t>(_freeSpinsCount) + count;
  _freeSpinsCount = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
  RefreshCounter();
}

// ---- spinning ------------------------------------------------------------------------------

bool SpinnerController::CanSpinNow() {
  // The four flags cover one spin from end to end: the video, the turning wheel, the moment
  // between its stop and EndSequence, and the reward not yet paid.
  if (!_motion.isStoped || _end || _rewardPending || _adPending) return false;
  if (InTutorialStep()) return true;  // the tutorial's spin is free: no video needed
  if (_freeSpinsCount > 0) return true;
  if (_spinsCount <= 0) return false;
  const GameController* game = GameController::Instance();
  // A no-ad ticket stands in for the video, so the spin is offered even when no ad is loaded.
  if (game && game->CanUseNoAdTickets(1)) return true;
  const AdsOperations* ads = FindFeature<AdsOperations>(GetWorld());
  return ads && ads->Loaded(AdsOperations::AdType::RewardedVideo);
}

bool SpinnerController::InTutorialStep() const {
  const TutorialController* tutorial = TutorialController::Instance();
  return tutorial && tutorial->InMainStep(TutorialController::kSpinnerStep);
}

// Tries the sources in a fixed order: the tutorial's spin, a free spin, then one of the refilled
// spins, which goes through WatchRewardedVideo. With 2 free and 3 refilled spins the first two
// presses need no video.
void SpinnerController::GetFreeSpin() {
  // The button's state is refreshed once a frame, so a second press within the same frame has to
  // be stopped here.
  if (!_motion.isStoped || _end || _rewardPending || _adPending) return;
  // A true answer also means that the tutorial exists, which is why its instance is used below
  // without a check.
  if (InTutorialStep()) {
    // The tutorial's spin uses none of the player's spins.
    TutorialController::Instance()->CompleteMainStep(TutorialController::kSpinnerStep);
    StartSpin();
    return;
  }
  if (_spinsCount + _freeSpinsCount <= 0) return;
  if (_freeSpinsCount > 0) {
    // Taken at the start, and RefreshCounter saves it at once. If the spin is cut off,
    // KeepUnfinishedSpin gives it back.
    --_freeSpinsCount;
    StartSpin();
    RefreshCounter();
    return;
  }
  RewardedVideo video;
  video.placement = "ad_spine1";
  // The video may end after this scene is gone: then none of this runs.
  video.showing = &_adPending;
  // The ad spin is paid for only now: a video closed early leaves it in place.
  video.due = [this] {
    // The same conditions as at the press are checked once more, because the counts and the wheel
    // may have changed while the video played.
    if (_spinsCount > 0 && _motion.isStoped && !_end && !_rewardPending) return true;
    engine::Log::Error("Spinner: a spin video ended with no spin to start");
    RefreshCounter();
    return false;
  };
  video.onReward = [this] { OnAdSuccesed(); };
  video.onClosed = [this] { RefreshCounter(); };
  if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo) engine::Log::Info("Rewarded Ad: not loaded");
}

void SpinnerController::OnAdSuccesed() {
  // `due` has made sure that there is a spin to take, so the count stays at zero or above.
  --_spinsCount;
  StartSpin();
  RefreshCounter();
}

void SpinnerController::StartSpin() {
  // This draw is the random part of a spin. No sector is chosen in advance; EndSequence reads the
  // winner from the angle at which the wheel rests.
  _motion.Start(_random.Range(kReducerMin, kReducerMax));
  _tickTime = 0.0;
  EventCounters::Of(GetWorld()).Add("spins");
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
}

void SpinnerController::Reset() {
  _motion.angle = 0.0f;
  ApplyWheelTurn();
}

void SpinnerController::TickMotion() {
  // An idle wheel collects no time, so the next spin doesn't begin with a jump.
  if (_motion.isStoped && !_motion._start) {
    _tickTime = 0.0;
    return;
  }
  // Time that doesn't fill a whole step is carried over: a frame worth 2.5 steps runs two and
  // leaves half a step for the next frame.
  _tickTime += GetWorld().GetClock().DeltaTime();
  int ticks = 0;
  while (_tickTime >= kTick && ticks < kMaxTicksPerFrame) {
    _tickTime -= kTick;
    ++ticks;
    // _end lets a stop start just one EndSequence. It is set before the routine starts, so no new
    // spin can slip in between.
    if (_motion.Tick() && !_end) {
      _end = true;
      _endRoutine = StartRoutine(EndSequence());
      break;
    }
  }
  // After a long hitch the time that is left is dropped. Kept, it would make the following frames
  // run at the step limit too, and the wheel would race to catch up.
  if (ticks == kMaxTicksPerFrame) _tickTime = 0.0;
  if (ticks > 0) ApplyWheelTurn();
}

void SpinnerController::ApplyWheelTurn() {
  if (engine::SceneObject* wheel = _spinnerTransform.Get())
    wheel->SetLocalRotation(glm::angleAxis(glm::radians(_motion.angle), glm::vec3(0.0f, 0.0f, 1.0f)));
}

SpinnerRewardHandler* SpinnerController::SectorUnderPointerNow() {
  std::vector<float> sizes;
  sizes.reserve(_sectors.size());
  // A sector that is gone gets size 0 and isn't left out, so that the index found still fits
  // _sectors.
  for (const auto& sector : _sectors) sizes.push_back(sector ? sector->_size : 0.0f);
  const int index = SectorUnderPointer(_motion.angle, sizes);
  return index < 0 ? nullptr : _sectors[static_cast<size_t>(index)].Get();
}

// Finds the winner, waits, shows the reward, waits again and pays. The player needn't press
// anything: TakeReward only shortens the wait.
engine::Routine SpinnerController::EndSequence() {
  _end = false;
  // The sector comes from where the wheel rests, so there is always one, also on the first spin.
  SpinnerRewardHandler* won = SectorUnderPointerNow();
  if (won) {
    // Kept as a handle because the sector may be gone after the waits below. From here on
    // _rewardPending blocks new spins in place of _end.
    _currentSpinnerRewardHandler = won->HandleAs<SpinnerRewardHandler>();
    _rewardPending = true;
  } else {
    engine::Log::Error("Spinner: the wheel rests on no sector");
  }
  co_await engine::Seconds(kRewardDelay);
  // Checked again after the wait. If no sector was won, the handle may still point to the one from
  // an earlier spin; _rewardPending being false keeps that from being shown or paid.
  if (SpinnerRewardHandler* sector = _currentSpinnerRewardHandler.Get(); sector && _rewardPending) {
    ShowReward(*sector);
    co_await engine::Seconds(kRewardShow);
  }
  PayReward();
}

// Only displays; nothing is paid until PayReward.
void SpinnerController::ShowReward(const SpinnerRewardHandler& sector) {
  if (UIPanelsController* panels = UIPanelsController::Instance()) {
    panels->ChangeWindow(kRewardWindow);
    panels->PlayAudioClip("reward", 1.0f);
  }
  if (engine::Image* icon = _rewardedIcon.Get()) icon->SetSprite(sector.icon);
  // Time travel uses the sector's own text for the amount, the other types the bare number: 20
  // gives "+20".
  if (engine::Label* count = _rewardedCountText.Get())
    count->SetText(sector._typeID == SpinnerRewardHandler::TimeTravel ? "+" + sector.AmountText()
                                                                     : fmt::format("+{}", sector._rewardCount));
}

void SpinnerController::TakeReward() {
  if (!_rewardPending) return;
  // A routine left running would wake up later and, if the next spin's reward were pending by
  // then, pay it too early.
  StopRoutine(_endRoutine);
  _end = false;
  PayReward();
}

void SpinnerController::PayReward() {
  if (!_rewardPending) return;
  // Cleared first, because both the button and EndSequence lead here: whichever comes second finds
  // nothing pending and the reward is paid once.
  _rewardPending = false;
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->CloseAllWindows();
  SpinnerRewardHandler* sector = _currentSpinnerRewardHandler.Get();
  // The sound, the count and the haptics follow only when the sector reports that it paid.
  if (sector && sector->GetReward(*this)) {
    EventCounters::Of(GetWorld()).Add("spinRewards");
    if (UIPanelsController* panels = UIPanelsController::Instance()) panels->PlayAudioClip("coin", 1.0f);
    if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Success");
  }
  RefreshCounter();
}

// ---- the wheel's picture -------------------------------------------------------------------

void SpinnerController::LayoutSectors() {
  std::vector<float> sizes;
  // As in SectorUnderPointerNow, a missing sector counts as size 0. Both must see the same sizes,
  // or the wheel would show one sector and pay another.
  for (const auto& sector : _sectors) sizes.push_back(sector ? sector->_size : 0.0f);
  for (size_t k = 0; k < _sectors.size(); ++k) {
    SpinnerRewardHandler* sector = _sectors[k].Get();
    if (!sector) continue;
    const SectorArc arc = SectorArcOf(sizes, static_cast<int>(k));
    engine::SceneObject& object = sector->Object();
    // The wedge is turned to the start of its arc and then filled clockwise from there. A sweep of
    // 45 degrees gives a fill of 0.125.
    object.SetLocalRotation(glm::angleAxis(glm::radians(arc.start), glm::vec3(0.0f, 0.0f, 1.0f)));
    if (auto* wedge = object.GetComponent<engine::Image>()) {
      wedge->SetFillMethod(engine::FillMethod::Radial);
      wedge->SetFillOrigin(engine::FillOrigin::Top);
      wedge->SetClockwise(true);
      wedge->SetFillAmount(arc.sweep / 360.0f);
    }
    // Icon and amount on the wedge's middle line: the icon upright as seen from the rim, the
    // amount read from the hub outwards.
    const float middle = glm::radians(arc.sweep * 0.5f);
    // Without a UiTransform the width stays 0, and the icon and the amount both land in the
    // wheel's centre.
    float width = 0.0f;
    if (const engine::UiTransform* rect = engine::UiTransform::Find(object)) width = rect->SizeDelta().x;
    auto place = [&](engine::SceneObject* child, float radius, float turn) {
      if (!child) return;
      const float r = radius * width;
      // Positions are relative to the wedge, which is already turned, so only half the sweep
      // counts. With a width of 400 and a sweep of 60 degrees the icon's radius is 156 and its
      // place is about (78, -135).
      child->SetLocalPosition({r * std::sin(middle), -r * std::cos(middle), 0.0f});
      child->SetLocalRotation(glm::angleAxis(turn, glm::vec3(0.0f, 0.0f, 1.0f)));
    };
    engine::SceneObject* icon = object.Find("Icon");
    place(icon, kIconRadius, middle);
    if (icon)
      if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(sector->icon);
    engine::SceneObject* amount = object.Find("Amount");
    // A quarter turn less than the icon lays the text along the radius: a middle of 30 degrees
    // gives -60.
    place(amount, kAmountRadius, middle - glm::radians(90.0f));
    if (amount)
      if (auto* label = amount->GetComponent<engine::Label>()) label->SetText(sector->AmountText());
  }
}

// ---- refill --------------------------------------------------------------------------------

void SpinnerController::UpdateRefill() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const std::string& key = _refillKey;
  // The wait exists only while the refilled spins are used up; free spins neither stop nor delay
  // it. An old start is cleared once, guarded by the flag, and not on every frame.
  if (_spinsCount > 0) {
    if (_refillKeyHoldsTime) {
      store.SetString(key, "");
      _refillKeyHoldsTime = false;
    }
    _ls.reset();
    return;
  }
  const TimeManager::TimePoint now = Now();
  // A start in the future, as after the clock was put back, could hold the refill up far beyond
  // its normal time, so it is thrown away and replaced below.
  if (_ls && *_ls > now) {
    engine::Log::Info(fmt::format("Spinner: the refill wait began at {}, after now ({}); it starts again now",
                                  TimeManager::FormatUtc(*_ls), TimeManager::FormatUtc(now)));
    _ls.reset();
  }
  // Stored as soon as the wait begins, so it goes on while the game is closed.
  if (!_ls) {
    _ls = now;
    TimeManager::WriteSavedTime(store, key, now);
    _refillKeyHoldsTime = true;
  }
  const int64_t remaining = RefillRemainingSeconds();
  if (remaining <= 0) {
    // However long the wait has been, one refill: five spins to none.
    _spinsCount = kRefillSpins;
    _ls.reset();
    store.SetString(key, "");
    _refillKeyHoldsTime = false;
    // Shows the new count, hides the countdown and saves the refilled spins.
    RefreshCounter();
    return;
  }
  RefreshCountdown(remaining);
}

// Zero or less means that nothing is left to wait for. With _timeForFreeSpins at 3600 and 45
// minutes gone it returns 900. A negative elapsed time counts as 0, so the result never exceeds
// the full wait.
int64_t SpinnerController::RefillRemainingSeconds() {
  if (_spinsCount > 0 || !_ls) return 0;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - *_ls).count();
  return static_cast<int64_t>(_timeForFreeSpins) - std::max<int64_t>(elapsed, 0);
}

void SpinnerController::RefreshCountdown(int64_t remaining) {
  // Called every frame of the wait, but the two labels change only once a second. RefreshCounter
  // sets the remembered value to -1 when no wait runs, so the next wait draws its first text.
  if (remaining == _shownRemaining) return;
  _shownRemaining = remaining;
  const int64_t clamped = std::max<int64_t>(remaining, 0);
  // 3725 seconds give "01:02:05".
  const std::string text = fmt::format("{:02}:{:02}:{:02}", clamped / 3600, clamped / 60 % 60, clamped % 60);
  if (engine::Label* label = _freeSpinsTimeText.Get()) label->SetText(text);
  if (engine::Label* label = _hudTimeText.Get()) label->SetText(text);
}

// ---- what the screen shows -----------------------------------------------------------------

void SpinnerController::RefreshCounter() {
  const int32_t total = _spinsCount + _freeSpinsCount;
  if (total != _shownTotal) {
    _shownTotal = total;
    if (engine::Label* label = _spinsCountText.Get())
      label->SetText(LocalizationManager::Of(GetWorld()).Localize("Spin.FreeSpin", total) + "/" +
                     std::to_string(kRefillSpins));
  }
  SetShown(_indicatorIcon.Get(), total > 0);
  SetShown(_adIcon.Get(), _freeSpinsCount <= 0);
  // Depends on the refilled spins alone: with 0 of them and 2 free spins the countdown shows and
  // the wheel can still be spun.
  const bool waiting = _spinsCount <= 0;
  SetShown(_freeSpinsTimeBox.Get(), waiting);
  if (engine::Label* label = _hudTimeText.Get()) SetShown(&label->Object(), waiting);
  if (!waiting) _shownRemaining = -1;
  // Code that changes a count ends by calling RefreshCounter, so saving here keeps the store in
  // step with the screen. Unchanged counts aren't written.
  SaveCounters();
}

void SpinnerController::RefreshSpinButton() {
  // Kept right also while the window is closed, so it opens without a stale frame.
  engine::Button* button = _spinButton.Get();
  if (!button) return;
  // Asked every frame because the answer also depends on the loaded video, the tickets and the
  // tutorial, whose changes aren't announced here.
  const bool can = CanSpinNow();
  if (button->Interactable() != can) button->SetInteractable(can);
}

void SpinnerController::OnFrame() {
  // The order lets one frame finish its work: a wheel that stops or a refill that comes due is
  // already seen when the button's state is set last.
  TickMotion();
  UpdateRefill();
  RefreshSpinButton();
}

// ---- leaving -------------------------------------------------------------------------------

void SpinnerController::OnFocus(bool focused) {
  // With refilled spins left there is no wait and so nothing to remind of.
  if (!focused && _spinsCount <= 0) ScheduleReminder();
}

void SpinnerController::OnQuit() { KeepUnfinishedSpin(); }

void SpinnerController::OnDestroy() { KeepUnfinishedSpin(); }

void SpinnerController::KeepUnfinishedSpin() {
  // A video still playing isn't counted: its spin has not been taken yet, so there is nothing to
  // give back.
  if (!_motion._start && !_end && !_rewardPending) return;
  // Only the two authored values are carried over. With the motion and both flags reset, OnDestroy
  // coming after OnQuit finds no spin under way and doesn't give back a second one.
  _motion = WheelMotion{_motion._speed, _motion._maxMultiplier};
  _end = false;
  _rewardPending = false;
  // The spin comes back as a free one whatever started it, the tutorial and a video included, so
  // no second video is needed.
  if (_freeSpinsCount < std::numeric_limits<int32_t>::max()) ++_freeSpinsCount;
  SaveCounters();
  engine::Log::Info("Spinner: the spin ended before its reward; it is kept as a free spin");
}

void SpinnerController::ScheduleReminder() {
  NotificationScheduler* reminders = FindFeature<NotificationScheduler>(GetWorld());
  if (!reminders) return;
  // The reminder is due when the refill is: with 900 seconds left it is set 900 seconds ahead.
  // Without a running wait none is made.
  const int64_t remaining = RefillRemainingSeconds();
  if (remaining <= 0) return;
  const auto& keys = GameTexts::NotificationSpins;
  const std::string_view key = keys[static_cast<size_t>(_random.Range(0, static_cast<int>(std::size(keys))))];
  reminders->AddNotification(LocalizationManager::Of(GetWorld()).Localize(key), static_cast<int32_t>(remaining),
                             TimeDelayType::Seconds);
}

}  // namespace game

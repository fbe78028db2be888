// spinner_controller.h - the wheel of fortune: its spins, the motion, the reward window and
// the refill of spins over time.
//
//   SpinnerController* spinner = SpinnerController::Instance();
//   spinner->GetFreeSpin();          // the spin button: free spin first, else a video
//   spinner->SetNewSpins(3);         // a reward of 3 free spins (also SpinWallet::AddFreeSpins)
//
// Two kinds of spins: ad spins (_spinsCount, 5 a refill; each costs a rewarded video or a no-ad
// ticket) and free spins (_freeSpinsCount, from rewards; cost nothing and go first). An ad
// spin is spent only when its video was watched to the end: a closed or failed video leaves
// the spin where it was. When the ad spins are used up, the wait for the next five starts:
// they arrive _timeForFreeSpins seconds later on the game's one clock (TimeManager), also
// while the game is closed.
//
// A spin: the wheel speeds up, then slows down at a rate drawn between 0.1 and 0.7 (see
// spinner_wheel.h); when it rests, the sector under the pointer is taken from the wheel's
// angle, so exactly one sector always wins. Half a second later window 12 shows the sector's
// icon and "+count"; 1.5 s after that (or at once with its button) the windows close and the
// sector pays. Counters: "spins" when a spin starts, "spinRewards" when a sector pays. A spin
// cut short by quitting or leaving the location before its sector paid is given back as a
// free spin.
//
// Saved keys (L = the decimal location index, always appended), each written only when its
// value changes:
//   "spins_count" + L          integer, default 5: the ad spins
//   "free_spins_count" + L     integer, default 0: the free spins
//   "lastSession_spiner" + L   the start of the refill wait ("2026-12-25T02:10:00Z", UTC);
//                              the empty string while ad spins remain. A text that can't be
//                              read starts the wait again (logged); a start later than now
//                              (the clock was put back) is pulled back to now, so a refill
//                              never waits longer than one full wait. A refill only ever adds
//                              five to none, so ten years away still gives one refill.
//
// Authored fields: "_speed" (1), "_maxMultiplier" (15), "_timeForFreeSpins" (18000 s),
// "_spinnerTransform" (the turning wheel), "_sectors" (SpinnerRewardHandler objects, in
// clockwise order from the top; the wheel's children when not given), "_spinButton",
// "_adIcon" (shown when the next spin needs a video), "_spinsCountText",
// "_freeSpinsTimeText" (the window's refill countdown, with "_freeSpinsTimeBox" shown while it
// runs), "_indicatorIcon" (the HUD button's badge: spins are available), "_hudTimeText" (the
// HUD button's countdown), "_rewardedIcon", "_rewardedCountText", "_takeRewardButton" (the
// reward window's button that pays at once).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/random/random.h"
#include "engine/time/routine.h"
#include "game/core/feature_operations.h"
#include "game/features/clock/time_manager.h"
#include "game/features/spinner/spinner_wheel.h"

namespace engine {
class Button;
class Image;
class Label;
class SceneObject;
}  // namespace engine

namespace game {

class SpinnerRewardHandler;

class SpinnerController final : public engine::Component, public SpinWallet {
 public:
  static constexpr int32_t kRefillSpins = 5;   // ad spins a refill brings, and the "/5"
  static constexpr int kSpinWindow = 6;
  static constexpr int kRewardWindow = 12;
  static constexpr float kRewardDelay = 0.5f;  // rest to reward window
  static constexpr float kRewardShow = 1.5f;   // reward window to payment
  static constexpr float kReducerMin = 0.1f, kReducerMax = 0.7f;
  static constexpr int kMaxTicksPerFrame = 30;  // a long frame catches up at most half a second

  static constexpr std::string_view SpinsCountKey = "spins_count";
  static constexpr std::string_view FreeSpinsCountKey = "free_spins_count";
  static constexpr std::string_view RefillStartKey = "lastSession_spiner";

  // ---- tuning ----
  float _timeForFreeSpins = 18000.0f;

  // ---- counters ----
  int32_t _spinsCount = kRefillSpins;
  int32_t _freeSpinsCount = 0;
  std::optional<TimeManager::TimePoint> _ls;  // start of the refill wait

  static SpinnerController* Instance();

  // The spin button. Nothing happens while the wheel moves, a reward is on its way, a video
  // is on screen, or no spin is left.
  void GetFreeSpin();
  // Adds `count` free spins (saved at the end of the frame); 0 or less is ignored (logged).
  void SetNewSpins(int32_t count);
  void AddFreeSpins(int32_t count) override { SetNewSpins(count); }
  // The reward window's button: pays the won sector now instead of after the wait.
  void TakeReward();
  // The wheel back to its starting turn.
  void Reset();
  // The spin video was watched (or a no-ad ticket spent): the ad spin starts.
  void OnAdSuccesed();

  // ---- state, for the HUD, the bot's screen and tests ----
  const WheelMotion& Motion() const { return _motion; }
  bool IsSpinning() const { return !_motion.isStoped; }
  bool RewardPending() const { return _rewardPending; }
  bool AdPending() const { return _adPending; }
  // The sector the wheel rests on (null before the first spin ends).
  SpinnerRewardHandler* CurrentReward() const { return _currentSpinnerRewardHandler.Get(); }
  // The sector under the pointer at the wheel's turn now.
  SpinnerRewardHandler* SectorUnderPointerNow();
  const std::vector<engine::Handle<SpinnerRewardHandler>>& Sectors() const { return _sectors; }
  // Whole seconds until the refill (0 while ad spins remain).
  int64_t RefillRemainingSeconds();
  // The spin button's rule: the wheel rests and a spin can be used now.
  bool CanSpinNow();
  // For tests and tools: the next spins' slow-down is drawn from this generator's stream.
  void SeedSlowDown(uint64_t seed) { _random.Seed(seed); }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;
  void OnDestroy() override;

 private:
  // A spin paid for whose reward was not paid yet (the game quits, the location unloads)
  // comes back as a free spin, saved.
  void KeepUnfinishedSpin();
  // The tutorial stands at its wheel step.
  bool InTutorialStep() const;
  void LoadCounters();
  void SaveCounters();
  void StartSpin();
  void TickMotion();
  void ApplyWheelTurn();
  void LayoutSectors();
  engine::Routine EndSequence();
  void ShowReward(const SpinnerRewardHandler& sector);
  void PayReward();
  void UpdateRefill();
  void RefreshCounter();
  void RefreshCountdown(int64_t remainingSeconds);
  void RefreshSpinButton();
  void ScheduleReminder();
  std::string Key(std::string_view base) const;
  TimeManager::TimePoint Now();

  WheelMotion _motion;
  engine::Random _random{engine::Random::Default()()};
  double _tickTime = 0.0;  // game seconds not yet turned into ticks

  engine::Handle<engine::SceneObject> _spinnerTransform;
  std::vector<engine::Handle<SpinnerRewardHandler>> _sectors;
  engine::Handle<engine::Button> _spinButton;
  engine::Handle<engine::SceneObject> _adIcon;
  engine::Handle<engine::Label> _spinsCountText;
  engine::Handle<engine::Label> _freeSpinsTimeText;
  engine::Handle<engine::SceneObject> _freeSpinsTimeBox;
  engine::Handle<engine::SceneObject> _indicatorIcon;
  engine::Handle<engine::Label> _hudTimeText;
  engine::Handle<engine::Image> _rewardedIcon;
  engine::Handle<engine::Label> _rewardedCountText;
  engine::Handle<engine::Button> _takeRewardButton;
  engine::Handle<SpinnerRewardHandler> _currentSpinnerRewardHandler;

  bool _end = false;            // the end sequence is running
  bool _rewardPending = false;  // a sector has been won and not paid yet
  bool _adPending = false;      // the spin video is on screen
  engine::RoutineHandle _endRoutine;

  bool _loaded = false;                 // the counters have been read from the store
  int32_t _location = 1;                // L of the saved keys
  std::string _spinsKey, _freeSpinsKey, _refillKey;  // made once: an idle frame formats nothing
  int32_t _savedSpins = -1, _savedFree = -1;  // what the store holds (-1: not known yet)
  bool _refillKeyHoldsTime = false;     // the refill key holds a non-empty text
  int64_t _shownRemaining = -1;         // the countdown's last shown second
  int32_t _shownTotal = -1;             // the counter text's last shown total
};

}  // namespace game

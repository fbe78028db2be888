// game_boost_handler.h - the location's three permanent boosters and the double-money boost.
//
//   GameBoostHandler* boosts = GameBoostHandler::Instance();
//   boosts->UpdateBooseter(2);               // the tap row's buy button: one more tap level
//   boosts->GetBooseterInfo(2);              // coins a tap pays now
//   boosts->DoubleMoney();                   // the HUD's add-minutes button: a video, then x2
//
// Boosters (bought with coins on the HUD's boost tab, rows "Row5_0".."Row5_2"):
//   0 offline share   (L+1) x 10 % of the income is paid for time away; price (10L+10) x 375000
//   1 offline hours   up to L+1 hours away are paid;                     price (10L+10) x 500000
//   2 coins a tap     productionOnTap[L];     price productionOnTap[L] x 500 x (5L+5)
// Offline boosters stop at level 9; the tap booster at the last entry of productionOnTap.
//
// Double money: a video (or a no-ad ticket) starts 5 minutes of doubled income; one more
// video while it runs stretches it to 20 minutes from its first start; after that the button
// hides until the boost is over. It counts on the game's one clock (TimeManager), so it also
// runs out while the game is closed. A start saved in the future (the device clock was moved
// back) is brought to now, so the boost never lasts longer than its length from now.
//
// Saved keys (+ LocationSuffix of the location), each written only when its value changes:
//   "offline_time_level", "offline_production_level", "production_on_tap_level"  (ints)
//   "lastSession_doublemoney"            the boost's start, TimeManager's invariant UTC text;
//                                        "" while no boost runs
//   "lastSession_doublemoney_bool"       1 while a boost runs
//   "lastSession_doublemoney_timecount"  float: 300, or 1200 once extended
// A saved level outside its booster's range is clamped with a log line; a running boost whose
// start can't be read is ended (logged), never guessed.
//
// Authored fields: "productionOnTap" (at least one entry; the load fails otherwise),
// "_upgradeItemHandlers" (the three rows), "_rowIcons" (their sprites), "_addMinutesButton" (the DoubleMoneyButton),
// "_addMinutesAnimator" (optional, states "Show" and "Hide"), "_timerObject" (the countdown
// display), "_timeCountText" (the add-minutes label), "_timerCountText" (the countdown label).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/feature_operations.h"

namespace engine {
class Animator;
class Button;
class Label;
class PreferenceStore;
}  // namespace engine

namespace game {

class GameController;
class UpgradeItemHandler;

class GameBoostHandler : public engine::Component, public BoosterLevels {
 public:
  static constexpr float kBoostSeconds = 300.0f;      // a fresh boost
  static constexpr float kExtensionSeconds = 900.0f;  // the one extension
  static constexpr int32_t kOfflineLevels = 10;       // offline boosters: levels 0..9
  static constexpr std::string_view OfflineTimeLevelKey = "offline_time_level";
  static constexpr std::string_view OfflineProductionLevelKey = "offline_production_level";
  static constexpr std::string_view ProductionOnTapLevelKey = "production_on_tap_level";
  static constexpr std::string_view DoubleMoneyStartKey = "lastSession_doublemoney";
  static constexpr std::string_view DoubleMoneyRunningKey = "lastSession_doublemoney_bool";
  static constexpr std::string_view DoubleMoneyTimeCountKey = "lastSession_doublemoney_timecount";

  GameBoostHandler();

  // The scene's handler; null when the location has none.
  static GameBoostHandler* Instance();

  // ---- levels (other features read these) ----
  int32_t maxOfflineProductionLevel = 0;
  int32_t maxOfflineTimeLevel = 0;
  int32_t maxProductionOnTapLevel = 0;
  std::vector<int32_t> productionOnTap;  // coins a tap, by tap level

  // ---- boosters ----
  // Buys the next level of booster id (0..2) when it can be had and paid; other ids: nothing.
  void UpdateBooseter(int32_t id);
  void UpdateBooseterUI(int32_t id);
  // The price factor of a booster (375000, 500000, 500; 0 for other ids).
  static double GetBooseterPrice(int32_t id);
  // The price of booster id's next level; 0 for other ids.
  double GetBooseterPriceReal(int32_t id) const;
  // What the row asks and a purchase charges: the real price, except in the tutorial's
  // tap-booster step, where a price the player can't pay is frozen at the coins held then.
  double GetBooseterPriceShown(int32_t id);
  // Booster id has a level left to buy.
  bool CanRaiseBooseter(int32_t id) const;
  int32_t BooseterLevel(int32_t id) const;

  // ---- BoosterLevels ----
  int32_t GetBooseterInfo(int32_t id) const override;
  int32_t OfflineTimeLevel() const override { return maxOfflineTimeLevel; }
  int32_t OfflineProductionLevel() const override { return maxOfflineProductionLevel; }

  // ---- double money ----
  // Starts or extends the boost through a video or a no-ad ticket; nothing once extended.
  void DoubleMoney();
  void ResetDoubleMoney();
  void OnAdSuccesedDoubleMoney();
  bool IsBoostRunning() const { return _moneyBoostTimerStart; }
  // The boost's length from its start: 300, or 1200 once extended.
  float TimeCount() const { return _timeCount; }
  // Seconds left as of the last frame (0 while none runs).
  float RemainingSeconds() const { return _moneyBoostTimerStart ? _moneyBoostTime : 0.0f; }
  // The add-minutes offer can be taken now (no boost, or one not yet extended).
  bool CanAddMinutes() const { return !_moneyBoostTimerStart || _timeCount <= kBoostSeconds; }

  // The saved-key name for this location.
  std::string Key(std::string_view base) const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  using TimePoint = std::chrono::system_clock::time_point;

  engine::PreferenceStore& Store();
  TimePoint Now();
  // A double-money video now would add minutes to a running boost (else it starts one).
  bool ExtendsBoost() const;
  void LoadState();
  // The levels as saved, clamped to what content allows (logged when they weren't).
  int32_t LoadLevel(std::string_view base, int32_t highest);
  void LocalizeTexts();
  void StepDoubleMoney();
  void ShowTimer(bool show);
  void ShowAddMinutes(bool show);
  void SetAddMinutesText(size_t index);
  // The countdown label, rebuilt only when the whole second shown changes.
  void ShowRemaining(int32_t seconds);
  void SaveBoost();
  void SaveStart(TimePoint start);
  void TakeKeys();
  void TellHudTapReward();
  UpgradeItemHandler* Row(int32_t id) const;
  double _priceProtected = 0.0;  // the tutorial's frozen tap-booster price; 0: unset

  // ---- authored ----
  std::vector<engine::Handle<UpgradeItemHandler>> _upgradeItemHandlers;  // by booster id
  engine::Handle<engine::Button> _addMinutesButton;
  engine::Handle<engine::Animator> _addMinutesAnimator;
  engine::Handle<engine::SceneObject> _timerObject;
  engine::Handle<engine::Label> _timeCountText;
  engine::Handle<engine::Label> _timerCountText;
  std::array<std::string, 3> _rowIcons{"coin", "clock", "star"};  // sprite of each row's icon

  // ---- the boost ----
  bool _moneyBoostTimerStart = false;
  float _timeCount = kBoostSeconds;
  TimePoint _ls{};               // the boost's start
  float _moneyBoostTime = 0.0f;  // seconds left, as of the last frame
  std::array<std::string, 2> _addMinutesTexts{"add 5 mins", "add 15 mins"};
  size_t _addMinutesShown = 2;   // which of _addMinutesTexts the label shows (2: not set yet)
  int32_t _shownSeconds = -1;    // the countdown label's whole seconds
  std::string _timerText;        // the countdown label's text, kept to avoid allocating
  bool _startSaved = false;      // the start key holds a time (not "")
  bool _resetHeld = false;       // the reset state is in place: nothing to do while no boost runs
  int32_t _locationIndex = 1;
  std::string _startKey, _runningKey, _countKey;  // this location's double-money keys
  bool _loaded = false;

  // What each row was last filled with; a refresh with the same values builds no texts.
  struct RowShown {
    int32_t state = -1;
    int32_t level = -1;
    double price = -1.0;
  };
  std::array<RowShown, 3> _rowsShown{};
};

}  // namespace game

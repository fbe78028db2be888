// time_travel_controller.h - time travel: the coins the island would make in a span, at once.
//
//   TimeTravelController* travel = TimeTravelController::Instance();
//   travel->TimeBoost(2);             // menu row 2's button (diamonds, or a video for price <= 0)
//   travel->TimeBoostSimple(1800);    // a reward: half an hour of production for free
//   travel->TakeReward();             // the result window's button
//
// The payout of S seconds is the best income rate x S x the controller's globalCostMultiliper,
// fixed when the travel is granted. Granting plays window 5 (the clock turns, the seconds
// count up) for a second, then window 8 shows the span and the coins until they are taken.
// Travels granted while one shows wait their turn: each is shown and paid in order, none
// replaces another. If the result window is closed some other way, its coins are paid then.
//
// Ad rows (price <= 0): row 0 plays an interstitial, every other row a rewarded video (a no-ad
// ticket skips either). Only a rewarded video moves the ad-watching tasks on. Each paid
// travel counts "timeTravels".
//
// Authored fields: "_timeTravelItems" ([{"skipTime": seconds, "price": diamonds}], menu order),
// "_rowButtons" (a Button per row, same order), "_rowTimeTexts" and "_rowPriceTexts" (a
// Label per row, optional), "_timeBoostAnimator" (state "Rotation"), "_currentTimeText",
// "_traveldTimeText", "_coinsCountText", "_takeButton".
#pragma once

#include <cstdint>
#include <deque>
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
}  // namespace engine

namespace game {

// One row of the menu.
struct TimeTravelItem {
  int32_t skipTime = 0;  // seconds of production paid
  int32_t price = 0;     // diamonds; 0 or less: paid with an ad
};

class TimeTravelController : public engine::Component, public TimeTravelOperations {
 public:
  static constexpr int32_t kMenuWindow = 4;
  static constexpr int32_t kTravelWindow = 5;
  static constexpr int32_t kResultWindow = 8;
  static constexpr float kCountSeconds = 0.5f;   // the seconds count up this long
  static constexpr float kTravelSeconds = 1.0f;  // the travel window shows this long

  static TimeTravelController* Instance();

  std::vector<TimeTravelItem> _timeTravelItems;

  // ---- the menu ----
  void TimeBoost(int32_t id);
  void TimeBoostSimple(int32_t seconds) override;
  void TakeReward();

  // The coins `seconds` of production pay now (before the controller's multiplier).
  double CoinsFor(int32_t seconds) const;

  // The value a count-up shows `elapsed` seconds into `duration`: the straight line from
  // start to target, whole numbers, exactly target from `duration` on.
  static int32_t CountUpValue(int32_t startVal, int32_t targetVal, double elapsed, double duration);
  // Counts `text` up from startVal to targetVal over `duration` s of game time (after `delay`).
  engine::Routine CountUpToTarget(engine::Handle<engine::Label> text, int32_t startVal, int32_t targetVal,
                                  float duration, std::string prefix, std::string postfix, float delay);

  // ---- what shows (tests, the bot) ----
  // Travels granted and not yet paid, the one on show first.
  size_t PendingCount() const { return _pending.size(); }
  // The span and payout of the travel on show (0 when none).
  int32_t TargetValue() const { return _pending.empty() ? 0 : _pending.front().span; }
  double Coins() const { return _pending.empty() ? 0.0 : _pending.front().coins; }
  // The result window shows the travel on show and waits for the take button.
  bool ResultShown() const { return _stage == Stage::Result; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  struct Travel {
    int32_t span = 0;    // seconds
    double coins = 0.0;  // the payout, multiplier included
  };
  enum class Stage { Idle, Travelling, Result };

  // Grants a travel of `span` s paying `coins` x globalCostMultiliper; shown now or queued.
  void StartTimeBoost(int32_t span, double coins);
  void ShowNext();
  engine::Routine TravelRoutine(int32_t span);
  void ShowResult();
  void FillRowTexts();

  // ---- authored ----
  std::vector<engine::Handle<engine::Button>> _rowButtons;
  std::vector<engine::Handle<engine::Label>> _rowTimeTexts, _rowPriceTexts;
  engine::Handle<engine::Animator> _timeBoostAnimator;
  engine::Handle<engine::Label> _currentTimeText, _traveldTimeText, _coinsCountText;
  engine::Handle<engine::Button> _takeButton;

  int32_t _timeMultilipe = 0;  // the span of the travel being prepared (an ad path waits on it)
  std::deque<Travel> _pending;
  Stage _stage = Stage::Idle;
  engine::RoutineHandle _travel, _count;
};

}  // namespace game

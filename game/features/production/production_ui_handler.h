// production_ui_handler.h - the bar over one hand-collected group: its production cycle, the
// take-reward button and the level-skip offer.
//
// The bar fills over the group's productionSpeed seconds. Full, it shows the take-reward
// button and waits for the tap; one tap pays one batch (GetCurrentCurrencyTake) however long
// it waited. Once automatic collection is bought the full bar pays by itself and starts
// again, without haptics or flying coins.
//
//   bar->groupHandler = group.HandleAs<GroupHandler>();  // set by ProductionBarsController
//   bar->ChangeCoinsPerSecond(group.GetCurrentCurrencyTake());
//   bar->TakeReward(true);                               // the take-reward button
//   bar->StartShowSkipLevel(15);                         // the skip offer, for 15 s
//
// The cycle is kept as a start time and a length on the game clock rather than a routine and
// a tween, so that a collection allocates nothing. A long frame that spans several automatic
// cycles pays each of them: the next cycle starts where the last one ended.
//
// The level skip offers to raise the group's line to the next multiple of ten (SkipTargetLevel)
// for a rewarded video or a no-ad ticket. The levels granted are counted when the player takes
// the offer, not when the video ends: a line that moves meanwhile keeps what it bought, and a
// new offer shown during a long video can't change what the running one pays. An offer that
// would grant nothing by the time it is taken is dropped.
//
// The controls are found by name under the bar's root (content/templates/ui/ProductionBar.json):
//   "ProductionText" (Label), "SliderUI" holding "Slider" (Slider), "_takeRewardUI" (Button),
//   "_levelSkipUI" (Button) holding "LevelSkipText" (Label) and "LevelSkipSlider" (Image fill).
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"

namespace engine {
class Button;
class Image;
class Label;
class SceneObject;
class Slider;
}  // namespace engine

namespace game {

class GroupHandler;

class ProductionUIHandler : public engine::Component {
 public:
  // The skip's target for a line at `lineLevel`: the line's level plus 10, rounded to a
  // multiple of ten, a remainder of 5 or less rounding down (5 -> 10, 6 -> 20, 10 -> 20).
  static int32_t SkipTargetLevel(int32_t lineLevel);

  engine::Handle<GroupHandler> groupHandler;  // the owning group, set when the bar is made

  // ---- the cycle ----
  void ChangeCoinsPerSecond(double count);
  // Pays one batch and starts the next cycle with the group's speed as it is now.
  void TakeReward(bool useCoinEffect);
  // The bar is full and waits for the tap.
  void ShowReward();
  // 0: the filling bar; 1: the take-reward button.
  void ChangeUI(int32_t id);
  // Starts a cycle of the group's productionSpeed unless one runs.
  void StartCycle();
  bool IsCollecting() const { return _isCollecting; }
  bool IsWaitingForTap() const { return _waitingForTap; }
  float Progress() const;  // the bar's fill, 0..1

  // ---- the level skip ----
  // True when the group's line can be offered a skip now (a video or a ticket to pay with,
  // a target within the group's maximum, not locked, not full).
  bool CanOfferSkip() const;
  // Shows the offer for `duration` s; it closes by itself and schedules the next one.
  void StartShowSkipLevel(float duration);
  // Closes the offer if it shows and asks the controller for the next one in 20..50 s.
  void HideSkipLevel();
  // The offer's button: a no-ad ticket pays at once, else a rewarded video.
  void AdProductionLevelUpdate();
  // The skip is paid, after a watched video or a spent no-ad ticket.
  void OnAdSuccesed();
  void OnAdCancel();
  bool IsSkipShown() const;
  int32_t NewLevel() const { return _newLevel; }

  // Moves the bar's pivot to the screen point (x, y) in pixels; z < 0 is behind the camera.
  // Hidden when behind the camera or off the screen; near a side the bar slides inward so it
  // stays whole.
  void PlaceAt(glm::vec2 screenSize, float x, float y, float z);

  void FindControls();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  engine::Routine SkipLevelRoutine(float duration);
  void StartCycleAt(double startTime);
  void EndCycle(double endTime);
  void Pay(bool useCoinEffect);
  void GrantSkip(int32_t addedLevel);

  // ---- controls ----
  engine::Handle<engine::Label> _productionPerSecondText;
  engine::Handle<engine::Slider> _slider;
  engine::Handle<engine::SceneObject> _sliderUI;
  engine::Handle<engine::SceneObject> _takeRewardUI;
  engine::Handle<engine::Button> _takeRewardButton;
  engine::Handle<engine::SceneObject> _levelSkipUI;
  engine::Handle<engine::Label> _levelSkipText;
  engine::Handle<engine::Image> _levelSkipSlider;
  bool _controlsFound = false;

  // ---- the cycle ----
  bool _isCollecting = false;   // a cycle runs
  bool _waitingForTap = false;  // full, the take-reward button shows
  double _cycleStart = 0.0;     // game time the running cycle began
  double _cycleLength = 0.0;    // its length, the group's productionSpeed when it began
  float _cycleFrom = 0.0f;      // the fill it began at
  std::string _amountText;      // reused text of the payout label
  std::string _numberText;

  // ---- the level skip ----
  int32_t _newLevel = 0;              // the target line level of the offer on show
  engine::RoutineHandle _skipRoutine; // the offer on show, or empty
  double _skipStart = 0.0, _skipLength = 0.0;  // the offer's fill runs over this span
  int32_t _pendingSkipLevels = 0;     // taken and waiting for the video: the levels it pays
  bool _skipPending = false;
};

}  // namespace game

// tutorial_controller.h - the guided first steps of a location: the dark overlay with a hole
// over one control, the pointing hand and the hint.
//
//   TutorialController* tutorial = TutorialController::Instance();   // null: play unguided
//   if (tutorial && tutorial->InMainStep(TutorialController::kSpinnerStep))
//     tutorial->CheckMainStep(/*markDone=*/true);   // "check, done, update"
//
// Two kinds of lessons. The main ones (_mainTutorials) run one after another; tutorialState
// is the index of the current one, 9 once the last is over. The additional ones
// (_additionalTutorials, indices 0..4) are started by their feature when the moment for them
// comes and run before the main sequence while started and not done. A lesson is a list of
// paths (one guided action each); the feature that sees the action sets the path's
// isChecked, marks the lesson isDone and calls UpdateTutorial. The controller only walks the
// paths, shows the guidance, saves and decides when the tutorial is over:
//   endFirstTutorial   the main sequence and lessons 0, 1, 2 and 4 are done
//   endTutorial        lesson 3 is done too; the guidance is hidden for good
//
// A lesson that isn't authored (fewer than five additional ones, or one without paths)
// counts as done: a lesson nobody can start must not hold the tutorial open for ever.
//
// After a lesson's last path the guidance pauses for its waitTime. A check reported during
// the pause (the wheel's free spin, the shop's free diamonds: things that happen once) is
// kept and applied when the pause ends, so the step it belongs to can't stall.
//
// Saved keys, each written only when its value changes:
//   "tutorial_state" + L     integer, default 0 (L: nothing for location 1, else its index)
//   name + "." + N           integer, 1 = done, per named additional lesson (N: the location's
//                            index, always). The dot keeps "task1" at location 2 apart from
//                            "task12" at location 1.
//
// Targets are UI paths ("_fastUpgradeButton", "Row3_1/_buyButton", or "window > control" for
// a control at any depth below a window) found when the path is
// shown, so rows made at run time can be pointed at; a feature may also hand a control in
// (SetAdditionalTarget). A target that isn't on screen hides the overlay until it is; when a
// later path's control went away (its window was closed) and the path before it shows again,
// that path is unchecked so the hand goes back to it.
//
// Authored fields: "_mainTutorials", "_additionalTutorials" ([{"id", "name", "waitTime",
// "tutorialPaths": [{"description", "closeUI", "target", "press", "window"}]}]; "press":
// pressing the control checks the path; "window": the window the control opens; "fallback"
// and "fallbackDescription": shown while the control can't be used yet or isn't open), "_overlay" (the overlay's
// root, a canvas above the panel stack), "_dimTop", "_dimBottom", "_dimLeft", "_dimRight"
// (the four dark rectangles around the hole), "_frame" (the hole's outline), "_thumbTransform"
// (the hand), "_textObject" and "_tutorialText" (the hint card and its label),
// "_translitionFade" (the opacity group of the dark rectangles: they fade away while a bought
// level shows, then come back).
//
// Counters: "tutorialSteps" (a lesson is over), "tutorialDone" (the whole tutorial ended).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "game/core/feature_operations.h"

namespace engine {
class Image;
class Label;
class OpacityGroup;
class SceneObject;
class UiTransform;
}  // namespace engine

namespace game {

// One guided action.
struct TutorialPath {
  bool isChecked = false;    // the player has done it (run time)
  std::string description;   // localization key of the hint; empty: no hint card
  bool closeUI = false;      // wait until no window is open before showing it
  std::string target;        // UI path of the control pointed at
  bool press = false;        // pressing the control is the action
  // Pointed at instead while the target can't be used yet (a fast button with no offer, a
  // button switched off, a control of a window that isn't open), with its own hint.
  std::string fallback;
  std::string fallbackDescription;
  int32_t window = -1;       // checked while this window shows, however it was opened; cleared
                             // when it closes before the next path was done
  engine::Handle<engine::SceneObject> targetTransform;  // handed in at run time; wins over `target`
};

struct Tutorial {
  int32_t id = 0;          // main lessons: the index in the sequence
  std::string name;        // additional lessons: the stem of the saved key
  float waitTime = 0.0f;   // pause after the last path, seconds
  bool isDone = false;     // finished (set by the feature)
  bool start = true;       // an additional lesson was started by its feature
  std::vector<TutorialPath> tutorialPaths;

  // The first path not done yet (-1: all are).
  int32_t FirstUnchecked() const;
};

// Headless runs and tests play as a player who has been through the tutorial, unless they
// ask for a first-time player (island-sim --fresh): this service in the world says so.
struct TutorialSkippedForRun {};

class TutorialController final : public engine::Component, public TutorialSteps {
 public:
  static constexpr int32_t kMainCount = 9;   // the main sequence the features know
  static constexpr int32_t kAdditionalCount = 5;
  // Main steps.
  static constexpr int32_t kTapStep = 0, kFastStep = 1, kTapAgainStep = 2, kTwoFastStep = 3, kEnviromentStep = 4,
                           kTimeTravelStep = 5, kBoosterStep = 6, kSpinnerStep = 7, kShopStep = 8;
  // Additional lessons.
  static constexpr int32_t kTasksLesson = 0, kCollectionLesson = 1, kProductionLesson = 2, kLevelPartLesson = 3,
                           kRandomTasksLesson = 4;
  static constexpr std::string_view StateKey = "tutorial_state";
  static constexpr int32_t kTapsFirst = 5, kTapsBooster = 1;   // taps steps 0/2 and 6 wait for
  static constexpr std::string_view HighCliff = "High Cliff";  // the level part lesson 3 teaches

  static TutorialController* Instance();

  // ---- state the features read ----
  bool endFirstTutorial = false;
  bool endTutorial = false;
  int32_t tutorialState = 0;
  bool canUseTutorial = true;  // false while paused between lessons or after the end
  bool isTutorial = false;

  std::vector<Tutorial> _mainTutorials;
  std::vector<Tutorial> _additionalTutorials;

  // Saves, then chooses and shows the next guidance.
  void UpdateTutorial();
  // id -1: the current main lesson; pathID -1: its first unchecked path.
  void SetMainTutorialChecked(int32_t id, int32_t pathID, bool isChecked);
  Tutorial* GetCurrentMainTutorial(int32_t id = -1);
  Tutorial* GetCurrentAdditionalTutorial(int32_t id);
  void ChangeTutorialEnableState(bool enable, engine::SceneObject* targetTransform);
  void StartDelayBetwenTutorials(float delay);
  void EndTutorial();

  // ---- shorthands for the features' joins ----
  // The tutorial runs and stands at main step `state`.
  bool InMainStep(int32_t state) const { return isTutorial && !endTutorial && tutorialState == state; }
  // The next unchecked path of the current main lesson is checked (and the lesson marked
  // done with markDone), then the guidance moves on.
  void CheckMainStep(bool markDone);
  // The player did what main step `state` teaches: every path of it checked, done, moved on.
  // Nothing happens in another step.
  void CompleteMainStep(int32_t state);
  // Path `pathID` of main lesson `id` checked or cleared, then the guidance moves on.
  void SetMainPath(int32_t id, int32_t pathID, bool isChecked);
  // The additional lesson runs (started, not done) or can still be started.
  bool AdditionalRunning(int32_t id) const;
  bool AdditionalStartable(int32_t id) const;
  // The feature starts lesson `id` (when it wasn't started nor done), optionally pointing one
  // of its paths at a control made at run time.
  // `bringIntoView` is asked again (now and then) while the control lies under another one,
  // e.g. a bar on the island under a HUD button: the camera flies back to it.
  void StartAdditional(int32_t id, int32_t pathID = -1, engine::SceneObject* target = nullptr,
                       std::function<void()> bringIntoView = {});
  void SetAdditionalPath(int32_t id, int32_t pathID, bool isChecked);
  void FinishAdditional(int32_t id);
  void SetAdditionalTarget(int32_t id, int32_t pathID, engine::SceneObject* target);

  // ---- what shows (the bot, tests) ----
  bool GuidanceShown() const { return _shown; }
  // The control the hand points at (null when none shows).
  engine::SceneObject* CurrentTarget() const;
  // The hint's key ("" when no hint shows).
  const std::string& CurrentHint() const { return _hintKey; }
  bool Paused() const { return _paused; }

  // ---- TutorialSteps ----
  bool FirstTutorialEnded() const override { return endFirstTutorial; }
  void DoBackgroundFade(float waitTime) override;
  void OnTap() override;
  void OnFastUpgrade() override;
  void OnEnviromentUpgrade() override;
  void OnLevelPartUpgraded(const LevelPartHandler& part) override;
  void CheckInTutorial(const LevelPartHandler& part) override;
  bool TakesCollectionSpeed(const GroupHandler& group) override;
  void SetEndTutorial(bool endTutorial) override;
  void OnUpgradeListShown(int32_t tab) override;
  void OnUpgradeListClosed() override;
  void OnSecondListTab(int32_t tab) override;
  void OnSecondListClosed() override;
  bool OnTutorialGroup(const GroupHandler& group) override;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnDisable() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  enum class Walk { None, Main, Additional };

  void LoadProgress();
  void SaveProgress();
  std::string AdditionalKey(const Tutorial& lesson) const;
  bool AdditionalDone(int32_t id) const;
  void WalkMain(int32_t index);
  void WalkAdditional(int32_t index);
  // Shows the lesson's first unchecked path; false when every path is checked.
  bool ShowFirstUnchecked(Tutorial& lesson);
  void ShowPath(const TutorialPath& path);
  void HideGuidance();
  void FinishPaths(const Tutorial& lesson);
  engine::Routine Pause(float delay);
  engine::Routine BackgroundFade(float waitTime);
  void ApplyQueuedChecks();
  Tutorial* WalkedLesson();
  engine::SceneObject* ResolveTarget(TutorialPath& path);
  engine::SceneObject* FindTarget(std::string_view target);
  void PlaceOverlay(engine::SceneObject& target);
  void StepBackWhenGone(Tutorial& lesson);
  void ShowHint(bool shown);
  void WatchPress(engine::SceneObject& target);
  // A window lies over the control.
  // Scrolls every list the control sits in until it shows; true when it already did.
  bool RevealInLists(engine::SceneObject& target, const engine::UiTransform& rect);
  bool Covered(const engine::SceneObject& target) const;
  // Another control takes a press at the control's centre (the tutorial's own dimming aside).
  bool UnderAnotherControl(const engine::SceneObject& target, const engine::UiTransform& rect) const;
  // The control can take the press the path waits for.
  bool TargetReady(engine::SceneObject& target) const;
  // Window paths follow their windows; true when a path changed.
  bool FollowWindows(Tutorial& lesson);

  engine::Handle<engine::SceneObject> _overlay, _dimTop, _dimBottom, _dimLeft, _dimRight, _frame;
  engine::Handle<engine::SceneObject> _thumbTransform, _textObject;
  engine::Handle<engine::Label> _tutorialText;
  engine::Handle<engine::OpacityGroup> _translitionFade;

  bool _loaded = false;
  bool _skippedForRun = false;
  int32_t _location = 1;
  std::string _stateKey;
  int32_t _savedState = -1;
  std::vector<int32_t> _savedAdditional;  // what the store holds per additional lesson

  Walk _walk = Walk::None;
  int32_t _walkIndex = -1;
  int32_t _walkPath = -1;          // the path on show
  bool _waitingCloseUI = false;    // the path waits for the windows to close
  bool _shown = false;             // the overlay and the hand show
  engine::Handle<engine::SceneObject> _currentTransform;
  std::string _hintKey;
  double _goneSince = -1.0;        // game time the shown path's control left the screen
  std::function<void()> _bringIntoView;  // of the additional lesson under way, if it gave one
  int32_t _bringIntoViewLesson = -1;
  double _broughtAt = -1e9;              // game time _bringIntoView was last asked

  bool _paused = false;
  std::vector<std::pair<int32_t, int32_t>> _queuedChecks;  // (main lesson, path) seen while paused
  engine::RoutineHandle _pauseRoutine, _fadeRoutine;

  int32_t _coinsTapCount = 0;
  int32_t _fastItemBuyedCount = 0;
  bool _endCounted = false;
  std::vector<engine::Handle<engine::SceneObject>> _pressWatched;  // buttons whose press we hear
};

}  // namespace game

// tutorial_controller.cpp - lessons, path walk, overlay, saving.
#include "game/features/tutorial/tutorial_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/core/find_below.h"
#include "game/core/game_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_part_handler.h"
#include "game/core/upgrade_big_item_handler.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

// Guides the player through lessons made of ordered paths, each pointing at one control. Reports
// from the game check or uncheck paths and then call UpdateTutorial, which saves, chooses the
// lesson to walk and picks its first unchecked path. OnLateFrame finds that path's control and
// lays the dimming, frame, hand and hint around it, while OnFrame keeps the checks in step with
// the open windows. Code that changes checks has to call UpdateTutorial afterwards, or the
// guidance stays on the old path. While canUseTutorial is false, during a pause or after the end,
// no guidance is shown.
constexpr float kHolePadding = 12.0f;         // canvas units around the control
constexpr glm::vec2 kHandOffset{30.0f, 40.0f};  // screen pixels right of and below the centre
constexpr double kGoneGrace = 0.5;
constexpr double kBringAgainAfter = 3.0;  // seconds between camera calls to a covered control            // a closing window's control may blink this long
constexpr float kFadeOut = 0.5f, kFadeIn = 0.3f;

// Touches the object only when its state differs, so calls repeated each frame cost nothing; an
// empty handle's null is accepted.
void SetShown(engine::SceneObject* object, bool shown) {
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

void ReadLessons(engine::Fields& fields, std::string_view name, std::vector<Tutorial>& out, bool startedByDefault) {
  std::vector<engine::Fields> records = fields.Records(name);
  out.assign(records.size(), Tutorial{});
  for (size_t i = 0; i < records.size(); ++i) {
    engine::Fields& record = records[i];
    Tutorial& lesson = out[i];
    // The id defaults to the position in the list. It matters for main lessons, since WalkMain
    // moves on to id + 1.
    lesson.id = record.Int("id", static_cast<int>(i));
    lesson.name = record.String("name");
    lesson.waitTime = record.Float("waitTime", 0.0f);
    // Main lessons count as started from the beginning, while additional ones wait for
    // StartAdditional unless the scene says otherwise.
    lesson.start = record.Bool("start", startedByDefault);
    std::vector<engine::Fields> paths = record.Records("tutorialPaths");
    lesson.tutorialPaths.assign(paths.size(), TutorialPath{});
    for (size_t p = 0; p < paths.size(); ++p) {
      lesson.tutorialPaths[p].description = paths[p].String("description");
      lesson.tutorialPaths[p].closeUI = paths[p].Bool("closeUI", false);
      lesson.tutorialPaths[p].target = paths[p].String("target");
      lesson.tutorialPaths[p].press = paths[p].Bool("press", false);
      // -1 means the path follows no window, and FollowWindows passes over it.
      lesson.tutorialPaths[p].window = paths[p].Int("window", -1);
      lesson.tutorialPaths[p].fallback = paths[p].String("fallback");
      lesson.tutorialPaths[p].fallbackDescription = paths[p].String("fallbackDescription");
    }
  }
}

std::string DescribeLesson(const Tutorial& lesson) {
  return fmt::format("{{id {}, name \"{}\", {} paths}}", lesson.id, lesson.name, lesson.tutorialPaths.size());
}

}  // namespace

// With the checks true, false, true the result is 1: a later check doesn't hide an earlier gap. -1
// means that every path is checked, or that there are none.
int32_t Tutorial::FirstUnchecked() const {
  for (size_t i = 0; i < tutorialPaths.size(); ++i)
    if (!tutorialPaths[i].isChecked) return static_cast<int32_t>(i);
  return -1;
}

TutorialController* TutorialController::Instance() {
  static engine::SingleInstance<TutorialController> instance;
  return instance.Get();
}

void TutorialController::Load(engine::Fields& f) {
  ReadLessons(f, "_mainTutorials", _mainTutorials, true);
  ReadLessons(f, "_additionalTutorials", _additionalTutorials, false);
  f.Ref("_overlay", _overlay);
  f.Ref("_dimTop", _dimTop);
  f.Ref("_dimBottom", _dimBottom);
  f.Ref("_dimLeft", _dimLeft);
  f.Ref("_dimRight", _dimRight);
  f.Ref("_frame", _frame);
  f.Ref("_thumbTransform", _thumbTransform);
  f.Ref("_textObject", _textObject);
  f.Ref("_tutorialText", _tutorialText);
  f.Ref("_translitionFade", _translitionFade);
}

// ---- start and saving ----------------------------------------------------------------------

void TutorialController::OnCreate() {
  // The guidance starts hidden whatever the scene left active, and OnLateFrame shows it once a
  // control is found.
  SetShown(_overlay.Get(), false);
  SetShown(_thumbTransform.Get(), false);
  SetShown(_textObject.Get(), false);
  // A hint already on screen is translated again from its key when the language changes.
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    if (_shown && !_hintKey.empty())
      if (engine::Label* text = _tutorialText.Get()) text->SetText(LocalizationManager::Of(GetWorld()).Localize(_hintKey));
  });
}

void TutorialController::OnStart() {
  _skippedForRun = GetWorld().FindService<TutorialSkippedForRun>() != nullptr;
  if (_skippedForRun || (_mainTutorials.empty() && _additionalTutorials.empty())) {
    // Played as someone who has been through it: nothing is read, nothing saved.
    isTutorial = false;
    endFirstTutorial = true;
    endTutorial = true;
    canUseTutorial = false;
    return;
  }
  LoadProgress();
  // tutorialState is the index of the current main lesson, so a value equal to the list's size
  // means that all main lessons are done and only the additional ones are left to look at.
  if (tutorialState < static_cast<int32_t>(_mainTutorials.size())) {
    isTutorial = true;
    endFirstTutorial = false;
  } else {
    bool all = true;
    for (int32_t i = 0; i < kAdditionalCount; ++i) all = all && AdditionalDone(i);
    isTutorial = !all;
    // Lesson 3 is left out here: the first tutorial counts as ended without it, while the whole
    // tutorial does not.
    endFirstTutorial = AdditionalDone(0) && AdditionalDone(1) && AdditionalDone(2) && AdditionalDone(4);
    endTutorial = !isTutorial;
    // A player who had finished everything before leaves here, so the end event and its counter
    // aren't repeated at each start.
    if (!isTutorial) return;
  }
  UpdateTutorial();
}

void TutorialController::LoadProgress() {
  _loaded = true;
  // The location has to be known first, because both the state key and the keys of the additional
  // lessons contain it.
  if (const GameController* game = GameController::Instance()) _location = game->currentLevelIndex;
  _stateKey = std::string(StateKey) + LocationSuffix(_location);
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  tutorialState = store.GetInt(_stateKey, 0);
  if (tutorialState < 0) {
    engine::Log::Error(fmt::format("Tutorial: saved state {} can't be below zero; read as 0", tutorialState));
    tutorialState = 0;
  }
  // An absent key reads as its default: nothing to write until the value moves.
  _savedState = store.HasKey(_stateKey) ? store.GetInt(_stateKey) : 0;
  _savedAdditional.assign(_additionalTutorials.size(), 0);
  for (size_t i = 0; i < _additionalTutorials.size(); ++i) {
    Tutorial& lesson = _additionalTutorials[i];
    if (lesson.name.empty()) {
      engine::Log::Error("You don't have name on your additional tutorial: " + DescribeLesson(lesson));
      // A lesson without a name has no key to be saved under; it can still run, but its progress
      // is not kept.
      continue;
    }
    const std::string key = AdditionalKey(lesson);
    lesson.isDone = store.GetInt(key, 0) == 1;
    _savedAdditional[i] = store.GetInt(key, 0);
  }
}

std::string TutorialController::AdditionalKey(const Tutorial& lesson) const {
  // A lesson named "islands" at location 2 is saved under "islands.2", so each location has its
  // own progress.
  return fmt::format("{}.{}", lesson.name, _location);
}

// Called from every UpdateTutorial, so it compares with the last written values and touches the
// store only for what changed. Before LoadProgress has run there is nothing valid to compare with,
// and a skipped run must leave the saved progress alone.
void TutorialController::SaveProgress() {
  if (!_loaded || _skippedForRun) return;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (tutorialState != _savedState) {
    store.SetInt(_stateKey, tutorialState);
    _savedState = tutorialState;
  }
  for (size_t i = 0; i < _additionalTutorials.size(); ++i) {
    const Tutorial& lesson = _additionalTutorials[i];
    if (lesson.name.empty()) continue;  // logged at the start
    const int32_t value = lesson.isDone ? 1 : 0;
    if (value == _savedAdditional[i]) continue;
    store.SetInt(AdditionalKey(lesson), value);
    _savedAdditional[i] = value;
  }
}

void TutorialController::OnDisable() {
  SaveProgress();
  HideGuidance();
}
void TutorialController::OnFocus(bool focused) {
  if (!focused) SaveProgress();
}
void TutorialController::OnQuit() { SaveProgress(); }

// ---- the central step ----------------------------------------------------------------------

bool TutorialController::AdditionalDone(int32_t id) const {
  // A lesson not authored, or authored without paths, has nothing to teach here.
  if (id < 0 || id >= static_cast<int32_t>(_additionalTutorials.size())) return true;
  return _additionalTutorials[id].isDone || _additionalTutorials[id].tutorialPaths.empty();
}

// The central step: save, look for the end, then walk a running additional lesson before the main
// one. It calls itself after moving on, so one call can pass several finished steps.
void TutorialController::UpdateTutorial() {
  SaveProgress();
  if (!isTutorial) return;
  if (endTutorial) {
    canUseTutorial = false;
    HideGuidance();
    _walk = Walk::None;
    // The counter is added once, while the event is raised at each pass through this branch.
    if (!_endCounted) {
      _endCounted = true;
      EventCounters::Of(GetWorld()).Add("tutorialDone");
    }
    EventHandler::Of(GetWorld()).OnTutorialEndEvent();
    return;
  }
  const bool mainOver = tutorialState >= static_cast<int32_t>(_mainTutorials.size());
  if (mainOver && AdditionalDone(0) && AdditionalDone(1) && AdditionalDone(2) && AdditionalDone(4)) {
    endFirstTutorial = true;
    if (AdditionalDone(3)) {
      endTutorial = true;
      // The second pass takes the end branch above, after saving once more.
      UpdateTutorial();
      return;
    }
  }
  // A started additional lesson interrupts the main line. If several run, the lowest index goes
  // first and the others follow as each one is finished.
  for (size_t i = 0; i < _additionalTutorials.size(); ++i)
    if (_additionalTutorials[i].start && !_additionalTutorials[i].isDone) {
      WalkAdditional(static_cast<int32_t>(i));
      return;
    }
  if (!mainOver) {
    WalkMain(tutorialState);
    return;
  }
  _walk = Walk::None;
  HideGuidance();
}

// Shows the lesson's next open path. With none left, the lesson is passed only if it was also
// marked done; checked paths alone don't move the state on.
void TutorialController::WalkMain(int32_t index) {
  Tutorial& lesson = _mainTutorials[index];
  _walk = Walk::Main;
  _walkIndex = index;
  if (canUseTutorial && ShowFirstUnchecked(lesson)) return;
  if (!canUseTutorial) {
    HideGuidance();
    return;
  }
  FinishPaths(lesson);
  // Moves on only if this lesson is still the current one. A lesson with id 4 sets the state to 5,
  // and the following UpdateTutorial walks that lesson and saves the new state.
  if (lesson.isDone && tutorialState == index) {
    tutorialState = lesson.id + 1;
    EventCounters::Of(GetWorld()).Add("tutorialSteps");
    UpdateTutorial();
  }
}

void TutorialController::WalkAdditional(int32_t index) {
  Tutorial& lesson = _additionalTutorials[index];
  _walk = Walk::Additional;
  _walkIndex = index;
  if (!canUseTutorial) {
    HideGuidance();
    return;
  }
  // Unlike a main lesson, one whose paths are all checked isn't finished here: it stays running
  // until FinishAdditional marks it done.
  if (ShowFirstUnchecked(lesson)) return;
  FinishPaths(lesson);
}

// Returns false only when no path is open. A path waiting for a menu to close still returns true,
// so the caller doesn't take the lesson for finished.
bool TutorialController::ShowFirstUnchecked(Tutorial& lesson) {
  const int32_t next = lesson.FirstUnchecked();
  if (next < 0) return false;
  _walkPath = next;
  // The time the control has been missing belongs to the previous path; left standing, it could
  // send the new path back without its grace time.
  _goneSince = -1.0;
  const TutorialPath& path = lesson.tutorialPaths[next];
  const UIPanelsController* panels = UIPanelsController::Instance();
  // A path with closeUI shows nothing while a menu is open. OnFrame watches for the menu to close
  // and then runs the central step again.
  _waitingCloseUI = path.closeUI && panels && panels->isMenuActive;
  if (_waitingCloseUI) {
    HideGuidance();
    return true;
  }
  ShowPath(path);
  return true;
}

void TutorialController::FinishPaths(const Tutorial& lesson) {
  _walkPath = -1;
  HideGuidance();
  if (lesson.waitTime > 0.0f) StartDelayBetwenTutorials(lesson.waitTime);
}

void TutorialController::ShowPath(const TutorialPath& path) {
  _hintKey = path.description;
  if (engine::Label* text = _tutorialText.Get())
    if (!_hintKey.empty()) text->SetText(LocalizationManager::Of(GetWorld()).Localize(_hintKey));
  // The target is found in OnLateFrame, once the frame's windows have opened.
  _currentTransform = {};
  _shown = false;
}

void TutorialController::HideGuidance() {
  _shown = false;
  _currentTransform = {};
  _hintKey.clear();
  SetShown(_overlay.Get(), false);
  SetShown(_thumbTransform.Get(), false);
  SetShown(_textObject.Get(), false);
}

void TutorialController::ChangeTutorialEnableState(bool enable, engine::SceneObject* targetTransform) {
  // Called each frame for the shown control, so an unchanged target returns at once instead of
  // hiding and showing the overlay again.
  if (enable && _shown && _currentTransform.Get() == targetTransform) return;
  SetShown(_overlay.Get(), false);
  SetShown(_thumbTransform.Get(), false);
  _currentTransform = targetTransform ? targetTransform->GetHandle() : engine::Handle<engine::SceneObject>{};
  _shown = enable && targetTransform;
  if (!_shown) {
    SetShown(_textObject.Get(), false);
    return;
  }
  SetShown(_overlay.Get(), true);
  SetShown(_thumbTransform.Get(), true);
  // A path without a description shows the hand and the frame but no text card.
  ShowHint(!_hintKey.empty());
  PlaceOverlay(*targetTransform);
}

void TutorialController::ShowHint(bool shown) { SetShown(_textObject.Get(), shown); }

// ---- checks --------------------------------------------------------------------------------

Tutorial* TutorialController::GetCurrentMainTutorial(int32_t id) {
  if (_mainTutorials.empty()) return nullptr;
  const int32_t index = id < 0 ? tutorialState : id;
  if (index < 0 || index >= static_cast<int32_t>(_mainTutorials.size())) return nullptr;
  return &_mainTutorials[index];
}

Tutorial* TutorialController::GetCurrentAdditionalTutorial(int32_t id) {
  if (_additionalTutorials.empty()) return nullptr;
  const int32_t index = id < 0 ? tutorialState : id;
  if (index < 0 || index >= static_cast<int32_t>(_additionalTutorials.size())) return nullptr;
  return &_additionalTutorials[index];
}

void TutorialController::SetMainTutorialChecked(int32_t id, int32_t pathID, bool isChecked) {
  // The index is settled before the pause check, so a queued check belongs to the step that was
  // current when it arrived, even if the state has moved on by the end of the pause.
  const int32_t index = id < 0 ? tutorialState : id;
  if (!canUseTutorial) {
    // A check that arrives while the guidance pauses is kept for the pause's end: the action
    // behind it (a free spin, free diamonds) may never come again.
    if (_paused && isChecked) _queuedChecks.emplace_back(index, pathID);
    return;
  }
  Tutorial* lesson = GetCurrentMainTutorial(index);
  if (!lesson) return;
  // A negative path means the first open one. With none open, FirstUnchecked gives -1 and the
  // range check below ends the call.
  const int32_t path = pathID < 0 ? lesson->FirstUnchecked() : pathID;
  if (path < 0 || path >= static_cast<int32_t>(lesson->tutorialPaths.size())) return;
  lesson->tutorialPaths[path].isChecked = isChecked;
}

void TutorialController::ApplyQueuedChecks() {
  std::vector<std::pair<int32_t, int32_t>> queued;
  // The queue is emptied before the checks are applied, so the loop runs over a list of its own
  // that SetMainTutorialChecked can't add to.
  queued.swap(_queuedChecks);
  for (const auto& [index, path] : queued) SetMainTutorialChecked(index, path, true);
}

void TutorialController::CheckMainStep(bool markDone) {
  if (!isTutorial || endTutorial) return;
  SetMainTutorialChecked(-1, -1, true);
  // The current step is checked first and marked done second, and only then does the central step
  // run, since WalkMain passes a lesson only when both hold.
  if (markDone)
    if (Tutorial* lesson = GetCurrentMainTutorial(-1)) lesson->isDone = true;
  UpdateTutorial();
}

void TutorialController::CompleteMainStep(int32_t state) {
  if (!InMainStep(state)) return;
  // During a pause these checks are queued while isDone is set at once; the step is then passed
  // after the pause, when the checks are applied.
  for (size_t i = 0; i < _mainTutorials[state].tutorialPaths.size(); ++i) SetMainTutorialChecked(state, static_cast<int32_t>(i), true);
  _mainTutorials[state].isDone = true;
  UpdateTutorial();
}

void TutorialController::SetMainPath(int32_t id, int32_t pathID, bool isChecked) {
  if (!isTutorial || endTutorial) return;
  SetMainTutorialChecked(id, pathID, isChecked);
  UpdateTutorial();
}

bool TutorialController::AdditionalRunning(int32_t id) const {
  if (!isTutorial || endTutorial || id < 0 || id >= static_cast<int32_t>(_additionalTutorials.size())) return false;
  return _additionalTutorials[id].start && !_additionalTutorials[id].isDone;
}

bool TutorialController::AdditionalStartable(int32_t id) const {
  if (!isTutorial || endTutorial || id < 0 || id >= static_cast<int32_t>(_additionalTutorials.size())) return false;
  // AdditionalDone is asked here rather than isDone, so a lesson without paths is never started;
  // it would have nothing to show.
  return !_additionalTutorials[id].start && !AdditionalDone(id);
}

void TutorialController::SetAdditionalTarget(int32_t id, int32_t pathID, engine::SceneObject* target) {
  if (id < 0 || id >= static_cast<int32_t>(_additionalTutorials.size())) return;
  std::vector<TutorialPath>& paths = _additionalTutorials[id].tutorialPaths;
  if (pathID < 0 || pathID >= static_cast<int32_t>(paths.size())) return;
  paths[pathID].targetTransform = target ? target->GetHandle() : engine::Handle<engine::SceneObject>{};
}

void TutorialController::StartAdditional(int32_t id, int32_t pathID, engine::SceneObject* target,
                                         std::function<void()> bringIntoView) {
  if (!AdditionalStartable(id)) return;
  // Only a given target replaces the path's own; with null the control is looked up by its
  // authored name.
  if (target) SetAdditionalTarget(id, pathID, target);
  _additionalTutorials[id].start = true;
  _bringIntoView = std::move(bringIntoView);
  _bringIntoViewLesson = id;
  // The start counts as the first time the control was brought into view, so OnLateFrame calls
  // bringIntoView three seconds later at the earliest.
  _broughtAt = GetWorld().GetClock().Time();
  UpdateTutorial();
}

void TutorialController::SetAdditionalPath(int32_t id, int32_t pathID, bool isChecked) {
  if (!AdditionalRunning(id)) return;
  std::vector<TutorialPath>& paths = _additionalTutorials[id].tutorialPaths;
  if (pathID < 0 || pathID >= static_cast<int32_t>(paths.size())) return;
  // Without a change the central step isn't run, which would look the control up anew and restart
  // the guidance for nothing.
  if (paths[pathID].isChecked == isChecked) return;
  paths[pathID].isChecked = isChecked;
  UpdateTutorial();
}

void TutorialController::FinishAdditional(int32_t id) {
  if (!AdditionalRunning(id)) return;
  // The callback is dropped with its lesson, since it would otherwise keep moving the view for a
  // step already learnt.
  if (id == _bringIntoViewLesson) _bringIntoView = {};
  Tutorial& lesson = _additionalTutorials[id];
  for (TutorialPath& path : lesson.tutorialPaths) path.isChecked = true;
  lesson.isDone = true;
  EventCounters::Of(GetWorld()).Add("tutorialSteps");
  UpdateTutorial();
}

// ---- pauses and the end --------------------------------------------------------------------

void TutorialController::StartDelayBetwenTutorials(float delay) {
  // Does nothing while a pause is running or after the end, so a second request doesn't lengthen
  // the pause.
  if (!canUseTutorial) return;
  StopRoutine(_pauseRoutine);
  _pauseRoutine = StartRoutine(Pause(delay));
}

engine::Routine TutorialController::Pause(float delay) {
  canUseTutorial = false;
  _paused = true;
  co_await engine::Seconds(delay);
  // Both flags change before the queue is applied. In the other order SetMainTutorialChecked would
  // still see the pause and put each check back into the queue.
  _paused = false;
  canUseTutorial = true;
  ApplyQueuedChecks();
  UpdateTutorial();
}

void TutorialController::EndTutorial() {
  canUseTutorial = false;
  HideGuidance();
  _walk = Walk::None;
  EventHandler::Of(GetWorld()).OnTutorialEndEvent();
}

void TutorialController::SetEndTutorial(bool end) {
  // Only the developer mode ends it; a player's tutorial runs on otherwise.
  if (!end) return;
  endTutorial = true;
  endFirstTutorial = true;
  canUseTutorial = false;
  HideGuidance();
  _walk = Walk::None;
  SetEnabled(false);
}

void TutorialController::DoBackgroundFade(float waitTime) {
  if (!isTutorial || endTutorial || !_translitionFade) return;
  // Only one fade runs at a time; two would set the same opacity against each other.
  StopRoutine(_fadeRoutine);
  _fadeRoutine = StartRoutine(BackgroundFade(waitTime));
}

engine::Routine TutorialController::BackgroundFade(float waitTime) {
  // The dark overlay steps aside while the bought level shows, then comes back.
  // A purchase during a fade goes on from where the fade stood: no blink back to dark.
  const float shown = 1.0f;
  // From full opacity the overlay is at 0.5 after 0.25 s of the 0.5 s fade. If a fade starts when
  // it stands at 0.4, it is at 0.2 after the same time. The return always runs from 0 to 1.
  const float from = _translitionFade ? _translitionFade.Get()->Alpha() : shown;
  for (float t = 0.0f; t < kFadeOut;) {
    co_await engine::NextFrame();
    t += GetWorld().GetClock().DeltaTime();
    // The handle is read again after each wait, because the object may have gone in the meantime.
    if (engine::OpacityGroup* group = _translitionFade.Get()) group->SetAlpha(from * (1.0f - std::min(1.0f, t / kFadeOut)));
  }
  co_await engine::Seconds(waitTime);
  for (float t = 0.0f; t < kFadeIn;) {
    co_await engine::NextFrame();
    t += GetWorld().GetClock().DeltaTime();
    if (engine::OpacityGroup* group = _translitionFade.Get()) group->SetAlpha(shown * std::min(1.0f, t / kFadeIn));
  }
}

// ---- the core's reports ----------------------------------------------------------------------

void TutorialController::OnTap() {
  if (!isTutorial || endTutorial) return;
  const bool firstTaps = tutorialState == kTapStep || tutorialState == kTapAgainStep;
  const bool boosterTap = tutorialState == kBoosterStep;
  // The booster step's tap counts only once the booster was bought (its last path shows).
  const Tutorial* lesson = GetCurrentMainTutorial(-1);
  // With three paths the tap counts only when FirstUnchecked gives 2, that is, when the two before
  // it are checked.
  const bool boosterTapDue =
      boosterTap && lesson && lesson->FirstUnchecked() == static_cast<int32_t>(lesson->tutorialPaths.size()) - 1;
  if (firstTaps || boosterTapDue) {
    const int32_t goal = firstTaps ? kTapsFirst : kTapsBooster;
    if (++_coinsTapCount >= goal) {
      // The counter serves both the first taps and the booster step, so it is cleared for the next
      // step to start from 0.
      _coinsTapCount = 0;
      SetMainTutorialChecked(-1, -1, true);
      if (Tutorial* current = GetCurrentMainTutorial(-1)) current->isDone = true;
    }
  }
  UpdateTutorial();
}

void TutorialController::OnFastUpgrade() {
  if (!isTutorial || endTutorial) return;
  if (tutorialState != kFastStep && tutorialState != kTwoFastStep) return;
  // One purchase finishes kFastStep and two finish kTwoFastStep. The counter is cleared on
  // reaching the goal, so the purchase that ended one step isn't counted in the next.
  const int32_t goal = tutorialState == kTwoFastStep ? 2 : 1;
  if (++_fastItemBuyedCount >= goal) {
    _fastItemBuyedCount = 0;
    CheckMainStep(true);
  }
}

void TutorialController::OnEnviromentUpgrade() {
  if (!InMainStep(kEnviromentStep)) return;
  const Tutorial* lesson = GetCurrentMainTutorial(-1);
  // The purchase counts only if path 1 is checked, which OnUpgradeListShown does on tab 3.
  if (!lesson || lesson->tutorialPaths.size() < 2 || !lesson->tutorialPaths[1].isChecked) return;
  CompleteMainStep(kEnviromentStep);
}

void TutorialController::OnLevelPartUpgraded(const LevelPartHandler& part) {
  if (!isTutorial || part.Object().Name() != HighCliff) return;
  if (kLevelPartLesson < static_cast<int32_t>(_additionalTutorials.size()) &&
      !_additionalTutorials[kLevelPartLesson].isDone) {
    // FinishAdditional accepts only a running lesson, so start is set first; without it a lesson
    // that never began would stay open.
    _additionalTutorials[kLevelPartLesson].start = true;  // bought before the lesson came: it's learnt
    FinishAdditional(kLevelPartLesson);
  }
}

void TutorialController::CheckInTutorial(const LevelPartHandler& part) {
  if (!AdditionalStartable(kLevelPartLesson)) return;
  // The lesson starts only when its purchase can be made at once, with the part in group state 1
  // and enough coins for its price.
  if (part.GetGroupState() != 1) return;
  const GameController* game = GameController::Instance();
  if (!game || !game->CanUseCoins(part.GetCurrentPrice())) return;
  StartAdditional(kLevelPartLesson);
}

// True is returned only by the call that ends the lesson; later calls find it no longer running
// and return false.
bool TutorialController::TakesCollectionSpeed(const GroupHandler& group) {
  (void)group;
  if (!AdditionalRunning(kCollectionLesson)) return false;
  FinishAdditional(kCollectionLesson);
  return true;
}

// ---- the HUD's upgrade list ------------------------------------------------------------------

void TutorialController::OnUpgradeListShown(int32_t tab) {
  if (!isTutorial || endTutorial) return;
  if (tutorialState == kEnviromentStep) {
    SetMainTutorialChecked(kEnviromentStep, 0, true);
    SetMainTutorialChecked(kEnviromentStep, 1, tab == 3);
  }
  if (tutorialState == kBoosterStep) {
    const Tutorial* lesson = GetCurrentMainTutorial(kBoosterStep);
    SetMainTutorialChecked(kBoosterStep, 0, true);
    // The boosters tab checks its path, another tab takes it back; once the booster is
    // bought only the tap is left.
    if (lesson && lesson->tutorialPaths.size() > 2 && !lesson->tutorialPaths[2].isChecked)
      SetMainTutorialChecked(kBoosterStep, 1, tab == 5);
  }
  if (AdditionalRunning(kLevelPartLesson)) {
    // These paths are written directly, not through SetAdditionalPath, so that all changes are in
    // place before the single UpdateTutorial at the end.
    std::vector<TutorialPath>& paths = _additionalTutorials[kLevelPartLesson].tutorialPaths;
    if (!paths.empty()) paths[0].isChecked = true;
    if (paths.size() > 1) paths[1].isChecked = tab == 0;
  }
  // The second list shows on the last tab only; another tab hides it with its tabs.
  if (AdditionalRunning(kCollectionLesson)) {
    std::vector<TutorialPath>& paths = _additionalTutorials[kCollectionLesson].tutorialPaths;
    if (!paths.empty()) paths[0].isChecked = tab == 5;
    if (paths.size() > 1 && tab != 5) paths[1].isChecked = false;
  }
  UpdateTutorial();
}

// The reverse of OnUpgradeListShown: the paths that led into the list are opened again, so the
// guidance starts from the button that opens it.
void TutorialController::OnUpgradeListClosed() {
  if (!isTutorial || endTutorial) return;
  if (tutorialState == kEnviromentStep) SetMainTutorialChecked(kEnviromentStep, 0, false);
  if (tutorialState == kBoosterStep) {
    Tutorial* lesson = GetCurrentMainTutorial(kBoosterStep);
    // Once the booster is bought only the tap is left; closing the list doesn't undo that.
    if (lesson && lesson->tutorialPaths.size() > 2 && !lesson->tutorialPaths[2].isChecked) {
      SetMainTutorialChecked(kBoosterStep, 0, false);
      SetMainTutorialChecked(kBoosterStep, 1, false);
    }
  }
  if (AdditionalRunning(kLevelPartLesson)) {
    std::vector<TutorialPath>& paths = _additionalTutorials[kLevelPartLesson].tutorialPaths;
    for (size_t i = 0; i < paths.size() && i < 2; ++i) paths[i].isChecked = false;
  }
  if (AdditionalRunning(kCollectionLesson)) {
    std::vector<TutorialPath>& paths = _additionalTutorials[kCollectionLesson].tutorialPaths;
    for (size_t i = 0; i < paths.size() && i < 2; ++i) paths[i].isChecked = false;
  }
  UpdateTutorial();
}

void TutorialController::OnSecondListTab(int32_t tab) {
  if (!AdditionalRunning(kCollectionLesson)) return;
  std::vector<TutorialPath>& paths = _additionalTutorials[kCollectionLesson].tutorialPaths;
  // The second list can only be showing if the way to it was taken, so path 0 is checked with any
  // tab, while path 1 needs tab 1.
  if (!paths.empty()) paths[0].isChecked = true;
  if (paths.size() > 1) paths[1].isChecked = tab == 1;
  UpdateTutorial();
}

void TutorialController::OnSecondListClosed() {
  if (!AdditionalRunning(kCollectionLesson)) return;
  std::vector<TutorialPath>& paths = _additionalTutorials[kCollectionLesson].tutorialPaths;
  if (!paths.empty()) paths[0].isChecked = false;
  UpdateTutorial();
}

bool TutorialController::OnTutorialGroup(const GroupHandler& group) {
  if (group.currentLevel >= 1 && AdditionalStartable(kCollectionLesson)) {
    // The last path points at this group's own speed button in the big rows.
    engine::SceneObject* speed = nullptr;
    if (UpgradeBigItemHandler* row = group.BigItem())
      if (engine::Button* button = row->buyButton.Get()) speed = &button->Object();
    StartAdditional(kCollectionLesson, 2, speed);
  }
  // Also true for a lesson started by an earlier group, not only when this call started it.
  return AdditionalRunning(kCollectionLesson);
}

// ---- each frame: follow the target ----------------------------------------------------------

Tutorial* TutorialController::WalkedLesson() {
  if (_walk == Walk::Main && _walkIndex >= 0 && _walkIndex < static_cast<int32_t>(_mainTutorials.size()))
    return &_mainTutorials[_walkIndex];
  if (_walk == Walk::Additional && _walkIndex >= 0 && _walkIndex < static_cast<int32_t>(_additionalTutorials.size()))
    return &_additionalTutorials[_walkIndex];
  return nullptr;
}

engine::SceneObject* TutorialController::CurrentTarget() const { return _shown ? _currentTransform.Get() : nullptr; }

engine::SceneObject* TutorialController::ResolveTarget(TutorialPath& path) {
  // A control handed over at run time goes before the authored name; if its handle no longer
  // yields an object, the name is used.
  if (engine::SceneObject* given = path.targetTransform.Get()) return given;
  return FindTarget(path.target);
}

engine::SceneObject* TutorialController::FindTarget(std::string_view target) {
  if (target.empty()) return nullptr;
  engine::UiSystem& ui = engine::UiSystem::Get(GetWorld());
  // "window > control": the control anywhere below the window (cards move their content).
  const size_t split = target.find(" > ");
  if (split == std::string_view::npos) return ui.FindUiObject(target);
  engine::SceneObject* root = ui.FindUiObject(target.substr(0, split));
  // In "Shop > Buy" the separator is found at 4, so "Shop" is the window and the text from 4 + 3 =
  // 7, "Buy", is the control.
  return root ? FindBelow(*root, target.substr(split + 3)) : nullptr;
}

bool TutorialController::FollowWindows(Tutorial& lesson) {
  const UIPanelsController* panels = UIPanelsController::Instance();
  if (!panels) return false;
  bool changed = false;
  for (size_t i = 0; i < lesson.tutorialPaths.size(); ++i) {
    TutorialPath& path = lesson.tutorialPaths[i];
    if (path.window < 0) continue;
    // A path stays checked after its window closes if the next one is already checked: the player
    // got what the window was for, and reopening it would lead backwards.
    const bool nextDone = i + 1 < lesson.tutorialPaths.size() && lesson.tutorialPaths[i + 1].isChecked;
    const bool shown = panels->IsWindowShown(path.window);
    if (shown && !path.isChecked) {
      path.isChecked = true;
      changed = true;
    } else if (!shown && path.isChecked && !nextDone) {
      path.isChecked = false;
      changed = true;
    }
  }
  return changed;
}

void TutorialController::OnFrame() {
  if (!isTutorial || endTutorial || !canUseTutorial) return;
  Tutorial* lesson = WalkedLesson();
  if (!lesson) return;
  // At most one change is handled per frame. After UpdateTutorial the walked lesson or path may be
  // another one, so the rest waits for the next frame.
  if (FollowWindows(*lesson)) {
    UpdateTutorial();
    return;
  }
  if (_waitingCloseUI) {
    const UIPanelsController* panels = UIPanelsController::Instance();
    if (panels && panels->isMenuActive) return;
    _waitingCloseUI = false;
    UpdateTutorial();
    return;
  }
  StepBackWhenGone(*lesson);
}

void TutorialController::StepBackWhenGone(Tutorial& lesson) {
  if (_walkPath < 0 || _walkPath >= static_cast<int32_t>(lesson.tutorialPaths.size())) return;
  engine::SceneObject* target = ResolveTarget(lesson.tutorialPaths[_walkPath]);
  const engine::UiTransform* rect = target ? engine::UiTransform::Find(*target) : nullptr;
  const bool onScreen = rect && target->ActiveInHierarchy() && rect->IsVisible();
  // The first path has no earlier one to return to, so it never steps back, however long its
  // control is missing.
  if (onScreen || _walkPath == 0) {
    _goneSince = -1.0;
    return;
  }
  const double now = GetWorld().GetClock().Time();
  if (_goneSince < 0.0) _goneSince = now;
  // A control must be missing for half a second without a break; seeing it once resets the time.
  if (now - _goneSince < kGoneGrace) return;
  TutorialPath& before = lesson.tutorialPaths[_walkPath - 1];
  engine::SceneObject* previous = ResolveTarget(before);
  const engine::UiTransform* previousRect = previous ? engine::UiTransform::Find(*previous) : nullptr;
  // Stepping back helps only if the earlier control can be seen. Otherwise the current path stays,
  // and the test is repeated in later frames.
  if (!previousRect || !previous->ActiveInHierarchy() || !previousRect->IsVisible()) return;
  // The control went away with its window: point at the one that brings it back.
  before.isChecked = false;
  _goneSince = -1.0;
  UpdateTutorial();
}

// Runs late in the frame so that windows opened during it are already there. It finds the control
// or its fallback, asks whether it can be seen and pressed, and then either places the overlay or
// hides it until a later frame succeeds.
void TutorialController::OnLateFrame() {
  if (!isTutorial || endTutorial || !canUseTutorial || _waitingCloseUI) return;
  Tutorial* lesson = WalkedLesson();
  if (!lesson || _walkPath < 0 || _walkPath >= static_cast<int32_t>(lesson->tutorialPaths.size())) return;
  TutorialPath& path = lesson->tutorialPaths[_walkPath];
  engine::SceneObject* target = ResolveTarget(path);
  // Something to do first (the control can't be used yet, or its window isn't open): the
  // fallback shows the way there.
  const bool elsewhere = !path.fallback.empty() && (!target || !target->ActiveInHierarchy() || !TargetReady(*target));
  const std::string& wantedHint = elsewhere ? path.fallbackDescription : path.description;
  if (elsewhere)
    if (engine::SceneObject* other = FindTarget(path.fallback)) target = other;
  // The label is set only when the key changes, not in each frame.
  if (wantedHint != _hintKey) {
    _hintKey = wantedHint;
    if (engine::Label* text = _tutorialText.Get())
      if (!_hintKey.empty()) text->SetText(LocalizationManager::Of(GetWorld()).Localize(_hintKey));
    ShowHint(_shown && !_hintKey.empty());
  }
  const engine::UiTransform* rect = target ? engine::UiTransform::Find(*target) : nullptr;
  // A control scrolled out of its list would get the hand over whatever lies there instead:
  // the list brings it into view first, and the hand follows once it is there.
  const bool scrolledAway = target && rect && !RevealInLists(*target, *rect);
  bool onScreen =
      target && !scrolledAway && !Covered(*target) && rect && target->ActiveInHierarchy() && rect->IsVisible();
  if (onScreen && UnderAnotherControl(*target, *rect)) {
    // A press in the hole would go to the control on top: no hand until the way is clear.
    onScreen = false;
    const double now = GetWorld().GetClock().Time();
    // The view is moved again only while the lesson that supplied the callback is running, and at
    // most once every three seconds, so that the camera isn't pulled at in each frame.
    if (_bringIntoView && AdditionalRunning(_bringIntoViewLesson) && now - _broughtAt >= kBringAgainAfter) {
      _broughtAt = now;
      _bringIntoView();
    }
  }
  if (!onScreen) {
    if (_shown) {
      const std::string hint = _hintKey;
      ChangeTutorialEnableState(false, nullptr);
      _hintKey = hint;
    }
    return;
  }
  ChangeTutorialEnableState(true, target);
  PlaceOverlay(*target);
  if (path.press) WatchPress(*target);
}

bool TutorialController::RevealInLists(engine::SceneObject& target, const engine::UiTransform& rect) {
  bool inView = true;
  for (engine::SceneObject* above = target.Parent(); above; above = above->Parent())
    if (engine::ScrollView* list = above->GetComponent<engine::ScrollView>(); list && list->IsActiveAndEnabled())
      inView = list->Reveal(rect) && inView;
  return inView;
}

bool TutorialController::UnderAnotherControl(const engine::SceneObject& target, const engine::UiTransform& rect) const {
  const engine::UiRect area = rect.ScreenRect();
  // Only the middle of the control is tested, so something lying over an edge doesn't count as in
  // the way.
  const engine::SceneObject* hit = engine::UiSystem::Get(GetWorld()).HitTest(area.Min() + 0.5f * area.Size());
  if (!hit) return false;
  // The control itself, a part of it, or what holds it.
  for (const engine::SceneObject* above = hit; above; above = above->Parent())
    if (above == &target) return false;
  // A hit on something that holds the control is accepted, because a container catching the press
  // isn't another control on top.
  for (const engine::SceneObject* above = &target; above; above = above->Parent())
    if (above == hit) return false;
  // The tutorial's own dimming lies over everything but the hole.
  if (const engine::SceneObject* overlay = _overlay.Get())
    for (const engine::SceneObject* above = hit; above; above = above->Parent())
      if (above == overlay) return false;
  return true;
}

bool TutorialController::Covered(const engine::SceneObject& target) const {
  // A control of the island's screen waits while a window lies over it; a control of that
  // window is what the step points at. Popups are small and close by themselves or with one
  // press: the hand stays.
  // What is on screen decides, not the menu flag: a window opened past the flag (or a flag
  // left set by a closed one) would otherwise put the hole over that window's buttons.
  const UIPanelsController* panels = UIPanelsController::Instance();
  if (!panels) return false;
  // Window 0 is the stack's "nothing open" entry.
  bool anyShown = false;
  for (int i = 1; i < static_cast<int>(panels->Windows().size()) && !anyShown; ++i) anyShown = panels->IsWindowShown(i);
  if (!anyShown) return false;
  for (const engine::SceneObject* above = &target; above; above = above->Parent()) {
    if (above == &panels->Object()) return false;  // a popup's control
    // A control inside a window that is shown isn't covered. The loop climbs from the control
    // through its parents, so any depth below the panel counts.
    for (int i = 0; i < static_cast<int>(panels->Windows().size()); ++i)
      if (panels->Windows()[i].panel.Get() == above && panels->IsWindowShown(i)) return false;
  }
  return true;
}

// A target without a button counts as ready; one with a button must be interactable.
bool TutorialController::TargetReady(engine::SceneObject& target) const {
  const engine::Button* button = target.GetComponent<engine::Button>();
  if (button && !button->IsInteractable()) return false;
  // The fast button offers nothing until the first land is bought.
  if (target.Name() == "_fastUpgradeButton")
    if (const GameController* game = GameController::Instance()) return game->CurrentFastOffer().available;
  return true;
}

void TutorialController::WatchPress(engine::SceneObject& target) {
  // Each control is subscribed once. OnLateFrame calls this in every frame the control is shown,
  // and the subscriptions last as long as this component, so without the list one press would run
  // many callbacks.
  for (const auto& watched : _pressWatched)
    if (watched.Get() == &target) return;
  engine::Button* button = target.GetComponent<engine::Button>();
  if (!button) return;
  _pressWatched.push_back(target.GetHandle());
  const engine::Handle<engine::SceneObject> pressed = target.GetHandle();
  button->onClick.Subscribe(Lifetime(), [this, pressed] {
    Tutorial* lesson = WalkedLesson();
    // The state is looked at when the press comes, not when it was subscribed: the callback
    // outlives its path, so a later press on the same button counts only if that button is the
    // control being shown.
    if (!lesson || !_shown || !canUseTutorial || _walkPath < 0) return;
    TutorialPath& path = lesson->tutorialPaths[static_cast<size_t>(_walkPath)];
    if (!path.press || _currentTransform.Get() != pressed.Get()) return;
    path.isChecked = true;
    UpdateTutorial();
  });
}

void TutorialController::PlaceOverlay(engine::SceneObject& target) {
  engine::SceneObject* overlay = _overlay.Get();
  const engine::UiTransform* targetRect = engine::UiTransform::Find(target);
  const engine::UiTransform* overlayRect = overlay ? engine::UiTransform::Find(*overlay) : nullptr;
  if (!targetRect || !overlayRect) return;
  // The rectangles are read right after the layout is brought up to date; otherwise the hole could
  // lie where the control was before this frame's changes.
  engine::UiSystem::Get(GetWorld()).UpdateLayout();
  const engine::UiRect screen = overlayRect->ScreenRect();
  if (screen.width <= 0.0f || screen.height <= 0.0f) return;
  const engine::Canvas* canvas = overlayRect->RootCanvas();
  const float pad = kHolePadding * (canvas ? canvas->Scale() : 1.0f);
  const engine::UiRect hole = targetRect->ScreenRect();
  // On a 1000 by 2000 screen at scale 1, a control at x 400, y 1500, 200 wide and 100 high gives
  // u0 = 388 / 1000 = 0.388, u1 = 0.612, v0 = 1488 / 2000 = 0.744 and v1 = 0.806. Using u0 and v0
  // as lower bounds keeps the hole from turning inside out when the control lies off screen.
  const float u0 = std::clamp((hole.x - pad - screen.x) / screen.width, 0.0f, 1.0f);
  const float u1 = std::clamp((hole.x + hole.width + pad - screen.x) / screen.width, u0, 1.0f);
  const float v0 = std::clamp((hole.y - pad - screen.y) / screen.height, 0.0f, 1.0f);
  const float v1 = std::clamp((hole.y + hole.height + pad - screen.y) / screen.height, v0, 1.0f);
  const auto place = [](engine::SceneObject* object, glm::vec2 min, glm::vec2 max) {
    if (!object) return;
    engine::UiTransform& rect = engine::UiTransform::Of(*object);
    // Unchanged anchors are left alone, since this runs in each frame the control is shown.
    if (rect.AnchorMin() == min && rect.AnchorMax() == max) return;
    rect.SetAnchors(min, max);
    rect.SetOffsets(glm::vec2(0.0f), glm::vec2(0.0f));
  };
  // Top and bottom take the full width and left and right only the height of the hole, so the four
  // pieces meet without overlapping and no strip is dimmed twice.
  place(_dimTop.Get(), {0.0f, 0.0f}, {1.0f, v0});
  place(_dimBottom.Get(), {0.0f, v1}, {1.0f, 1.0f});
  place(_dimLeft.Get(), {0.0f, v0}, {u0, v1});
  place(_dimRight.Get(), {u1, v0}, {1.0f, v1});
  place(_frame.Get(), {u0, v0}, {u1, v1});
  const glm::vec2 centre{hole.x + 0.5f * hole.width, hole.y + 0.5f * hole.height};
  if (engine::SceneObject* hand = _thumbTransform.Get()) {
    const float scale = canvas ? canvas->Scale() : 1.0f;
    engine::UiTransform::Of(*hand).SetScreenPosition(centre + kHandOffset * scale);
  }
  // The hint stands in the half of the screen the control leaves free.
  if (engine::SceneObject* card = _textObject.Get()) {
    engine::UiTransform& rect = engine::UiTransform::Of(*card);
    const bool targetLow = centre.y > screen.y + 0.5f * screen.height;
    // Screen y grows downwards. In the example above the centre is at 1550, below the middle at
    // 1000, so the card goes to 0.30, in the upper half.
    const glm::vec2 anchor{0.5f, targetLow ? 0.30f : 0.70f};
    if (rect.AnchorMin() != anchor) {
      rect.SetAnchors(anchor, anchor);
      rect.SetAnchoredPosition(glm::vec2(0.0f));
    }
  }
}

}  // namespace game

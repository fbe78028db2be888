// developer_helper.cpp - the panel's buttons.
#include "game/services/developer/developer_helper.h"

#include <string>
#include <string_view>

#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/input.h"
#include "engine/scene/fields.h"
#include "engine/time/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/group_settings.h"
#include "game/core/level_part_handler.h"
#include "game/features/daily_rewards/daily_rewards_controller.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "game/world/camera_controller.h"
#include "game/world/day_night_cycle.h"
#include "game/world/orbit_camera.h"

namespace game {

// Drives a panel of developer shortcuts that swap the player's interface for the developer's, move
// the camera, raise levels for free and simulate rewards. OnCreate settles the mode and records
// the camera's starting pose; OnStart fills the empty lists from the game, binds the buttons and
// applies the mode; OnFrame watches for the key chord. The level actions later walk the lists
// gathered at start. Apart from the mode switch itself, the button actions return at once while
// isEnable is false, so that flag is the gate to keep in front of a new one.
DeveloperHelper* DeveloperHelper::Instance(engine::World& world) { return world.FindFirst<DeveloperHelper>(true); }

// Each plain value passes its current content as the default, so a field left out of the scene
// keeps what the class set.
void DeveloperHelper::Load(engine::Fields& f) {
  isEnable = f.Bool("isEnable", isEnable);
  f.RefList("_targetPositions", _targetPositions);
  f.RefList("_treesControllers", _treesControllers);
  f.RefList("_stonesControllers", _stonesControllers);
  f.RefList("_humansControllers", _humansControllers);
  f.RefList("_animalsControllers", _animalsControllers);
  f.RefList("_buildingsControllers", _buildingsControllers);
  f.RefList("_islandPartsControllers", _islandPartsControllers);
  f.RefList("_developersUI", _developersUI);
  f.RefList("_playerUI", _playerUI);
  _simulateHours = f.Float("_simulateHours", _simulateHours);
  _hiddenReward = f.Int("_hiddenReward", _hiddenReward);
  if (f.Has("_buttons")) {
    engine::Fields buttons = f.Record("_buttons");
    const nlohmann::json& data = buttons.Data();
    if (data.is_object()) {
      // Ref receives a reference to a handle inside the vector. Reserving room for the whole
      // record keeps later push_backs from moving the elements under such a reference.
      _buttons.reserve(data.size());
      for (auto it = data.begin(); it != data.end(); ++it) {
        _buttons.push_back({it.key(), {}});
        buttons.Ref(it.key(), _buttons.back().object);
      }
    }
  }
}

void DeveloperHelper::OnCreate() {
  engine::World& world = GetWorld();
  // Ctrl+Shift+D in the window switches the mode (the window feeds this service).
  chords_ = world.FindService<engine::KeyChordInput>();
  if (!chords_) chords_ = world.SetService(std::make_unique<engine::KeyChordInput>());
  // The service can only turn the mode on: a scene that sets isEnable stays in developer mode even
  // when the service says off.
  if (const auto* mode = world.FindService<DeveloperMode>()) isEnable = isEnable || mode->on;
  if (engine::TouchCamera* camera = Camera()) {
    // This pose is where ReturnCamera flies back to, so it is taken before any camera mode can
    // move the camera.
    _startPositionCamera = camera->Object().Position();
    _startRotationCamera = camera->Object().EulerAngles();
  }
}

void DeveloperHelper::OnFrame() {
  if (chords_ && chords_->Take(kChordLetter)) ChangeDeveloperModeState();
}

void DeveloperHelper::OnStart() {
  FillLinesFromGame();
  BindButtons();
  ApplyVisibility();
  // Only developer mode leaves the guidance out; a shipped game (mode off) is guided.
  if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->SetEndTutorial(isEnable);
  if (isEnable) engine::Log::Info("Developer mode is on");
}

// Only empty lists are filled, so lines set in the scene win over the game's.
void DeveloperHelper::FillLinesFromGame() {
  // The viewpoints stand on each island: "DeveloperViewpoint1" .. 4 of the location's scene.
  if (_targetPositions.empty()) {
    for (int i = 1; i <= 4; ++i) {
      engine::SceneObject* point = GetWorld().FindObject("DeveloperViewpoint" + std::to_string(i), true);
      // Stops at the first gap: with points 1, 2 and 4 in the scene, only 1 and 2 are taken.
      if (!point) break;
      _targetPositions.push_back(point->GetHandle());
    }
  }
  const GameController* game = GameController::Instance();
  if (!game) return;
  if (_islandPartsControllers.empty()) _islandPartsControllers = game->islandPartHandlers;
  if (_humansControllers.empty()) _humansControllers = game->humansHandlers;
  if (_animalsControllers.empty()) _animalsControllers = game->animalHandlers;
  if (_buildingsControllers.empty()) _buildingsControllers = game->buildingsHandlers;
  // Trees and stones are treated as a pair: if the scene sets either list, neither is filled from
  // the game.
  if (!_treesControllers.empty() || !_stonesControllers.empty()) return;
  for (const auto& line : game->enviromentHandlers) {
    const GroupController* controller = line.Get();
    if (!controller) continue;
    const std::string& name = controller->Object().Name();
    // Lines are sorted by a case-sensitive part of the object's name. One that holds neither word
    // is left out of both lists.
    if (name.find("Tree") != std::string::npos) _treesControllers.push_back(line);
    if (name.find("Stone") != std::string::npos) _stonesControllers.push_back(line);
  }
}

void DeveloperHelper::BindButtons() {
  struct Action {
    std::string_view name;
    void (*run)(DeveloperHelper&);
  };
  // The lambdas capture nothing, so they convert to plain function pointers and the table can be a
  // compile-time constant. A new button needs a row here and a key of the same name in "_buttons".
  static constexpr Action kActions[] = {
      {"mode", [](DeveloperHelper& d) { d.ChangeDeveloperModeState(); }},
      {"time", [](DeveloperHelper& d) { d.ChangeTimeState(); }},
      {"zoom", [](DeveloperHelper& d) { d.ChangeZoomMode(); }},
      {"camera", [](DeveloperHelper& d) { d.ChangeCameraMode(); }},
      {"island", [](DeveloperHelper& d) { d.OpenIsland(); }},
      {"trees", [](DeveloperHelper& d) { d.OpenAllObjects(0); }},
      {"stones", [](DeveloperHelper& d) { d.OpenAllObjects(1); }},
      {"humans", [](DeveloperHelper& d) { d.OpenAllObjects(2); }},
      {"animals", [](DeveloperHelper& d) { d.OpenAllObjects(3); }},
      {"buildings", [](DeveloperHelper& d) { d.OpenAllObjects(4); }},
      {"daily", [](DeveloperHelper& d) { d.SimulateDailyTime(); }},
      {"hidden", [](DeveloperHelper& d) { d.CollectHiddenObjects(); }},
  };
  for (const ButtonRef& ref : _buttons) {
    engine::SceneObject* object = ref.object.Get();
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    // An entry without a live button is skipped before its name is checked, so an unknown action
    // is reported only for a button that exists.
    if (!button) continue;
    bool known = false;
    for (const Action& action : kActions) {
      if (action.name != ref.action) continue;
      known = true;
      // The handler keeps `this`, hence the subscription is tied to Lifetime(). The function
      // pointer is copied, as `action` is only the loop's reference.
      button->onClick.Subscribe(Lifetime(), [this, run = action.run] { run(*this); });
    }
    if (!known) engine::Log::Error("DeveloperHelper: \"_buttons\" names an unknown action \"" + ref.action + "\"");
  }
}

// ---- the mode ------------------------------------------------------------------------------

void DeveloperHelper::ApplyVisibility() {
  for (const auto& handle : _developersUI)
    if (engine::SceneObject* object = handle.Get()) object->SetActive(isEnable);
  for (const auto& handle : _playerUI) {
    engine::OpacityGroup* group = handle.Get();
    if (!group) continue;
    // The player's groups are made transparent, not inactive, so their input must be switched off
    // as well or unseen controls could still take touches.
    group->SetAlpha(isEnable ? 0.0f : 1.0f);
    group->SetInteractable(!isEnable);
    group->SetBlocksInput(!isEnable);
  }
  UIPanelsController* panels = UIPanelsController::Instance();
  if (!panels) return;
  if (isEnable)
    panels->ChangeWindow(kWindowIndex);
  else if (panels->IsWindowShown(kWindowIndex))  // another feature's window stays as it is
    panels->CloseAllWindows();
}

void DeveloperHelper::ChangeDeveloperModeState() {
  isEnable = !isEnable;
  ApplyVisibility();
}

void DeveloperHelper::ChangeTimeState() {
  if (!isEnable) return;
  if (auto* cycle = GetWorld().FindFirst<DayNightCycle>()) cycle->ChangeTimeOfDay();
}

void DeveloperHelper::ChangeZoomMode() {
  if (!isEnable) return;
  if (engine::TouchCamera* camera = Camera()) camera->enableZoom = !camera->enableZoom;
}

// ---- the camera ----------------------------------------------------------------------------

engine::TouchCamera* DeveloperHelper::Camera() const {
  // The game controller's camera is preferred; the world search covers a missing controller or an
  // empty handle.
  if (const GameController* game = GameController::Instance())
    if (engine::TouchCamera* camera = game->touchCamera.Get()) return camera;
  return GetWorld().FindFirst<engine::TouchCamera>(true);
}

void DeveloperHelper::ChangeCameraMode() {
  if (!isEnable) return;
  // The modes run in a ring: 0 is the touch camera, 1 the orbit camera, 2 to 5 the four
  // viewpoints, and after 5 comes 0 again.
  _cameraModeState = _cameraModeState >= 5 ? 0 : _cameraModeState + 1;
  engine::TouchCamera* camera = Camera();
  CameraController* controller = CameraController::Instance();
  if (camera) camera->SetEnabled(_cameraModeState == 0);
  if (controller) controller->isEnable = _cameraModeState == 0;
  if (OrbitCamera* orbit = camera ? camera->Object().GetComponent<OrbitCamera>() : nullptr) {
    orbit->SetEnabled(_cameraModeState == 1);
    orbit->isEnable = _cameraModeState == 1;
    orbit->target = {};
  }
  if (_cameraModeState >= 2) {
    const size_t index = static_cast<size_t>(_cameraModeState - 2);
    // Mode 4 gives index 2, the third viewpoint. If the list is shorter or the point is gone, the
    // camera is not moved.
    engine::SceneObject* point = index < _targetPositions.size() ? _targetPositions[index].Get() : nullptr;
    if (point && controller) controller->SetCamOnTarget(*point);
  }
  // A flight still under way is stopped first; otherwise it would re-enable the touch camera at
  // its end, even in another mode. The stopped routine never reaches its own reset, so returning_
  // is cleared here.
  StopRoutine(returnRoutine_);
  returning_ = false;
  // ReturnCamera uses Camera() without a null test, so it may be started only when a camera was
  // found.
  if (_cameraModeState == 0 && camera) {
    camera->maxZoom = kReturnMaxZoom;
    returnRoutine_ = StartRoutine(ReturnCamera());
  }
}

engine::Routine DeveloperHelper::ReturnCamera() {
  // A handle, not a pointer, because the camera can be destroyed during the wait; it is tested
  // again after the co_await.
  engine::Handle<engine::TouchCamera> camera = Camera()->HandleAs<engine::TouchCamera>();
  returning_ = true;
  // ChangeCameraMode has just enabled the touch camera. It is held off here for the length of the
  // flight, so touches do not pull against the movement.
  camera->SetEnabled(false);
  camera->FlyTo(_startPositionCamera, _startRotationCamera, static_cast<float>(kCameraReturnTime));
  co_await engine::Seconds(kCameraReturnTime);
  returning_ = false;
  if (!camera) co_return;
  camera->SetEnabled(true);
  camera->ResetReferencePlanes();
  camera->RecomputeBoundaries();
}

// ---- free levels ---------------------------------------------------------------------------

bool DeveloperHelper::RaiseFirst(const std::vector<engine::Handle<GroupController>>& lines, int32_t levels) {
  for (const auto& handle : lines) {
    GroupController* line = handle.Get();
    // Skips lines that are gone, may not rise or are already full, so one press raises the first
    // line that still has room. The result tells the caller whether anything changed.
    if (!line || !line->CanGetNextLevel(-1) || line->currentLevel >= line->maxLevel) continue;
    line->UpdateLevel(true, true, levels);
    return true;
  }
  return false;
}

// The first step opens a closed part with one level, then steps are of three, cut short at the
// maximum. With a maximum of 10, level 0 goes to 1, then 4, 7 and 10; from level 8 the step is 2.
int32_t DeveloperHelper::OpenIslandStep(int32_t currentLevel, int32_t maxLevel) {
  if (currentLevel >= maxLevel) return 0;
  if (currentLevel <= 0) return 1;
  if (maxLevel >= currentLevel + 3) return 3;
  return maxLevel - currentLevel;
}

void DeveloperHelper::OpenIsland() {
  // Free levels: a shipped game (mode off) never hands them out, whatever presses this.
  if (!isEnable) return;
  GameController* game = GameController::Instance();
  if (!game) return;
  // One press raises one part, the first with levels left. Only when no part can rise does the
  // press fall through to the island lines below, and the counter grows only if something was
  // raised.
  for (const auto& handle : game->LevelParts) {
    LevelPartHandler* part = handle.Get();
    if (!part) continue;
    const int32_t added = OpenIslandStep(part->currentLevel, part->maxLevel);
    if (added <= 0) continue;
    part->UpdateLevel(true, true, added, false);
    EventCounters::Of(GetWorld()).Add("developerLevels");
    return;
  }
  if (RaiseFirst(_islandPartsControllers, 10)) EventCounters::Of(GetWorld()).Add("developerLevels");
}

// Trees and stones are opened whole, every line in one press. Humans, animals and buildings
// advance one line per press, the first that can still rise.
void DeveloperHelper::OpenAllObjects(int32_t id) {
  if (!isEnable) return;
  const auto openAll = [](const std::vector<engine::Handle<GroupController>>& lines) {
    for (const auto& handle : lines)
      if (GroupController* line = handle.Get()) line->UpdateAllLevels(false);
  };
  const auto raise = [](const std::vector<engine::Handle<GroupController>>& lines) {
    for (const auto& handle : lines) {
      GroupController* line = handle.Get();
      if (!line || !line->CanGetNextLevel(-1) || line->currentLevel >= line->maxLevel) continue;
      // The step is the group's own _levelsBetween, or a single level when the line has no
      // settings.
      line->UpdateLevel(true, true, line->groupSettings ? line->groupSettings->_levelsBetween : 1);
      return;
    }
  };
  switch (id) {
    case 0: openAll(_treesControllers); break;
    case 1: openAll(_stonesControllers); break;
    case 2: raise(_humansControllers); break;
    case 3: raise(_animalsControllers); break;
    case 4: raise(_buildingsControllers); break;
    default: break;
  }
}

void DeveloperHelper::SimulateDailyTime() {
  if (!isEnable) return;
  // The hours come from the scene's _simulateHours; without a daily rewards controller the press
  // does nothing.
  if (DailyRewardsController* daily = DailyRewardsController::Instance()) daily->SimulateTime(_simulateHours);
}

void DeveloperHelper::CollectHiddenObjects() {
  if (!isEnable) return;
  // Passes on the scene's _hiddenReward, and does nothing in a location without the hidden objects
  // feature.
  if (HiddenObjects* hidden = FindFeature<HiddenObjects>(GetWorld())) hidden->CollectRewardDeveloper(_hiddenReward);
}

}  // namespace game

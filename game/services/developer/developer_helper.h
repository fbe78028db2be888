// developer_helper.h - the makers' panel (window 16): with developer mode on it hides the
// player's interface, leaves the tutorial out, and offers buttons that open island parts and
// lines, switch day and night, allow zoom and step through camera viewpoints.
//
//   island --developer          (island-sim --developer): the location starts in developer mode
//   Ctrl+Shift+D in the window  switches the mode on and off
//   if (auto* panel = FindFeature<DeveloperPanel>(world); panel && panel->IsOn()) ...
//
// Shipped with the mode off, and then nothing here acts: every button checks the mode, the
// free levels of OpenIsland too, and the tutorial runs (it is told endTutorial = isEnable).
// The mode comes from the authored "isEnable" or, for the run, from the world's DeveloperMode.
//
// Camera modes 0..5: 0 the touch camera (flies home over 2 s), 1 the orbit camera, 2..5 the
// viewpoints "_targetPositions"[mode - 2].
//
// Authored fields: "isEnable", "_targetPositions" (objects; empty: the location's
// "DeveloperViewpoint1" .. "DeveloperViewpoint4"), "_treesControllers",
// "_stonesControllers", "_humansControllers", "_animalsControllers", "_buildingsControllers",
// "_islandPartsControllers" (lines; empty: taken from the game controller's lists, the trees
// and stones being its Enviroment lines whose names say "Tree" or "Stone"), "_developersUI"
// (objects shown only in developer mode), "_playerUI" (opacity groups of the player's
// interface), "_buttons" (a record of button objects by action: "mode", "time", "zoom",
// "camera", "island", "trees", "stones", "humans", "animals", "buildings", "daily",
// "hidden"), "_simulateHours" (24), "_hiddenReward" (10).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "game/core/feature_operations.h"

namespace engine {
class KeyChordInput;
class SceneObject;
class OpacityGroup;
class TouchCamera;
}  // namespace engine

namespace game {

class GroupController;

// The run's developer mode (island --developer); absent: as authored.
struct DeveloperMode {
  bool on = false;
};

class DeveloperHelper final : public engine::Component, public DeveloperPanel {
 public:
  static constexpr int kWindowIndex = 16;
  static constexpr float kReturnMaxZoom = 110.0f;
  static constexpr double kCameraReturnTime = 2.0;
  static constexpr char kChordLetter = 'D';  // Ctrl+Shift+D in the window

  bool isEnable = false;
  std::vector<engine::Handle<engine::SceneObject>> _targetPositions;
  std::vector<engine::Handle<GroupController>> _treesControllers, _stonesControllers, _humansControllers,
      _animalsControllers, _buildingsControllers, _islandPartsControllers;
  std::vector<engine::Handle<engine::SceneObject>> _developersUI;
  std::vector<engine::Handle<engine::OpacityGroup>> _playerUI;
  float _simulateHours = 24.0f;
  int32_t _hiddenReward = 10;

  static DeveloperHelper* Instance(engine::World& world);

  bool IsOn() const override { return isEnable; }

  void ChangeDeveloperModeState();
  void ChangeTimeState();
  void ChangeZoomMode();
  void ChangeCameraMode();
  void OpenIsland();
  void OpenAllObjects(int32_t id);
  void SimulateDailyTime();
  void CollectHiddenObjects();

  // Levels OpenIsland gives a level part: 1 to a new one, then 3 at a time, then the rest up
  // to its maximum; 0 for a finished one.
  static int32_t OpenIslandStep(int32_t currentLevel, int32_t maxLevel);

  int32_t CameraModeState() const { return _cameraModeState; }
  bool ReturningCamera() const { return returning_; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ApplyVisibility();
  void FillLinesFromGame();
  void BindButtons();
  engine::Routine ReturnCamera();
  engine::TouchCamera* Camera() const;
  static bool RaiseFirst(const std::vector<engine::Handle<GroupController>>& lines, int32_t levels);

  struct ButtonRef {
    std::string action;
    engine::Handle<engine::SceneObject> object;
  };
  std::vector<ButtonRef> _buttons;
  glm::vec3 _startPositionCamera{0.0f};
  glm::vec3 _startRotationCamera{0.0f};
  int32_t _cameraModeState = 0;
  bool returning_ = false;
  engine::RoutineHandle returnRoutine_;
  engine::KeyChordInput* chords_ = nullptr;  // a world service: lives as long as the world
};

}  // namespace game

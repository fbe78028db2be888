// loading_controller.h - the loading screen: loads a scene over the next frames and shows how
// far it has come.
//
//   LoadingController* loading = LoadingController::Instance();
//   loading->UpdateProgressFake(4);    // the start-up's simulated run to full
//   loading->AsyncLoad("location1");   // or AsyncLoad(1): by build index
//
// The screen lives on a persistent object made by the start-up scene, so a load started from
// one scene keeps the bar moving until the next scene is there. Once the new scene has run
// its first frame the screen fades out and hides itself (Reset(true)); a failed load is logged
// and the screen hides too, so the player is left in the scene they were in.
//
// The bar shows the load's progress divided by 0.9 (the scene manager stops at 0.9 until it
// activates the scene) and never runs backwards while one loading screen is up: after the
// simulated run it stays full through the real load. A highlight runs along the bar every
// frame the screen is shown, so even a bar that waits (for the terms, say) is seen to be alive.
//
// Authored fields: "_loadingStateText" (object with a Label), "_loadingSlider" (object with a
// Slider), "_canvas" (the object shown and hidden; with an OpacityGroup it fades),
// "_shine" (optional: an object moved along the bar), "_fadeTime" (seconds, default 0.25).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/tween/tween_manager.h"

namespace engine {
class SceneObject;
class SceneLoadOperation;
class Label;
class Slider;
}  // namespace engine

namespace game {

class LoadingController : public engine::Component {
 public:
  static constexpr float kActivationProgress = 0.9f;  // what a load reports before activation
  static constexpr float kShinePeriod = 1.4f;         // seconds of one run of the highlight

  engine::Handle<engine::SceneObject> _loadingStateText;
  engine::Handle<engine::SceneObject> _loadingSlider;
  engine::Handle<engine::SceneObject> _canvas;
  engine::Handle<engine::SceneObject> _shine;
  float _fadeTime = 0.25f;

  // The loading screen of the world (persistent objects included); null when there is none.
  static LoadingController* Instance();

  // Shows the screen with "Loading.Loading" and loads the scene by build index or by name.
  void AsyncLoad(int index);
  void AsyncLoad(std::string_view name);
  // Runs the bar from where it is to full over `duration` seconds, with "Loading.Loading".
  void UpdateProgressFake(float duration);
  // Shows the screen with "Loading.LoadingDLC".
  void WWWLoad();
  // close: hides the screen. The bar goes back to 0 either way.
  void Reset(bool close);
  void ChangeLoadingState(std::string_view text);
  void UpdateProgress(float progress);

  // The bar's value for a load's progress.
  static float BarValue(float loadProgress);
  float Progress() const;
  bool IsShown() const;
  bool IsLoading() const { return _loading != nullptr; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnFrame() override;

 private:
  void Show();
  void StartLoad(std::shared_ptr<engine::SceneLoadOperation> operation);
  engine::Routine LoadRoutine(std::shared_ptr<engine::SceneLoadOperation> operation);
  engine::Routine HideRoutine();
  engine::Label* StateLabel() const;
  engine::Slider* Bar() const;
  void SetCanvasAlpha(float alpha);

  std::shared_ptr<engine::SceneLoadOperation> _loading;
  engine::RoutineHandle _routine;
  engine::TweenHandle _fake;
  float _shineTime = 0.0f;
};

}  // namespace game

// loading_controller.cpp - the loading screen.
#include "game/features/locations/loading_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/clock.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_transform.h"
#include "game/core/game_texts.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Drives the loading screen from the request for a scene to the fade-out. Both AsyncLoad overloads
// show the canvas, set the text and hand the scene manager's operation to StartLoad, which runs
// LoadRoutine: it polls the operation once a frame, fills the bar and ends in Reset. The slider
// itself holds the progress, so the simulated tween and the real load read and write the same
// value. OnFrame moves the highlight independently of any load, as long as the canvas is visible.
LoadingController* LoadingController::Instance() {
  static engine::SingleInstance<LoadingController> instance;
  return instance.Get();
}

void LoadingController::Load(engine::Fields& f) {
  f.Ref("_loadingStateText", _loadingStateText);
  f.Ref("_loadingSlider", _loadingSlider);
  f.Ref("_canvas", _canvas);
  f.Ref("_shine", _shine);
  _fadeTime = std::max(0.0f, f.Float("_fadeTime", _fadeTime));
}

engine::Label* LoadingController::StateLabel() const {
  engine::SceneObject* object = _loadingStateText.Get();
  return object ? object->GetComponent<engine::Label>() : nullptr;
}

engine::Slider* LoadingController::Bar() const {
  engine::SceneObject* object = _loadingSlider.Get();
  return object ? object->GetComponent<engine::Slider>() : nullptr;
}

float LoadingController::BarValue(float loadProgress) {
  // std::clamp would let NaN through, so anything not finite counts as no progress. Otherwise 0.45
  // gives 0.5, and 0.9 or more gives a full bar.
  if (!std::isfinite(loadProgress)) return 0.0f;
  return std::clamp(loadProgress / kActivationProgress, 0.0f, 1.0f);
}

float LoadingController::Progress() const {
  const engine::Slider* bar = Bar();
  return bar ? bar->Value() : 0.0f;
}

bool LoadingController::IsShown() const {
  const engine::SceneObject* canvas = _canvas.Get();
  return canvas && canvas->ActiveInHierarchy();
}

void LoadingController::SetCanvasAlpha(float alpha) {
  if (engine::SceneObject* canvas = _canvas.Get())
    if (auto* group = canvas->GetComponent<engine::OpacityGroup>()) group->SetAlpha(alpha);
}

void LoadingController::Show() {
  // The last fade leaves the group almost transparent, so the alpha is restored before the canvas
  // becomes active; otherwise the screen would return nearly invisible.
  SetCanvasAlpha(1.0f);
  if (engine::SceneObject* canvas = _canvas.Get()) canvas->SetActive(true);
}

void LoadingController::ChangeLoadingState(std::string_view text) {
  if (engine::Label* label = StateLabel()) label->SetText(text);
}

void LoadingController::UpdateProgress(float progress) {
  if (engine::Slider* bar = Bar()) bar->SetValueWithoutNotify(progress);
}

void LoadingController::UpdateProgressFake(float duration) {
  ChangeLoadingState(LocalizationManager::Of(GetWorld()).Localize(GameTexts::LoadingTitle));
  _fake.Kill();
  _fake = engine::TweenManager::Of(GetWorld())
              .Float(this, [this] { return Progress(); }, [this](float v) { UpdateProgress(v); }, 1.0f,
                     std::max(0.0f, duration))
              .SetOwner(Lifetime());
}

void LoadingController::WWWLoad() {
  Show();
  ChangeLoadingState(LocalizationManager::Of(GetWorld()).Localize(GameTexts::LoadingLoadingDLC));
}

void LoadingController::Reset(bool close) {
  // The tween must end before the bar is set to 0, or its next step would raise the bar again.
  _fake.Kill();
  if (close)
    if (engine::SceneObject* canvas = _canvas.Get()) canvas->SetActive(false);
  UpdateProgress(0.0f);
}

void LoadingController::AsyncLoad(int index) {
  engine::SceneManager* scenes = GetWorld().FindService<engine::SceneManager>();
  if (!scenes) {
    engine::Log::Error(fmt::format("LoadingController: no scene manager to load scene {}", index));
    return;
  }
  Show();
  ChangeLoadingState(LocalizationManager::Of(GetWorld()).Localize(GameTexts::LoadingTitle));
  StartLoad(scenes->LoadSceneAsync(index));
}

void LoadingController::AsyncLoad(std::string_view name) {
  engine::SceneManager* scenes = GetWorld().FindService<engine::SceneManager>();
  if (!scenes) {
    engine::Log::Error(fmt::format("LoadingController: no scene manager to load \"{}\"", name));
    return;
  }
  Show();
  ChangeLoadingState(LocalizationManager::Of(GetWorld()).Localize(GameTexts::LoadingTitle));
  StartLoad(scenes->LoadSceneAsync(name));
}

void LoadingController::StartLoad(std::shared_ptr<engine::SceneLoadOperation> operation) {
  // Ends the routine following an earlier load, which would otherwise go on writing the bar and
  // could hide the screen while this load still runs.
  GetWorld().GetScheduler().Stop(_routine);
  _loading = operation;
  _routine = StartRoutine(LoadRoutine(std::move(operation)));
}

engine::Routine LoadingController::LoadRoutine(std::shared_ptr<engine::SceneLoadOperation> operation) {
  while (!operation->IsDone()) {
    // The larger value wins: with the bar at 0.6, a load reporting 0.45 (0.5 on the bar) changes
    // nothing until it passes 0.54.
    UpdateProgress(std::max(Progress(), BarValue(operation->Progress())));
    co_await engine::NextFrame();
  }
  // From here IsLoading is false, though the screen stays up through the fade; the routine's own
  // pointer keeps the operation alive for the checks below.
  _loading.reset();
  if (operation->Failed()) {
    engine::Log::Error(fmt::format("LoadingController: loading \"{}\" failed; staying where we are",
                                   operation->SceneName()));
    Reset(true);
    co_return;
  }
  UpdateProgress(1.0f);
  // The new scene's first frame (its HUD's first layout) comes before the screen lifts.
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  // Real time: a paused game (time scale 0) must not keep the screen up.
  for (float left = _fadeTime; left > 0.0f; left -= GetWorld().GetClock().RealDeltaTime()) {
    // The loop runs only while left is above 0, so a _fadeTime of 0 never reaches this division.
    // With 0.25 s and frames of 0.1 s the alpha goes 1, 0.6, 0.2, then the screen is hidden.
    SetCanvasAlpha(left / _fadeTime);
    co_await engine::NextFrame();
  }
  Reset(true);
}

void LoadingController::OnFrame() {
  engine::SceneObject* shine = _shine.Get();
  if (!shine || !IsShown()) return;
  _shineTime = std::fmod(_shineTime + static_cast<float>(GetWorld().GetClock().RealDeltaTime()), kShinePeriod);
  // The highlight is a fifth of the bar wide and enters and leaves at its ends.
  const float head = _shineTime / kShinePeriod * 1.2f;
  // At 0.7 s head is 0.6 and the strip covers 0.4 to 0.6 of the bar; at head 1.1 the clamp cuts it
  // to 0.9 to 1.
  engine::UiTransform& rect = engine::UiTransform::Of(*shine);
  rect.SetAnchorMin({std::clamp(head - 0.2f, 0.0f, 1.0f), 0.0f});
  rect.SetAnchorMax({std::clamp(head, 0.0f, 1.0f), 1.0f});
}

}  // namespace game

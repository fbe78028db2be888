// light_controller.cpp - night lights on and off with the day cycle.
#include "game/world/light_controller.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "game/core/event_handler.h"
#include "game/world/day_night_cycle.h"

namespace game {

void LightController::Load(engine::Fields& f) {
  f.Ref("_lightParticles", _lightParticles);
  f.Ref("_gameController", _gameController);
}

void LightController::OnCreate() {
  // An authored reference wins; the child is searched for only when the handle is empty.
  if (!_lightParticles)
    if (engine::SceneObject* lights = Object().Find(kDefaultLightsName)) _lightParticles = lights->GetHandle();
  if (!_lightParticles)
    engine::Log::Error(fmt::format("LightController on \"{}\": no lights object (\"_lightParticles\" or a child \"{}\")",
                                   Object().Name(), kDefaultLightsName));
  if (!_gameController) _gameController = engine::HandleTo(GetWorld().FindFirst<DayNightCycle>(true));
}

// The subscriptions only bring later events, so the present state is applied right after them.
// Without that, lights enabled after dark would keep their old state until the next onNight.
void LightController::OnEnable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  _onDay = events.onDay.Subscribe(Lifetime(), [this] { OnDay(); });
  _onNight = events.onNight.Subscribe(Lifetime(), [this] { OnNight(); });
  ApplyCurrentTime();
}

void LightController::OnStart() { ApplyCurrentTime(); }

// The lights keep their last state while the component is disabled; OnEnable subscribes afresh and
// sets them again.
void LightController::OnDisable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  events.onDay.Unsubscribe(_onDay);
  events.onNight.Unsubscribe(_onNight);
  _onDay = _onNight = 0;
}

void LightController::ApplyCurrentTime() {
  const DayNightCycle* cycle = _gameController.Get();
  // A missing cycle counts as day, which hides the lights.
  if (!cycle || cycle->isDay)
    OnDay();
  else
    OnNight();
}

void LightController::OnDay() {
  // The handle is resolved on each call, so an empty one just skips the change.
  if (engine::SceneObject* lights = _lightParticles.Get()) lights->SetActive(false);
}

void LightController::OnNight() {
  if (engine::SceneObject* lights = _lightParticles.Get()) lights->SetActive(true);
}

// Asks the lights object itself instead of a remembered flag, so a change made elsewhere shows
// too; false without an object.
bool LightController::LightsOn() const {
  const engine::SceneObject* lights = _lightParticles.Get();
  return lights && lights->ActiveSelf();
}

}  // namespace game

// light_controller.h - the night lights of one thing on the island (a fire's glow, lit windows,
// a lamp): shown at night, hidden by day.
//
//   { "type": "LightController", "_lightParticles": "hutLights" }
//   // or leave "_lightParticles" out: the child named "NightLights" is used
//
// The lights follow the hub's onDay and onNight (event_handler.h) while the component is
// enabled; at start, and whenever it is enabled again, they take the day cycle's isDay at
// once, so a light made at night (a stage that appears after dark) is lit straight away.
// Without a day cycle in the scene it is day. Without a lights object nothing happens (one
// log line names the object).
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/signal/signal.h"

namespace game {

class DayNightCycle;

class LightController : public engine::Component {
 public:
  static constexpr const char* kDefaultLightsName = "NightLights";

  engine::Handle<engine::SceneObject> _lightParticles;
  engine::Handle<DayNightCycle> _gameController;  // where isDay is read; found when not authored

  void OnDay();
  void OnNight();
  bool LightsOn() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  void ApplyCurrentTime();

  engine::SubscriptionId _onDay = 0;
  engine::SubscriptionId _onNight = 0;
};

}  // namespace game

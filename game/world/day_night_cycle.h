// day_night_cycle.h - day and night of a location: a change every 200 s, the sky's turn to the
// new hour, the fog colour and the hub's day and night events once the turn has settled.
//
//   DayNightCycle* cycle = GetWorld().FindFirst<DayNightCycle>();
//   if (!cycle->isDay) DimTheLights();
//   cycle->needChangingDay = false;   // the cycle holds the time of day where it is
//
// The first change comes 200 s after the location starts, then every 200 s. A change tells
// the HUD's day-time slider at once and turns the sky (13.5 h for day, 24 h for night) in half
// the time of the check that follows: 1 s after a change to day, 1.5 s after one to night, the
// check finds the sky at a day (6..17 h) or night (from 18 h, or before 6 h) hour, sets the
// fog colour and raises onDay or onNight (event_handler.h). A sky elsewhere by then (someone
// else moved it) raises nothing. Without a sky the check always passes.
//
// While the developer panel is on when the location starts, the cycle does not run.
//
// Authored fields: "sky" (the time of day; found in the scene when not authored),
// "gameController" (whose HUD shows the slider; found in the scene when not authored).
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Sky;
}

namespace game {

class GameController;

class DayNightCycle : public engine::Component {
 public:
  static constexpr float kDayLength = 200.0f;  // seconds between day and night changes

  bool isDay = true;
  bool needChangingDay = true;  // the cycle runs
  engine::Handle<engine::Sky> _skyController;
  engine::Handle<GameController> gameController;

  // Switches between day and night now (nothing while needChangingDay is off).
  void ChangeTimeOfDay();
  // Jumps to the hour now (headless runs that start at night): the sky takes it at once, isDay
  // follows (day from 6 to 18 h), the HUD's slider and the fog are told and onDay or onNight
  // is raised, so everything that follows the cycle sees the new time of day. The 200 s
  // changes carry on from there. An hour that is not a number is logged and ignored.
  void JumpToHour(float hour);
  static bool IsDayHour(float hour) { return hour >= 6.0f && hour < 18.0f; }
  // The settled checks that follow a change.
  void OnDayStartEvent();
  void OnNightStartEvent();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::TimerId _dayTimer = 0;
};

}  // namespace game

// sky.h - the time of day and the light it gives the island.
//
//   auto* sky = world.CreateObject("Sky")->AddComponent<engine::Sky>();
//   sky->SetHour(13.5f);
//   sky->TransitionTo(24.0f, 2.0f);   // to midnight, 2 hours per game second, forward
//   sky->onHourChanged.Subscribe(owner, [](float hour) { ... });
//
// The hour is in [0, 24); 24 reads as 0. A transition always runs forward, through midnight
// when the target is "earlier" (22 -> 2 takes 4 hours), at the given hours per game second
// (or in the given game seconds with TransitionOver); onHourChanged reports the hour every frame
// while it runs, the last report being the target itself, then onTransitionFinished is raised.
// A new transition replaces the running one. Reaching the target hour already (the same hour,
// or 0 and 24) finishes at once.
//
// Light: every change of the hour (and SetGradient, and enabling) writes the world's
// RenderSettings service (made when the world has none): sun direction, colour and intensity,
// ambient, sky colour, where the sun and moon stand, how deep the night is and, while driveFog is set, the fog colour. Between changes nothing is
// written, so a colour the game sets itself stays until the hour moves again. Colours come from
// a gradient of keys by hour, blended linearly and wrapping around midnight: by default clear
// day light at noon, warm light at dawn (6) and dusk (18) and dark blue at night. The sun
// crosses the sky from sunriseHour to sunsetHour; at night the moon, opposite, gives the light,
// so the light always comes from above (never flatter than about 14 degrees).
//
// The moon seen in the sky (RenderSettings::moonBody) keeps its own low arc over the sea
// (moonHeading, moonHeight) so that it shows in a view looking out over the island; the
// night's light still comes from high up.
//
// Scene fields: "hour", "sunriseHour", "sunsetHour", "sunHeading", "sunTilt", "moonHeading",
// "moonHeight", "driveFog",
// "gradient": [{"hour", "sunColor", "sunIntensity", "ambientColor", "skyColor", "fogColor"}]
// (a colour a key leaves out comes from the default gradient at that hour).
// A transition of 3 game seconds or less blends its colours straight from its start hour's to
// its target's (eased in and out) instead of running through the keys between, so the quick
// day and night change never flashes; the hour, the sun and the events run as above.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace engine {

struct RenderSettings;

// One key of the lighting gradient.
struct SkyKey {
  float hour = 12.0f;
  glm::vec3 sunColor{1.0f};
  float sunIntensity = 1.0f;
  glm::vec3 ambientColor{0.5f};
  glm::vec3 skyColor{0.5f};
  glm::vec3 fogColor{0.5f};
};

// The light of one hour.
struct SkyLighting {
  glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};  // the way the light travels (unit, pointing down)
  glm::vec3 sunColor{1.0f};
  float sunIntensity = 1.0f;
  glm::vec3 ambientColor{0.5f};
  glm::vec3 skyColor{0.5f};
  glm::vec3 fogColor{0.5f};
  glm::vec3 sunBody{0.0f, 1.0f, 0.0f};    // towards the sun itself (down while it has set)
  glm::vec3 moonBody{0.0f, -1.0f, 0.0f};  // towards the moon (down by day)
  float night = 0.0f;                      // 0 while the sun is well up .. 1 once it is well down
};

class Sky : public Component {
 public:
  float sunriseHour = 6.0f;
  float sunsetHour = 18.0f;
  float sunHeading = 53.13f;  // degrees from +z toward +x where the noon sun stands
  float sunTilt = 26.57f;     // degrees the noon sun stands away from straight overhead
  float moonHeading = 0.0f;   // degrees from +z toward +x where the moon stands at midnight
  float moonHeight = 7.0f;    // degrees above the horizon it climbs to at midnight
  bool driveFog = true;

  Signal<float> onHourChanged;
  Signal<> onTransitionFinished;

  float Hour() const { return hour_; }
  // Jumps to the hour (wrapped into [0, 24)), ending any transition without its finish event,
  // and writes the light. A hour that is not a number is logged and ignored.
  void SetHour(float hour);
  // A speed of 0 or less (or not a number) is logged and the hour is set at once.
  void TransitionTo(float hour, float hoursPerSecond);
  // The same, taking `seconds` game seconds whatever the distance (0 or less: at once).
  void TransitionOver(float hour, float seconds);
  void CancelTransition() { transitioning_ = false; }
  bool IsTransitioning() const { return transitioning_; }
  float TargetHour() const { return targetHour_; }
  float TransitionSpeed() const { return speed_; }  // hours per game second

  // Keys in any order (sorted here); an empty list is logged and ignored.
  void SetGradient(std::vector<SkyKey> keys);
  const std::vector<SkyKey>& Gradient() const { return gradient_; }
  static std::vector<SkyKey> DefaultGradient();

  SkyLighting Evaluate(float hour) const;
  // Writes the light of the current hour into the world's RenderSettings now.
  void Apply();

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override { Apply(); }
  void OnFrame() override;

 private:
  void MoveTo(float hour);  // sets the hour, writes the light, reports it

  float hour_ = 12.0f;
  bool transitioning_ = false;
  float targetHour_ = 12.0f;
  float remaining_ = 0.0f;  // hours still to go, forward
  float speed_ = 0.0f;      // hours per game second
  float startHour_ = 12.0f; // where the running transition began
  float distance_ = 0.0f;   // hours it covers in all
  std::vector<SkyKey> gradient_ = DefaultGradient();
};

// Wraps any hour into [0, 24).
float WrapHour(float hour);

}  // namespace engine

#include "engine/sky/sky.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/render/render_settings.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kLowestLight = -0.25f;
constexpr float kQuickTurnSeconds = 3.0f;  // transitions this short blend their colours directly  // the light's y never rises above this (about 14 degrees)

SkyKey Key(float hour, glm::vec3 sun, float intensity, glm::vec3 ambient, glm::vec3 sky, glm::vec3 fog) {
  return SkyKey{hour, sun, intensity, ambient, sky, fog};
}

SkyKey Mix(const SkyKey& a, const SkyKey& b, float t) {
  SkyKey out;
  out.hour = a.hour;
  out.sunColor = glm::mix(a.sunColor, b.sunColor, t);
  out.sunIntensity = a.sunIntensity + (b.sunIntensity - a.sunIntensity) * t;
  out.ambientColor = glm::mix(a.ambientColor, b.ambientColor, t);
  out.skyColor = glm::mix(a.skyColor, b.skyColor, t);
  out.fogColor = glm::mix(a.fogColor, b.fogColor, t);
  return out;
}

// Keys sorted by hour; blends the two around `hour`, wrapping past midnight.
SkyKey Sample(const std::vector<SkyKey>& keys, float hour) {
  if (keys.size() == 1) return keys.front();
  size_t next = 0;
  while (next < keys.size() && keys[next].hour <= hour) ++next;
  const SkyKey& after = keys[next % keys.size()];
  const SkyKey& before = keys[(next + keys.size() - 1) % keys.size()];
  const float span = WrapHour(after.hour - before.hour);
  if (span <= 0.0f) return before;
  return Mix(before, after, WrapHour(hour - before.hour) / span);
}

}  // namespace

float WrapHour(float hour) {
  float wrapped = std::fmod(hour, 24.0f);
  if (wrapped < 0.0f) wrapped += 24.0f;
  if (wrapped >= 24.0f) wrapped = 0.0f;  // fmod of a tiny negative can round up to 24
  return wrapped;
}

std::vector<SkyKey> Sky::DefaultGradient() {
  const glm::vec3 nightSun{0.55f, 0.65f, 1.0f};
  const glm::vec3 nightAmbient{0.13f, 0.17f, 0.32f};
  const glm::vec3 nightSky{0.04f, 0.07f, 0.18f};
  const glm::vec3 nightFog{0.05f, 0.09f, 0.2f};
  return {
      Key(0.0f, nightSun, 0.25f, nightAmbient, nightSky, nightFog),
      Key(4.5f, nightSun, 0.25f, nightAmbient, nightSky, nightFog),
      Key(6.0f, {1.0f, 0.62f, 0.38f}, 0.65f, {0.42f, 0.34f, 0.36f}, {0.98f, 0.62f, 0.45f}, {0.92f, 0.68f, 0.55f}),
      Key(8.0f, {1.0f, 0.9f, 0.78f}, 0.9f, {0.44f, 0.47f, 0.56f}, {0.5f, 0.72f, 0.92f}, {0.68f, 0.8f, 0.92f}),
      Key(12.0f, {1.0f, 0.96f, 0.88f}, 1.0f, {0.45f, 0.5f, 0.6f}, {0.53f, 0.78f, 0.95f}, {0.7f, 0.85f, 0.95f}),
      Key(16.5f, {1.0f, 0.88f, 0.72f}, 0.9f, {0.45f, 0.46f, 0.54f}, {0.52f, 0.72f, 0.9f}, {0.7f, 0.8f, 0.9f}),
      Key(18.0f, {1.0f, 0.52f, 0.3f}, 0.6f, {0.42f, 0.3f, 0.32f}, {0.95f, 0.5f, 0.35f}, {0.88f, 0.56f, 0.45f}),
      Key(19.5f, nightSun, 0.25f, nightAmbient, nightSky, nightFog),
  };
}

// ---- light ---------------------------------------------------------------------------------

SkyLighting Sky::Evaluate(float hour) const {
  hour = WrapHour(hour);
  const SkyKey colours = Sample(gradient_, hour);
  SkyLighting light;
  light.sunColor = colours.sunColor;
  light.sunIntensity = colours.sunIntensity;
  light.ambientColor = colours.ambientColor;
  light.skyColor = colours.skyColor;
  light.fogColor = colours.fogColor;

  // The lit body climbs from the horizon (angle 0) to its noon place (pi / 2) and sets (pi):
  // the sun between sunrise and sunset, the moon through the rest of the day.
  const float rise = WrapHour(sunriseHour);
  const float daySpan = std::clamp(WrapHour(sunsetHour - rise), 0.5f, 23.5f);
  const float sinceRise = WrapHour(hour - rise);
  const float angle = sinceRise <= daySpan ? kPi * sinceRise / daySpan
                                           : kPi * (sinceRise - daySpan) / (24.0f - daySpan);
  const float heading = glm::radians(sunHeading);
  const float tilt = glm::radians(sunTilt);
  const glm::vec3 noon{std::sin(heading) * std::sin(tilt), std::cos(tilt), std::cos(heading) * std::sin(tilt)};
  const glm::vec3 east{std::cos(heading), 0.0f, -std::sin(heading)};
  const glm::vec3 body = std::cos(angle) * east + std::sin(angle) * noon;
  // The body that lights is the sun by day and the moon by night; the other stands opposite.
  const bool sunUp = sinceRise <= daySpan;
  light.sunBody = sunUp ? body : -body;
  // The moon keeps low over the sea in front, where the player looks: it rises to one side,
  // climbs to moonHeight at midnight and sets on the other, and is down by day.
  const float nightAngle = sunUp ? -kPi * 0.5f : angle;
  const float azimuth = glm::radians(moonHeading) + glm::radians(80.0f) * std::cos(nightAngle);
  const float elevation = glm::radians(moonHeight) * std::sin(nightAngle);
  light.moonBody = {std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                    std::cos(azimuth) * std::cos(elevation)};
  // Stars fade in over the last and first hour of dusk and dawn, following the sun's height.
  light.night = std::clamp(0.2f - light.sunBody.y * 4.0f, 0.0f, 1.0f);
  glm::vec3 direction = -body;
  if (direction.y > kLowestLight) {
    // Keep the heading, lift the light: grazing light would leave the island black.
    glm::vec2 flat{direction.x, direction.z};
    const float length = glm::length(flat);
    flat = length > 1e-5f ? flat / length : glm::vec2(0.0f, 1.0f);
    const float horizontal = std::sqrt(1.0f - kLowestLight * kLowestLight);
    direction = {flat.x * horizontal, kLowestLight, flat.y * horizontal};
  }
  light.sunDirection = glm::normalize(direction);
  return light;
}

void Sky::Apply() {
  World& world = GetWorld();
  RenderSettings* settings = world.FindService<RenderSettings>();
  if (!settings) settings = world.SetService(std::make_unique<RenderSettings>());
  SkyLighting light = Evaluate(hour_);
  // A quick turn (the day and night change takes a second or two) would flash through every
  // key on its way, dawn's orange for a few frames; so its colours blend straight from where
  // it started to where it goes, easing in and out. The sun still moves along its path.
  if (transitioning_ && distance_ > 0.0f && distance_ / speed_ <= kQuickTurnSeconds) {
    const float t = std::clamp(1.0f - remaining_ / distance_, 0.0f, 1.0f);
    const float eased = t * t * (3.0f - 2.0f * t);
    const SkyLighting from = Evaluate(startHour_);
    const SkyLighting to = Evaluate(targetHour_);
    light.sunColor = glm::mix(from.sunColor, to.sunColor, eased);
    light.sunIntensity = from.sunIntensity + (to.sunIntensity - from.sunIntensity) * eased;
    light.ambientColor = glm::mix(from.ambientColor, to.ambientColor, eased);
    light.skyColor = glm::mix(from.skyColor, to.skyColor, eased);
    light.fogColor = glm::mix(from.fogColor, to.fogColor, eased);
    light.night = from.night + (to.night - from.night) * eased;
  }
  settings->sunDirection = light.sunDirection;
  settings->sunColor = light.sunColor;
  settings->sunIntensity = light.sunIntensity;
  settings->ambientColor = light.ambientColor;
  settings->skyColor = light.skyColor;
  settings->sunBody = light.sunBody;
  settings->moonBody = light.moonBody;
  settings->night = light.night;
  if (driveFog) settings->fogColor = light.fogColor;
}

void Sky::SetGradient(std::vector<SkyKey> keys) {
  if (keys.empty()) {
    Log::Error(fmt::format("Sky on \"{}\": an empty gradient is ignored", Object().Name()));
    return;
  }
  for (SkyKey& key : keys) key.hour = WrapHour(key.hour);
  std::stable_sort(keys.begin(), keys.end(), [](const SkyKey& a, const SkyKey& b) { return a.hour < b.hour; });
  gradient_ = std::move(keys);
  if (IsActiveAndEnabled()) Apply();
}

// ---- time ----------------------------------------------------------------------------------

void Sky::MoveTo(float hour) {
  hour_ = WrapHour(hour);
  if (IsActiveAndEnabled()) Apply();
  onHourChanged.Raise(hour_);
}

void Sky::SetHour(float hour) {
  if (!std::isfinite(hour)) {
    Log::Error(fmt::format("Sky on \"{}\": SetHour with an hour that is not a number", Object().Name()));
    return;
  }
  transitioning_ = false;
  MoveTo(hour);
}

void Sky::TransitionTo(float hour, float hoursPerSecond) {
  if (!std::isfinite(hour)) {
    Log::Error(fmt::format("Sky on \"{}\": TransitionTo an hour that is not a number", Object().Name()));
    return;
  }
  targetHour_ = WrapHour(hour);
  if (!(hoursPerSecond > 0.0f) || !std::isfinite(hoursPerSecond)) {
    Log::Error(fmt::format("Sky on \"{}\": transition speed {} is not above 0; going to {} at once",
                           Object().Name(), hoursPerSecond, targetHour_));
    SetHour(targetHour_);
    onTransitionFinished.Raise();
    return;
  }
  speed_ = hoursPerSecond;
  remaining_ = WrapHour(targetHour_ - hour_);
  startHour_ = hour_;
  distance_ = remaining_;
  transitioning_ = true;
  if (remaining_ <= 0.0f) {
    transitioning_ = false;
    MoveTo(targetHour_);
    onTransitionFinished.Raise();
  }
}

void Sky::TransitionOver(float hour, float seconds) {
  if (!std::isfinite(hour)) {
    Log::Error(fmt::format("Sky on \"{}\": TransitionOver to an hour that is not a number", Object().Name()));
    return;
  }
  const float distance = WrapHour(WrapHour(hour) - hour_);
  if (!(seconds > 0.0f) || distance <= 0.0f) {
    transitioning_ = false;
    targetHour_ = WrapHour(hour);
    MoveTo(targetHour_);
    onTransitionFinished.Raise();
    return;
  }
  TransitionTo(hour, distance / seconds);
}

void Sky::OnFrame() {
  if (!transitioning_) return;
  const float step = speed_ * GetWorld().GetClock().DeltaTime();
  if (step <= 0.0f) return;  // paused
  if (step >= remaining_) {
    transitioning_ = false;
    remaining_ = 0.0f;
    MoveTo(targetHour_);
    onTransitionFinished.Raise();
    return;
  }
  remaining_ -= step;
  MoveTo(hour_ + step);
}

// ---- fields --------------------------------------------------------------------------------

void Sky::Load(Fields& fields) {
  const float hour = fields.Float("hour", hour_);
  if (!std::isfinite(hour)) fields.Fail("hour", "expected an hour");
  hour_ = WrapHour(std::isfinite(hour) ? hour : 12.0f);
  sunriseHour = fields.Float("sunriseHour", sunriseHour);
  sunsetHour = fields.Float("sunsetHour", sunsetHour);
  sunHeading = fields.Float("sunHeading", sunHeading);
  sunTilt = fields.Float("sunTilt", sunTilt);
  moonHeading = fields.Float("moonHeading", moonHeading);
  moonHeight = fields.Float("moonHeight", moonHeight);
  driveFog = fields.Bool("driveFog", driveFog);
  if (!fields.Has("gradient")) return;
  const std::vector<SkyKey> defaults = DefaultGradient();
  std::vector<SkyKey> keys;
  for (Fields& record : fields.Records("gradient")) {
    if (!record.Has("hour")) {
      fields.Fail("gradient", "every key needs an \"hour\"");
      continue;
    }
    const float at = record.Float("hour");
    SkyKey key = Sample(defaults, WrapHour(at));
    key.hour = WrapHour(at);
    key.sunColor = glm::vec3(record.Color("sunColor", glm::vec4(key.sunColor, 1.0f)));
    key.sunIntensity = record.Float("sunIntensity", key.sunIntensity);
    key.ambientColor = glm::vec3(record.Color("ambientColor", glm::vec4(key.ambientColor, 1.0f)));
    key.skyColor = glm::vec3(record.Color("skyColor", glm::vec4(key.skyColor, 1.0f)));
    key.fogColor = glm::vec3(record.Color("fogColor", glm::vec4(key.fogColor, 1.0f)));
    keys.push_back(key);
  }
  if (keys.empty()) {
    fields.Fail("gradient", "expected a list of at least one key");
    return;
  }
  std::stable_sort(keys.begin(), keys.end(), [](const SkyKey& a, const SkyKey& b) { return a.hour < b.hour; });
  gradient_ = std::move(keys);
}

}  // namespace engine

/*
 * Maps quality levels to drawing features and to their text names, and finds or creates the
 * world's RenderSettings.
 */
#include "engine/render/render_settings.h"

#include <memory>

#include "engine/object/world.h"

namespace engine {

QualityFeatures FeaturesOf(RenderQuality quality) {
  // The member defaults are the Default level, so each case below changes only what differs from
  // it.
  QualityFeatures features;
  switch (quality) {
    case RenderQuality::Low:
      features.waves = false;
      features.clouds = false;
      features.shadows = false;
      break;
    case RenderQuality::Default:
      break;
    case RenderQuality::High:
      features.shadowMap = true;
      break;
  }
  return features;
}

bool ParseRenderQuality(std::string_view name, RenderQuality& out) {
  if (name == "low") {
    out = RenderQuality::Low;
  } else if (name == "default") {
    out = RenderQuality::Default;
  } else if (name == "high") {
    out = RenderQuality::High;
  } else {
    return false;
  }
  return true;
}

const char* RenderQualityName(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low: return "low";
    case RenderQuality::Default: return "default";
    case RenderQuality::High: return "high";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "default";
}

RenderSettings& RenderSettings::Of(World& world) {
  // Settings already in the world are returned as they are, so earlier changes are kept.
  if (RenderSettings* settings = world.FindService<RenderSettings>()) return *settings;
  return *world.SetService(std::make_unique<RenderSettings>());
}

}  // namespace engine

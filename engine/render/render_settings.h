// render_settings.h - the lighting of the 3D scene and the quality it is drawn at, a world
// service.
//
//   auto& settings = engine::RenderSettings::Of(world);
//   engine::RenderQuality quality;
//   if (engine::ParseRenderQuality("low", quality)) settings.quality = quality;
//   const engine::QualityFeatures features = engine::FeaturesOf(settings.quality);
//
// The sky and time-of-day system writes the light every frame the hour moves; the renderer
// reads it. Colours are linear RGB in 0..1. Nobody but the game's settings writes `quality`:
// the sky leaves it alone.
#pragma once

#include <string_view>

#include <glm/glm.hpp>

namespace engine {

class World;

// How much the renderer draws. Low is for weak phones: flat calm sea, no clouds, no shadows.
enum class RenderQuality { Low, Default, High };

// What a quality level turns on.
struct QualityFeatures {
  bool waves = true;      // the sea's surface moves
  bool clouds = true;     // low-poly clouds drift across the sky
  bool shadows = true;    // soft contact shadows under everything that stands on the ground
  bool shadowMap = false; // the light's shadow map over the contact shadows (high only)
};

QualityFeatures FeaturesOf(RenderQuality quality);
// "low", "default", "high"; false for anything else (out is left alone).
bool ParseRenderQuality(std::string_view name, RenderQuality& out);
const char* RenderQualityName(RenderQuality quality);

struct RenderSettings {
  glm::vec3 sunDirection = glm::normalize(glm::vec3(-0.4f, -1.0f, -0.3f));  // light travels along
  glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 1.0f;
  glm::vec3 ambientColor{0.45f, 0.5f, 0.6f};
  glm::vec3 skyColor{0.53f, 0.78f, 0.95f};  // the sky straight up
  bool fogEnabled = true;
  glm::vec3 fogColor{0.7f, 0.85f, 0.95f};   // also the sky at the horizon, where sea meets it
  float fogStart = 55.0f;
  float fogEnd = 165.0f;

  // Where the sun and the moon stand (unit vectors towards them; below the horizon when
  // down). The light above is lifted so it never grazes; these are the bodies themselves.
  glm::vec3 sunBody = glm::normalize(glm::vec3(0.4f, 1.0f, 0.3f));
  glm::vec3 moonBody = glm::normalize(glm::vec3(-0.4f, -1.0f, -0.3f));
  float night = 0.0f;  // 0 by day .. 1 at full night: stars and the moon's glint

  RenderQuality quality = RenderQuality::Default;
  // The 3D picture is drawn at this share of the window's size (each side truncated) and
  // stretched over it; the interface is always drawn at full size. 1 draws at full size.
  float resolutionScale = 1.0f;
  // Meshes that keep still are drawn from shared static batches; off draws each on its own
  // (the same picture, for measuring what the batches save).
  bool staticBatches = true;
  // The 3D scene leaves out the pixels the interface's opaque shapes will cover (the same
  // picture; off for measuring what it saves). Only at full resolution.
  bool maskUnderInterface = true;

  // The world's settings; made (defaults) when it has none.
  static RenderSettings& Of(World& world);
};

}  // namespace engine

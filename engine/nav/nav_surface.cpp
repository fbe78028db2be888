#include "engine/nav/nav_surface.h"

#include <string_view>

#include "engine/nav/nav_world.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {

LayerMask ReadLayers(Fields& fields, std::string_view name, LayerMask absent) {
  if (!fields.Has(name)) return absent;
  LayerMask mask = 0;
  for (const int layer : fields.Ints(name)) {
    if (layer < 0 || layer > 31) {
      fields.Fail(name, "layers run from 0 to 31");
      continue;
    }
    mask |= LayerBit(layer);
  }
  return mask;
}

}  // namespace

void NavSurface::Load(Fields& fields) {
  NavGridSettings& s = settings;
  s.boundsMin = fields.Vec2("boundsMin", s.boundsMin);
  s.boundsMax = fields.Vec2("boundsMax", s.boundsMax);
  s.cellSize = fields.Float("cellSize", s.cellSize);
  s.agentRadius = fields.Float("agentRadius", s.agentRadius);
  s.agentHeight = fields.Float("agentHeight", s.agentHeight);
  s.maxSlope = fields.Float("maxSlope", s.maxSlope);
  s.maxStep = fields.Float("maxStep", s.maxStep);
  s.rayTop = fields.Float("rayTop", s.rayTop);
  s.rayBottom = fields.Float("rayBottom", s.rayBottom);
  s.walkableLayers = ReadLayers(fields, "walkableLayers", kAllLayers);
  s.obstacleLayers = ReadLayers(fields, "obstacleLayers", 0);
}

void NavSurface::OnEnable() { NavWorld::Of(GetWorld()).Configure(settings); }

void NavSurface::OnDisable() {
  // Only the surface whose settings are in force takes the grid away (a second surface of a
  // scene being unloaded must not clear the one of the scene that replaced it).
  NavWorld* nav = NavWorld::Find(GetWorld());
  if (nav && nav->Configured() && nav->RequestedSettings() == settings) nav->Clear();
}

}  // namespace engine

// bot_control.cpp - reading a movement bot's settings.
#include "game/world/bots/bot_control.h"

#include "engine/scene/fields.h"
#include "game/world/people/bot_area.h"

namespace game {

void BotControl::Load(engine::Fields& f) {
  f.RefList("wayPoints", wayPoints);
  waitTime = f.Float("waitTime", waitTime);
  f.Ref("agent", agent);
  searchRadius = f.Float("searchRadius", searchRadius);
  maxFollowDistance = f.Float("maxFollowDistance", maxFollowDistance);
  f.Ref("searchCollider", searchCollider);
  f.Ref("area", area);
  target = f.Vec3("target", target);
  if (f.Has("layerMask")) {
    // Cleared only when the field is present: without it the mask keeps its earlier value, while
    // an empty list selects no layer.
    layerMask = 0;
    for (const int layer : f.Ints("layerMask")) {
      if (layer < 0 || layer > 31) {
        f.Fail("layerMask", "a layer is 0..31");
        // A bad entry is reported and skipped, so [8, 40] still sets the bit for 8.
        continue;
      }
      layerMask |= engine::LayerBit(layer);
    }
  }
  // timeout and getWay are not read here, so loading leaves them as they were.
  wayIndex = f.Int("wayIndex", wayIndex);
  isSearch_ = f.Bool("IsSearch", isSearch_);
  isAlert_ = f.Bool("IsAlert", isAlert_);
  isWayPoints_ = f.Bool("IsWayPoints", isWayPoints_);
}

}  // namespace game

// way_point_handler.cpp - a zone point's lock and its timed release.
#include "game/world/people/way_point_handler.h"

namespace game {

void WayPointHandler::SetEnable(float time) {
  if (release_ != 0) CancelInvoke(release_);
  release_ = 0;
  if (time <= 0.0f || !IsActiveAndEnabled()) {
    isLocked = false;
    return;
  }
  release_ = Invoke(time, [this] {
    release_ = 0;
    isLocked = false;
  });
}

void WayPointHandler::OnDisable() {
  if (release_ != 0) CancelInvoke(release_);
  release_ = 0;
  isLocked = false;
}

}  // namespace game

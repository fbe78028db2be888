// bot_control.h - the settings of a movement bot, kept as authored data.
//
//   { "type": "BotControl", "wayPoints": ["wp_a", "wp_b"], "waitTime": 3, "area": "yard",
//     "searchRadius": 5, "maxFollowDistance": 15, "layerMask": [8] }
//
// Nothing drives it: the island's walkers are people (SimpleAI) and animals (AnimalAI). It is
// kept so that scenes which carry these records still load, and so a later bot has its
// settings where the authors already put them.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/nav_agent.h"
#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace game {

class BotArea;

class BotControl : public engine::Component {
 public:
  std::vector<engine::Handle<engine::SceneObject>> wayPoints;
  float waitTime = 3.0f;           // seconds at each way point
  engine::Handle<engine::NavAgent> agent;
  float searchRadius = 5.0f;       // metres it looks around for a target
  float maxFollowDistance = 15.0f; // metres it follows a target before giving up
  engine::Handle<engine::Collider> searchCollider;
  engine::Handle<BotArea> area;
  glm::vec3 target{0.0f};
  engine::LayerMask layerMask = engine::kAllLayers;
  int wayIndex = 0;                // the way point being walked to
  float timeout = 0.0f;            // seconds left of the current wait
  bool getWay = false;             // a new way point is wanted

  bool IsSearch() const { return isSearch_; }
  void SetIsSearch(bool value) { isSearch_ = value; }
  bool IsAlert() const { return isAlert_; }
  void SetIsAlert(bool value) { isAlert_ = value; }
  bool IsWayPoints() const { return isWayPoints_; }
  void SetIsWayPoints(bool value) { isWayPoints_ = value; }

  void Load(engine::Fields& fields) override;

 private:
  bool isSearch_ = false;
  bool isAlert_ = false;
  bool isWayPoints_ = false;
};

}  // namespace game

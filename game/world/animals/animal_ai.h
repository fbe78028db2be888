// animal_ai.h - an animal that roams around the spot it started on.
//
//   { "type": "AnimalAI", "_walkSpeed": 1, "_wanderRange": 8, "_anim": "goat1" }
//   plus a NavAgent on the same object, and the scene's NavSurface to walk on.
//
// Two repeating timers drive it, both first after 1 second: Wander every `_wanderCheck`
// seconds (drawn from 8..15 at creation, so a herd does not decide in step) picks a point
// in the square of `_wanderRange` (grown by 2 each way) around the start and walks there;
// UpdateAnimations every 0.5 seconds plays "Idle" while it stands (the grazing clip) and
// "Walk" while it moves. The timers run while the animal is enabled: enabling it again
// replaces them rather than adding a second pair, so a herd that was hidden and shown again
// still decides once a period.
//
// A point off the walkable ground is moved onto the nearest ground within a few metres; a
// point with no way there leaves the animal where it is until a later decision finds one.
// Without a NavAgent the animal logs once and stands.
#pragma once

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/world/people/ai_state.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class AnimalAI : public engine::Component {
 public:
  AIState aiState = AIState::Idle;  // authored; the roaming does not change it
  int _walkSpeed = 200;             // navigation speed (metres per second)
  int _wanderRange = 40;            // side of the roaming square around the start
  bool _useAnimations = true;
  engine::Handle<engine::Animator> _anim;  // may be empty
  int _wanderCheck = 10;            // seconds between decisions; drawn anew at creation
  glm::vec3 _startPosition{0.0f};
  glm::vec3 _destination{0.0f};
  engine::Handle<engine::NavAgent> _agent;

  // Timer targets (public so a test or the developer panel can call them now).
  void Wander();
  void UpdateAnimations();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StopTimers();

  engine::TimerId wanderTimer_ = 0;
  engine::TimerId animationTimer_ = 0;
  bool walking_ = false;  // the state UpdateAnimations last played
  bool played_ = false;   // it has played one at all
};

}  // namespace game

// person_animator.h - the procedural motion of a low-poly person: walk cycle, work, rest,
// sleep, the two emotions and the fall with which a person arrives on the island.
//
//   auto* motion = person->GetComponent<PersonAnimator>();
//   motion->Play("Fall");                // drops in from above; Finished() once it has landed
//   motion->SetTrigger("Move");          // next frame: the walk cycle
//   motion->SetTrigger("Work");          // ... and so on
//
// Triggers, as the people's brain sets them: "Move" (walk), "Idle", "Work", "Relax" (lying
// down: sleep), "Emotion01" (a jump of joy, arms up), "Emotion02" (a wave). A trigger set
// and then reset before the next frame does nothing. Poses blend into each other, so a
// change never snaps.
//
// The figure is found by name under the person: "Figure" (the whole body, tilted to lie down
// and lifted to jump), and inside it "LegL", "LegR", "ArmL", "ArmR" (pivots at hip and
// shoulder) and "Head". A missing part is simply not moved. The walk cycle follows the
// person's NavAgent pace, so feet do not slide.
//
// Standing idle, a person now and then shows one of the emotions by itself (every 9 to 16
// seconds, for two seconds) before it idles on; the brain's triggers always come first.
//
// A frame's step touches only the transforms of those parts: nothing is allocated.
//
// Scene-file fields: "pace" (steps per metre walked), "seed" (phase offset, so a crowd does
// not move in step; 0 picks one from the object).
#pragma once

#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/object/component.h"

namespace engine {
class NavAgent;
class SceneObject;
}  // namespace engine

namespace game {

class PersonAnimator : public engine::Component {
 public:
  enum class Pose : uint8_t { Idle, Walk, Work, Relax, Emotion01, Emotion02, Fall };

  float pace = 1.6f;   // full leg cycles per metre walked
  uint32_t seed = 0;   // phase offset; 0: taken from the object's place

  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  // The integer "State" of the lighter figures: 1 idle, 2 walking, 3 asleep (others ignored).
  void SetInteger(std::string_view name, int value);
  int State() const { return stateValue_; }
  // Starts a state at once: "Fall" (and the trigger names, for content that plays them).
  void Play(std::string_view state);

  Pose CurrentPose() const { return pose_; }
  // How far the running state is, 0 .. 1 for the fall (which ends), and the cycles played so
  // far for the looping poses.
  float NormalizedTime() const;
  bool FallFinished() const { return pose_ != Pose::Fall || fallTime_ >= kFallSeconds; }
  // For tests and the report: how many triggers were set in all, and the last one.
  int TriggersSet() const { return triggersSet_; }
  Pose LastTriggered() const { return lastTriggered_; }

  static constexpr float kFallSeconds = 0.9f;
  static constexpr float kFallHeight = 4.0f;
  static constexpr float kFidgetSeconds = 2.0f;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  // What the limbs aim at in a pose; the frame blends the live values towards it.
  struct Shape {
    float legSwing = 0.0f;   // degrees each leg swings about the hip (opposite legs)
    float armLeft = 0.0f;    // degrees the arms are raised forwards (negative: back)
    float armRight = 0.0f;
    float armSpread = 0.0f;  // degrees the arms open sideways
    float pitch = 0.0f;      // degrees the whole figure leans forwards
    float roll = 0.0f;       // degrees it tips onto its side (90: lying)
    float lift = 0.0f;       // metres off the ground
    float headTurn = 0.0f;   // degrees the head looks aside
    float breath = 0.0f;     // 0 .. 1 chest swell
  };

  void FindParts();
  void Fidget();
  Shape Target(float dt);
  void Apply(const Shape& shape);
  static bool PoseOf(std::string_view name, Pose& out);

  engine::SceneObject* figure_ = nullptr;
  engine::SceneObject* legLeft_ = nullptr;
  engine::SceneObject* legRight_ = nullptr;
  engine::SceneObject* armLeft_ = nullptr;
  engine::SceneObject* armRight_ = nullptr;
  engine::SceneObject* head_ = nullptr;
  engine::NavAgent* agent_ = nullptr;
  glm::vec3 figureRest_{0.0f};  // the figure's authored local position

  Pose pose_ = Pose::Idle;
  uint8_t pending_ = 0;       // bit per Pose: triggers set since the last frame
  Pose pendingLast_ = Pose::Idle;  // the last of them, which wins
  Pose lastTriggered_ = Pose::Idle;
  int triggersSet_ = 0;
  float stateTime_ = 0.0f;    // seconds in the current pose
  float stride_ = 0.0f;       // walk-cycle phase, radians
  float fallTime_ = 0.0f;
  float phase_ = 0.0f;        // per-person offset of the idle loops, radians
  float fidgetAt_ = 12.0f;    // seconds of idling before the next emotion of its own
  bool fidget_ = false;
  int stateValue_ = 0;        // the last "State" set       // the current emotion is one of those, not triggered
  Shape live_;
  bool started_ = false;
};

}  // namespace game

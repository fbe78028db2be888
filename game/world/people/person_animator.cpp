// person_animator.cpp - poses, their blending, and the walk cycle.
#include "game/world/people/person_animator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/nav/nav_agent.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/time/clock.h"

namespace game {

namespace {

// Animates a figure from code by computing joint angles for each pose. Triggers only mark a pose
// as pending; OnFrame takes the latest one, lets Fidget insert an emotion into a long idle,
// advances the clocks, asks Target for the ideal shape, eases live_ toward it and hands the result
// to Apply. Play skips the queue and switches at once. FindParts must run first, so OnFrame waits
// for started_; the seed settled there keeps people out of step with one another.
constexpr float kTwoPi = 6.2831853f;
constexpr float kBlendRate = 8.0f;  // per second: how quickly the limbs reach a new pose

// One bit per pose in a byte: a pose numbered 8 or higher would be cut to 0 by the cast and its
// trigger lost.
uint8_t Bit(PersonAnimator::Pose pose) { return static_cast<uint8_t>(1u << static_cast<unsigned>(pose)); }

glm::quat Euler(float xDegrees, float yDegrees, float zDegrees) {
  return glm::quat(glm::radians(glm::vec3(xDegrees, yDegrees, zDegrees)));
}

}  // namespace

void PersonAnimator::Load(engine::Fields& f) {
  pace = f.Float("pace", pace);
  // Negative seeds become 0, which FindParts takes as a request to derive one from the position.
  seed = static_cast<uint32_t>(std::max(0, f.Int("seed", 0)));
}

bool PersonAnimator::PoseOf(std::string_view name, Pose& out) {
  if (name == "Move" || name == "Walk") out = Pose::Walk;
  else if (name == "Idle") out = Pose::Idle;
  else if (name == "Work") out = Pose::Work;
  else if (name == "Relax" || name == "Sleep") out = Pose::Relax;
  else if (name == "Emotion01") out = Pose::Emotion01;
  else if (name == "Emotion02") out = Pose::Emotion02;
  else if (name == "Fall") out = Pose::Fall;
  else return false;
  return true;
}

void PersonAnimator::SetTrigger(std::string_view trigger) {
  Pose pose;
  if (!PoseOf(trigger, pose)) return;  // a trigger this figure has no motion for
  pending_ |= Bit(pose);
  // Several triggers may be set between two frames; OnFrame plays only the last and discards the
  // rest.
  pendingLast_ = pose;
  lastTriggered_ = pose;
  ++triggersSet_;
}

void PersonAnimator::ResetTrigger(std::string_view trigger) {
  Pose pose;
  if (PoseOf(trigger, pose)) pending_ &= static_cast<uint8_t>(~Bit(pose));
}

void PersonAnimator::SetInteger(std::string_view name, int value) {
  // Acts on changes only, so a caller may send the same value every frame. Values other than 1 to
  // 3 are remembered without a trigger, so 1, 0, 1 sets "Idle" twice.
  if (name != "State" || value == stateValue_) return;
  stateValue_ = value;
  switch (value) {
    case 1: SetTrigger("Idle"); break;
    case 2: SetTrigger("Move"); break;
    case 3: SetTrigger("Relax"); break;
    default: break;
  }
}

void PersonAnimator::Play(std::string_view state) {
  Pose pose;
  if (!PoseOf(state, pose)) return;
  // A trigger left pending would replace the new pose on the next frame.
  pending_ = 0;
  pose_ = pose;
  stateTime_ = 0.0f;
  if (pose == Pose::Fall) {
    fallTime_ = 0.0f;
    live_.lift = kFallHeight;  // start high at once: the fall does not blend in
  }
}

float PersonAnimator::NormalizedTime() const {
  if (pose_ == Pose::Fall) return std::min(1.0f, fallTime_ / kFallSeconds);
  return stateTime_;
}

void PersonAnimator::FindParts() {
  engine::SceneObject& self = Object();
  figure_ = self.Find("Figure");
  engine::SceneObject* body = figure_ ? figure_ : &self;
  legLeft_ = body->Find("LegL");
  legRight_ = body->Find("LegR");
  armLeft_ = body->Find("ArmL");
  armRight_ = body->Find("ArmR");
  head_ = body->Find("Head");
  agent_ = self.GetComponent<engine::NavAgent>();
  // Apply places the figure relative to this, so it has to be read before the first Apply moves
  // the figure.
  if (figure_) figureRest_ = figure_->LocalPosition();
  if (seed == 0) {
    const glm::vec3 at = self.Position();
    // The added 1 keeps the result from being 0. A person at x = 1, z = 0 gets 73 + 1 = 74, hence
    // a phase of 0.74 and a first fidget after 9.4 s of idling.
    seed = static_cast<uint32_t>(std::abs(at.x * 73.0f + at.z * 151.0f)) + 1u;
  }
  phase_ = static_cast<float>(seed % 628u) * 0.01f;
  fidgetAt_ = 9.0f + static_cast<float>(seed % 70u) * 0.1f;
}

void PersonAnimator::OnStart() {
  FindParts();
  started_ = true;
}

PersonAnimator::Shape PersonAnimator::Target(float dt) {
  Shape s;
  const float t = stateTime_ + phase_;
  switch (pose_) {
    case Pose::Idle:
      s.breath = 0.5f + 0.5f * std::sin(t * 2.0f);
      s.armLeft = 4.0f * std::sin(t * 2.0f);
      s.armRight = s.armLeft;
      s.armSpread = 6.0f;
      s.headTurn = 25.0f * std::sin(t * 0.45f);
      break;
    case Pose::Walk: {
      const float speed = agent_ ? agent_->CurrentSpeed() : 1.0f;
      // Sums distance rather than scaling time, so a change of speed does not make the legs jump.
      // pace is cycles per unit walked: at speed 2 and pace 0.5 a full cycle takes one second.
      stride_ += speed * pace * kTwoPi * dt;
      if (stride_ > kTwoPi) stride_ -= kTwoPi;
      const float amount = std::min(1.0f, speed / 0.8f);  // a slow step swings less
      s.legSwing = 32.0f * amount * std::sin(stride_);
      s.armLeft = 26.0f * amount * std::sin(stride_);
      s.armRight = -s.armLeft;
      s.armSpread = 5.0f;
      // Highest when the legs pass each other (sine 0, cosine 1 or -1) and back to 0 at full
      // stride, which gives two bobs per cycle.
      s.lift = 0.045f * amount * std::abs(std::cos(stride_));
      s.pitch = 4.0f * amount;
      break;
    }
    case Pose::Work: {
      // Pounding with a stone: both arms rise and strike, the body leaning into each blow.
      const float blow = 0.5f + 0.5f * std::sin(t * 5.5f);
      // With blow at 1 the arms are up at 115 degrees and the body leans 14; at 0 the arms are
      // down at 20 and the lean is 26.
      s.armLeft = 20.0f + 95.0f * blow;
      s.armRight = s.armLeft;
      s.pitch = 14.0f + 12.0f * (1.0f - blow);
      s.legSwing = 8.0f;  // one foot forwards for balance
      s.headTurn = 0.0f;
      break;
    }
    case Pose::Relax:
      s.roll = 90.0f;
      s.lift = 0.16f;
      s.armLeft = -8.0f;
      s.armRight = -8.0f;
      s.breath = 0.5f + 0.5f * std::sin(t * 1.1f);
      break;
    case Pose::Emotion01: {
      // The absolute value turns each half wave into a hop, so the feet touch down about every 0.7
      // s.
      const float hop = std::abs(std::sin(t * 4.5f));
      s.lift = 0.28f * hop;
      s.armLeft = 160.0f;
      s.armRight = 160.0f;
      s.armSpread = 25.0f;
      s.legSwing = 10.0f * hop;
      break;
    }
    case Pose::Emotion02:
      s.armRight = 150.0f + 18.0f * std::sin(t * 9.0f);
      s.armSpread = 20.0f;
      s.headTurn = 10.0f;
      s.breath = 0.5f;
      break;
    case Pose::Fall: {
      const float k = std::min(1.0f, fallTime_ / kFallSeconds);
      // Starts slowly and lands fast: halfway through the time, k is 0.5 and three quarters of the
      // height remain.
      s.lift = kFallHeight * (1.0f - k * k);  // gravity's quadratic
      s.armLeft = 150.0f * (1.0f - k);
      s.armRight = s.armLeft;
      s.armSpread = 30.0f * (1.0f - k);
      break;
    }
  }
  return s;
}

void PersonAnimator::Apply(const Shape& s) {
  if (figure_) {
    // Offset from the rest position rather than the current one, otherwise the lift would add up
    // frame after frame.
    figure_->SetLocalPosition(figureRest_ + glm::vec3(0.0f, s.lift, 0.0f));
    figure_->SetLocalRotation(Euler(s.pitch, 0.0f, s.roll));
    figure_->SetLocalScale(glm::vec3(1.0f + 0.025f * s.breath, 1.0f, 1.0f + 0.025f * s.breath));
  }
  if (legLeft_) legLeft_->SetLocalRotation(Euler(-s.legSwing, 0.0f, 0.0f));
  if (legRight_) legRight_->SetLocalRotation(Euler(s.legSwing, 0.0f, 0.0f));
  // Arms hang from the shoulder: raising forwards turns about -x (the arm's tip goes +z).
  if (armLeft_) armLeft_->SetLocalRotation(Euler(-s.armLeft, 0.0f, -s.armSpread));
  if (armRight_) armRight_->SetLocalRotation(Euler(-s.armRight, 0.0f, s.armSpread));
  if (head_) head_->SetLocalRotation(Euler(0.0f, s.headTurn, 0.0f));
}

void PersonAnimator::Fidget() {
  // stateTime_ was zeroed when the emotion began, so it measures the emotion's length here. Going
  // back to Idle zeroes it again, and a full wait passes before the next.
  if (fidget_ && stateTime_ >= kFidgetSeconds) {
    fidget_ = false;
    pose_ = Pose::Idle;
    stateTime_ = 0.0f;
  } else if (!fidget_ && pose_ == Pose::Idle && stateTime_ >= fidgetAt_) {
    fidget_ = true;
    // Which emotion and when the next comes follow from the person's own phase, so a crowd
    // does not cheer in step.
    pose_ = (static_cast<uint32_t>(fidgetAt_ * 10.0f) + seed) % 2 == 0 ? Pose::Emotion01 : Pose::Emotion02;
    // The remainder lies below 7, so the next wait is between 9 and 16 s. From 9.4 with phase 0.74
    // the sum is 69.36, the remainder 6.36 and the wait 15.36 s.
    fidgetAt_ = 9.0f + std::fmod(fidgetAt_ * 7.3f + phase_, 7.0f);
    stateTime_ = 0.0f;
  }
}

void PersonAnimator::OnFrame() {
  if (!started_) return;
  const float dt = static_cast<float>(GetWorld().GetClock().DeltaTime());
  if (pending_ != 0) {
    // Triggering the pose already playing keeps its clock, so the cycle does not jump. During a
    // fidget even an equal pose is taken: the emotion restarts and, with fidget_ cleared below, is
    // no longer ended by Fidget.
    if (pendingLast_ != pose_ || pose_ == Pose::Fall || fidget_) {
      pose_ = pendingLast_;
      stateTime_ = 0.0f;
    }
    pending_ = 0;
    fidget_ = false;
  }
  Fidget();
  if (pose_ == Pose::Fall) fallTime_ += dt;
  stateTime_ += dt;
  const Shape target = Target(dt);
  // The fall is a motion of its own; everything else eases from the last pose.
  const float k = pose_ == Pose::Fall ? 1.0f : 1.0f - std::exp(-kBlendRate * dt);
  auto blend = [k](float& live, float aim) { live += (aim - live) * k; };
  blend(live_.legSwing, target.legSwing);
  blend(live_.armLeft, target.armLeft);
  blend(live_.armRight, target.armRight);
  blend(live_.armSpread, target.armSpread);
  blend(live_.pitch, target.pitch);
  blend(live_.roll, target.roll);
  blend(live_.lift, target.lift);
  blend(live_.headTurn, target.headTurn);
  blend(live_.breath, target.breath);
  Apply(live_);
}

}  // namespace game

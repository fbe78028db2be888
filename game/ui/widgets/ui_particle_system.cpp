// ui_particle_system.cpp - the pooled UI emitter.
#include "game/ui/widgets/ui_particle_system.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_transform.h"

namespace game {

// Emits sprites from a fixed pool of child image objects and animates them by hand each frame.
// Enabling builds the pool once and may call Play, which resets the clocks and counters; OnFrame
// then steps the flying particles and turns elapsed time into launches. pool_ and flights_ are
// parallel lists, so one index names both an image and its motion. When emission ends, particles
// in flight finish their lives, while disabling hides them all at once.
int UIParticleSystem::PoolSizeFor() const {
  // Room for the particles alive at once, plus a tenth and one spare: a Lifetime of 2 at 10 per
  // second gives 22 + 1 = 23. A zero or negative product still gives a pool of one.
  const float count = Lifetime * EmissionsPerSecond * 1.1f;
  return (count > 0.0f ? static_cast<int>(count) : 0) + 1;
}

void UIParticleSystem::BuildPool() {
  const int size = PoolSizeFor();
  pool_.reserve(size);
  flights_.assign(size, Flight{});
  for (int i = 0; i < size; ++i) {
    engine::SceneObject* particle = GetWorld().CreateObject("Particle", &Object());
    engine::UiTransform::Of(*particle);
    engine::Image* image = particle->AddComponent<engine::Image>();
    image->SetSprite(Particle);
    image->SetRaycastTarget(false);  // sparkles never take a press meant for the button below
    particle->SetLocalPosition({0.0f, 0.0f, 0.0f});
    particle->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    particle->SetActive(false);
    pool_.push_back(image->HandleAs<engine::Image>());
  }
  ParticlePoolPointer = 0;
}

void UIParticleSystem::OnEnable() {
  if (pool_.empty()) BuildPool();
  if (PlayOnAwake) Play();
}

void UIParticleSystem::OnDisable() {
  for (int i = 0; i < static_cast<int>(pool_.size()); ++i) Hide(i);
  emitting_ = false;
  isPlaying_ = false;
}

// Restarts emission but leaves flying particles alone, so a call during play lets the old ones
// finish and their slots stay taken until then.
void UIParticleSystem::Play() {
  isPlaying_ = true;
  emitting_ = true;
  Playtime = 0.0f;
  emissionTimer_ = 0.0f;
  emitted_ = 0;
  dropped_ = 0;
}

int UIParticleSystem::ActiveParticles() const {
  int count = 0;
  for (const Flight& flight : flights_) count += flight.active ? 1 : 0;
  return count;
}

void UIParticleSystem::OnFrame() {
  const float dt = GetWorld().GetClock().DeltaTime();
  // Stepped before emission, so a particle launched in this frame first moves in the next one.
  // This also runs once emission is over, which lets the last particles finish.
  for (int i = 0; i < static_cast<int>(flights_.size()); ++i)
    if (flights_[i].active) StepParticle(i, dt);
  if (!emitting_) return;
  // Tested before the frame's time is added, so the frame that crosses Duration still emits.
  if (!(isPlaying_ && (Playtime < Duration || Looping))) {
    isPlaying_ = false;
    emitting_ = false;
    return;
  }
  Playtime += dt;
  emissionTimer_ += dt;
  if (EmissionsPerSecond <= 0.0f) return;
  const float interval = 1.0f / EmissionsPerSecond;
  // One long frame can launch several, and the remainder carries over to keep the rate steady: at
  // 10 per second, 0.25 s on the timer launches two and leaves about 0.05 s.
  while (emissionTimer_ > interval) {
    emissionTimer_ -= interval;
    Emit();
  }
}

void UIParticleSystem::Emit() {
  const int size = static_cast<int>(pool_.size());
  if (size == 0) return;
  // The pointer counts up while the index counts down: a pool of 4 uses slots 2, 1, 0, 3 and then
  // 2 again.
  ParticlePoolPointer = (ParticlePoolPointer + 1) % size;
  const int index = size - 1 - ParticlePoolPointer;
  // A busy slot is not taken over; the launch is only counted as dropped. The pointer has already
  // moved, so the next launch tries another slot.
  if (flights_[index].active) {
    ++dropped_;
    return;
  }
  Launch(index);
}

void UIParticleSystem::Launch(int index) {
  engine::Image* image = pool_[index].Get();
  if (!image) return;
  engine::Random& random = engine::Random::Default();
  Flight& flight = flights_[index];
  flight.active = true;
  flight.life = 0.0f;
  flight.position = randomStartPosition ? glm::vec3(random.Range(startPositionMin.x, startPositionMax.x),
                                                    random.Range(startPositionMin.y, startPositionMax.y),
                                                    random.Range(startPositionMin.z, startPositionMax.z))
                                        : glm::vec3(0.0f);
  flight.size = randomSize ? random.Range(Size, sizeMax) : Size;
  // Half the angle lies to each side of EmissionDirection: an EmissionAngle of 60 turns it by -30
  // to 30 degrees.
  const float turn = glm::radians(random.Range(-EmissionAngle * 0.5f, EmissionAngle * 0.5f));
  const glm::vec2 turned{EmissionDirection.x * std::cos(turn) - EmissionDirection.y * std::sin(turn),
                         EmissionDirection.x * std::sin(turn) + EmissionDirection.y * std::cos(turn)};
  const float length = glm::length(turned);
  // A zero direction stays zero, as dividing by its length would give NaN; such a particle moves
  // by gravity alone.
  flight.direction = length < 0.00001f ? glm::vec2(0.0f) : turned / length;
  ++emitted_;
  engine::SceneObject& object = image->Object();
  // The flight's y axis runs opposite to the object's, so positive Gravity lowers the object's
  // local y. StepParticle must flip it the same way, or particles would jump after launch.
  object.SetLocalPosition({flight.position.x, -flight.position.y, flight.position.z});
  object.SetLocalScale(flight.size);
  object.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  image->SetColor(ColorOverLifetime.Evaluate(0.0f));
  object.SetActive(true);
}

void UIParticleSystem::StepParticle(int index, float dt) {
  Flight& flight = flights_[index];
  engine::Image* image = pool_[index].Get();
  if (!image) {
    flight.active = false;
    return;
  }
  // Catches a Lifetime of zero, or one lowered during flight; normally the check after the move
  // ends the particle.
  if (flight.life >= Lifetime) {
    Hide(index);
    return;
  }
  flight.life += dt;
  // Age as a share of Lifetime, capped at 1 because the last step can overshoot.
  const float t = Lifetime > 0.0f ? std::fmin(flight.life / Lifetime, 1.0f) : 1.0f;
  flight.position += glm::vec3(0.0f, Gravity * flight.life, 0.0f) +
                     glm::vec3(flight.direction, 0.0f) * (SpeedOverLifetime.Evaluate(t) * Speed);
  engine::SceneObject& object = image->Object();
  object.SetLocalPosition({flight.position.x, -flight.position.y, flight.position.z});
  object.SetLocalScale(SizeOverLifetime.Evaluate(t) * flight.size);
  // Set from the total age rather than added up: a Rotation of 90 gives an angle of 45 after half
  // a second.
  object.SetLocalEulerAngles({0.0f, 0.0f, Rotation * flight.life});
  image->SetColor(ColorOverLifetime.Evaluate(t));
  if (flight.life >= Lifetime) Hide(index);
}

// Clears the flight even when the image is gone, so the slot does not stay marked as busy.
void UIParticleSystem::Hide(int index) {
  if (index < static_cast<int>(flights_.size())) flights_[index].active = false;
  if (engine::Image* image = pool_[index].Get()) image->Object().SetActive(false);
}

// The pool takes its sprite and size from Particle, Lifetime and EmissionsPerSecond when it is
// built, so loading new values after the first enable does not change the existing pool.
void UIParticleSystem::Load(engine::Fields& fields) {
  Particle = fields.String("Particle", Particle);
  Duration = fields.Float("Duration", Duration);
  Looping = fields.Bool("Looping", Looping);
  PlayOnAwake = fields.Bool("PlayOnAwake", PlayOnAwake);
  Lifetime = fields.Float("Lifetime", Lifetime);
  Speed = fields.Float("Speed", Speed);
  Gravity = fields.Float("Gravity", Gravity);
  randomSize = fields.Bool("randomSize", randomSize);
  Size = fields.Float("Size", Size);
  sizeMax = fields.Float("sizeMax", sizeMax);
  randomStartPosition = fields.Bool("randomStartPosition", randomStartPosition);
  startPositionMin = fields.Vec3("startPositionMin", startPositionMin);
  startPositionMax = fields.Vec3("startPositionMax", startPositionMax);
  Rotation = fields.Float("Rotation", Rotation);
  EmissionsPerSecond = fields.Float("EmissionsPerSecond", EmissionsPerSecond);
  EmissionDirection = fields.Vec2("EmissionDirection", EmissionDirection);
  EmissionAngle = fields.Float("EmissionAngle", EmissionAngle);
  ColorOverLifetime.Load(fields, "ColorOverLifetime");
  SizeOverLifetime.Load(fields, "SizeOverLifetime");
  SpeedOverLifetime.Load(fields, "SpeedOverLifetime");
}

}  // namespace game

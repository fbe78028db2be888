// ui_particle_system.h - a particle emitter inside the interface (bursts and sparkles on
// reward panels), built from a fixed pool of images.
//
// The pool is made the first time the emitter is enabled: Lifetime x EmissionsPerSecond x 1.1,
// plus one (56 for the defaults), hidden "Particle" children showing `Particle`. Emitting walks
// the pool backwards; when the entry it comes to is still in flight the emission is dropped,
// never queued, so a pool that is too small thins the effect instead of growing. Particles
// live in the pool for good: nothing is allocated while the emitter plays.
//
// Motion is authored as on a y-up screen (EmissionDirection (0, 1) is up, Gravity pulls
// towards -y) and drawn on the canvas, whose y grows downwards. As authored, the speed and
// gravity steps are per frame, not per second.
//
// Scene fields (defaults): "Particle" (sprite ""), "Duration" (5), "Looping" (true),
// "PlayOnAwake" (true), "Lifetime" (5), "Speed" (5), "Gravity" (-9.81), "randomSize" (false),
// "Size" (1), "sizeMax" (2), "randomStartPosition" (false), "startPositionMin",
// "startPositionMax" ([0, 0, 0]), "Rotation" (0, degrees per second of life),
// "EmissionsPerSecond" (10), "EmissionDirection" ([0, 1]), "EmissionAngle" (90),
// "ColorOverLifetime" (gradient), "SizeOverLifetime", "SpeedOverLifetime" (curves, 1).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "game/ui/widgets/curve.h"

namespace engine {
class Image;
}

namespace game {

class UIParticleSystem : public engine::Component {
 public:
  std::string Particle;
  float Duration = 5.0f;
  bool Looping = true;
  bool PlayOnAwake = true;
  float Lifetime = 5.0f;
  float Speed = 5.0f;
  float Gravity = -9.81f;
  bool randomSize = false;
  float Size = 1.0f;
  float sizeMax = 2.0f;
  bool randomStartPosition = false;
  glm::vec3 startPositionMin{0.0f};
  glm::vec3 startPositionMax{0.0f};
  float Rotation = 0.0f;
  float EmissionsPerSecond = 10.0f;
  glm::vec2 EmissionDirection{0.0f, 1.0f};
  float EmissionAngle = 90.0f;
  ColorGradient ColorOverLifetime;
  Curve SizeOverLifetime = Curve::Constant(1.0f);
  Curve SpeedOverLifetime = Curve::Constant(1.0f);

  float Playtime = 0.0f;
  int ParticlePoolPointer = 0;

  bool IsPlaying() const { return isPlaying_; }
  void SetIsPlaying(bool playing) { isPlaying_ = playing; }
  void Play();

  // The pool size for the current Lifetime and rate.
  int PoolSizeFor() const;
  const std::vector<engine::Handle<engine::Image>>& ParticlePool() const { return pool_; }
  int ActiveParticles() const;
  long Emitted() const { return emitted_; }  // launched since the last Play
  long Dropped() const { return dropped_; }  // skipped because the pool entry was in flight

  void Load(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  struct Flight {
    bool active = false;
    float life = 0.0f;
    float size = 1.0f;
    glm::vec3 position{0.0f};  // y up
    glm::vec2 direction{0.0f};
  };

  void BuildPool();
  void Emit();
  void Launch(int index);
  void StepParticle(int index, float dt);
  void Hide(int index);

  std::vector<engine::Handle<engine::Image>> pool_;
  std::vector<Flight> flights_;  // by pool index
  bool isPlaying_ = false;
  bool emitting_ = false;        // the play loop is running
  float emissionTimer_ = 0.0f;
  long emitted_ = 0;
  long dropped_ = 0;
};

}  // namespace game

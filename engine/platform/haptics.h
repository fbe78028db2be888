// haptics.h - named feedback patterns, a global on/off switch and rumble where there is one.
//
//   engine::Haptics& haptics = engine::Haptics::Of(world);   // steps itself with the frame
//   haptics.OpenDevice();                                    // the app, once: look for a pad
//   haptics.Play(engine::HapticPattern::LightImpact);
//   haptics.Play("Selection");
//   haptics.SetEnabled(false);                               // the player's setting
//
// A pattern is one to three rumble pulses (strengths of the low and high frequency motors in
// 0..1, a length, and a delay from the pattern's start). While enabled, Play records the
// pattern (Played(), for tests and the developer panel) and sends its pulses: to the output set
// with SetOutput, else to the opened game controller (SDL rumble), else nowhere. Pulses with a
// delay go out from Step(), which the World calls once a frame with the real frame time when
// the service was made by Of().
//
// Switched off, Play records and sends nothing, and switching off drops pulses still waiting
// and stops a running rumble. Desktop machines seldom have a pad with rumble: then patterns are
// only recorded. An unknown pattern name logs an error and plays nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class World;

enum class HapticPattern {
  Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact
};

struct RumblePulse {
  float delay = 0.0f;     // seconds after the pattern starts
  float low = 0.0f;       // low-frequency motor strength, 0..1
  float high = 0.0f;      // high-frequency motor strength, 0..1
  float duration = 0.0f;  // seconds
};

class Haptics {
 public:
  using Output = std::function<void(const RumblePulse&)>;

  Haptics() = default;
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  // The world's haptics service; made (and stepped at the end of every frame) when missing.
  static Haptics& Of(World& world);
  // Steps this object at the end of every frame of the world, until it is destroyed.
  void AttachTo(World& world);

  // Opens the first game controller that can rumble (starting SDL's controller support when
  // nobody has). False when there is none, or SDL can't start it (logged as information).
  bool OpenDevice();
  bool HasDevice() const { return controller_ != nullptr; }
  // Sends pulses here instead of to a device (empty: back to the device).
  void SetOutput(Output output) { output_ = std::move(output); }

  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  void Play(HapticPattern pattern);
  // False (and an error) for a name that is not one of the nine patterns.
  bool Play(std::string_view patternName);

  static std::optional<HapticPattern> PatternFromName(std::string_view name);
  static std::string_view PatternName(HapticPattern pattern);
  static std::span<const RumblePulse> Pulses(HapticPattern pattern);

  const std::vector<HapticPattern>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  // Moves the pattern clock on and sends the pulses that are due.
  void Step(double seconds);
  size_t PendingPulses() const { return pending_.size(); }

 private:
  struct Pending {
    double due;
    RumblePulse pulse;
  };
  void Send(const RumblePulse& pulse);
  void CloseDevice();

  bool enabled_ = true;
  double now_ = 0.0;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // scratch of Step, keeps its capacity
  std::vector<HapticPattern> played_;
  Output output_;
  void* controller_ = nullptr;  // SDL_GameController
  bool startedControllers_ = false;  // we started SDL's controller subsystem
  World* world_ = nullptr;
  uint64_t hook_ = 0;
};

}  // namespace engine

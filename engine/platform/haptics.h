// haptics.h - named feedback patterns, a global on/off switch and rumble where there is one.
//
//   engine::Haptics& haptics = engine::Haptics::Of(world);   // steps itself with the frame
//   haptics.SetDevice(engine::OpenPlatformRumbleDevice());   // the app, once: a pad, if any
//   haptics.Play(engine::HapticPattern::LightImpact);
//   haptics.Play("Selection");
//   haptics.SetEnabled(false);                               // the player's setting
//
// A pattern is one to three rumble pulses (strengths of the low and high frequency motors in
// 0..1, a length, and a delay from the pattern's start). While enabled, Play records the
// pattern (Played(): the last few, for tests and the developer panel) and sends its pulses: to the output set
// with SetOutput, else to the rumble device the platform opened, else nowhere. Pulses with a
// delay go out from Step(), which the World calls once a frame with the real frame time when
// the service was made by Of().
//
// Switched off, Play records and sends nothing, and switching off drops pulses still waiting
// and stops a running rumble. Desktop machines seldom have a pad with rumble: then patterns are
// only recorded. An unknown pattern name logs an error and plays nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// A motor pair to shake: a game pad's rumble on the desktop (engine/platform/desktop/).
class RumbleDevice {
 public:
  virtual ~RumbleDevice() = default;
  // Strengths in 0..1 for `seconds`; a new call replaces a running one.
  virtual void Rumble(float low, float high, double seconds) = 0;
  virtual void Stop() = 0;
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

  // Where pulses go when no output is set (null: nowhere). A device being replaced is stopped.
  void SetDevice(std::unique_ptr<RumbleDevice> device);
  bool HasDevice() const { return device_ != nullptr; }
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

  // The last kPlayedKept patterns played, oldest first (a long session keeps no more).
  static constexpr size_t kPlayedKept = 64;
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

  bool enabled_ = true;
  double now_ = 0.0;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // scratch of Step, keeps its capacity
  std::vector<HapticPattern> played_;
  Output output_;
  std::unique_ptr<RumbleDevice> device_;
  World* world_ = nullptr;
  uint64_t hook_ = 0;
};

}  // namespace engine

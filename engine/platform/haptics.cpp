#include "engine/platform/haptics.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"

namespace engine {
namespace {

struct PatternEntry {
  HapticPattern pattern;
  std::string_view name;
  std::array<RumblePulse, 3> pulses;
  size_t count;
};

// Strengths and lengths chosen to feel like the phone patterns of the same names: a tick for a
// selection, a rising double for success, an even double for a warning, a triple for failure,
// and single knocks that grow from light to heavy; rigid is sharp (high motor), soft is dull.
constexpr PatternEntry kPatterns[] = {
    {HapticPattern::Selection, "Selection", {{{0.0f, 0.0f, 0.35f, 0.015f}}}, 1},
    {HapticPattern::Success, "Success", {{{0.0f, 0.3f, 0.6f, 0.04f}, {0.1f, 0.5f, 0.9f, 0.05f}}}, 2},
    {HapticPattern::Warning, "Warning", {{{0.0f, 0.5f, 0.7f, 0.06f}, {0.15f, 0.5f, 0.7f, 0.06f}}}, 2},
    {HapticPattern::Failure, "Failure",
     {{{0.0f, 0.6f, 0.8f, 0.05f}, {0.1f, 0.6f, 0.8f, 0.05f}, {0.2f, 0.8f, 1.0f, 0.08f}}}, 3},
    {HapticPattern::LightImpact, "LightImpact", {{{0.0f, 0.15f, 0.45f, 0.02f}}}, 1},
    {HapticPattern::MediumImpact, "MediumImpact", {{{0.0f, 0.4f, 0.65f, 0.03f}}}, 1},
    {HapticPattern::HeavyImpact, "HeavyImpact", {{{0.0f, 0.8f, 0.9f, 0.045f}}}, 1},
    {HapticPattern::RigidImpact, "RigidImpact", {{{0.0f, 0.2f, 1.0f, 0.015f}}}, 1},
    {HapticPattern::SoftImpact, "SoftImpact", {{{0.0f, 0.5f, 0.15f, 0.05f}}}, 1},
};

const PatternEntry& Entry(HapticPattern pattern) {
  for (const PatternEntry& entry : kPatterns)
    if (entry.pattern == pattern) return entry;
  return kPatterns[0];
}
}  // namespace

Haptics::~Haptics() {
  if (world_) world_->RemoveFrameHook(hook_);
  if (device_) device_->Stop();
}

Haptics& Haptics::Of(World& world) {
  if (Haptics* haptics = world.FindService<Haptics>()) return *haptics;
  Haptics* haptics = world.SetService(std::make_unique<Haptics>());
  haptics->AttachTo(world);
  return *haptics;
}

void Haptics::AttachTo(World& world) {
  if (world_) world_->RemoveFrameHook(hook_);
  world_ = &world;
  hook_ = world.AddFrameHook(FrameStage::EndOfFrame, [this] { Step(world_->GetClock().RealDeltaTime()); });
}

// ---- device --------------------------------------------------------------------------------

void Haptics::SetDevice(std::unique_ptr<RumbleDevice> device) {
  if (device_) device_->Stop();
  device_ = std::move(device);
}

void Haptics::Send(const RumblePulse& pulse) {
  if (output_) {
    output_(pulse);
    return;
  }
  if (device_) device_->Rumble(pulse.low, pulse.high, pulse.duration);
}

// ---- patterns ------------------------------------------------------------------------------

std::optional<HapticPattern> Haptics::PatternFromName(std::string_view name) {
  for (const PatternEntry& entry : kPatterns)
    if (entry.name == name) return entry.pattern;
  return std::nullopt;
}

std::string_view Haptics::PatternName(HapticPattern pattern) { return Entry(pattern).name; }

std::span<const RumblePulse> Haptics::Pulses(HapticPattern pattern) {
  const PatternEntry& entry = Entry(pattern);
  return {entry.pulses.data(), entry.count};
}

void Haptics::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) return;
  pending_.clear();
  if (device_) device_->Stop();
}

void Haptics::Play(HapticPattern pattern) {
  if (!enabled_) return;
  // A bounded record: every buy and reward plays one, for as long as the game runs.
  if (played_.size() >= kPlayedKept) played_.erase(played_.begin());
  if (played_.capacity() < kPlayedKept) played_.reserve(kPlayedKept);
  played_.push_back(pattern);
  for (const RumblePulse& pulse : Pulses(pattern)) {
    if (pulse.delay <= 0.0f)
      Send(pulse);
    else
      pending_.push_back({now_ + pulse.delay, pulse});
  }
}

bool Haptics::Play(std::string_view patternName) {
  const std::optional<HapticPattern> pattern = PatternFromName(patternName);
  if (!pattern) {
    Log::Error(fmt::format("Haptics: no pattern \"{}\"", patternName));
    return false;
  }
  Play(*pattern);
  return true;
}

void Haptics::Step(double seconds) {
  if (seconds > 0.0) now_ += seconds;
  // Delays are floats: a pulse 0.1 s on must not wait a frame for the last bit of 0.1f.
  const double due = now_ + 1e-6;
  if (pending_.empty()) return;
  // Taken out before sending: an output may play another pattern, which adds pulses.
  due_.clear();
  for (const Pending& pending : pending_)
    if (pending.due <= due) due_.push_back(pending);
  if (due_.empty()) return;
  std::erase_if(pending_, [due](const Pending& p) { return p.due <= due; });
  std::stable_sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  for (const Pending& pending : due_) Send(pending.pulse);
}

}  // namespace engine

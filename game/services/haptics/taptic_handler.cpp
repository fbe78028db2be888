// taptic_handler.cpp - names to patterns.
#include "game/services/haptics/taptic_handler.h"

#include <array>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "game/core/event_counters.h"

namespace game {
namespace {

// Turns a pattern name into a haptic pulse. TriggerTaptic looks the name up here through Parse,
// then Trigger maps the type to an engine pattern, plays it and counts it, while ChangeState and
// Enabled work on the same engine::Haptics switch that Trigger checks. The order must match
// TapticType's numbers, since Parse casts the index: "Light" at index 3 becomes TapticType::Light
// = 3.
constexpr std::array<std::string_view, 9> kNames = {"Warning", "Failure", "Success", "Light",    "Medium",
                                                    "Heavy",   "Default", "Vibrate", "Selection"};

}  // namespace

TapticHandler* TapticHandler::Instance(engine::World& world) { return world.FindFirst<TapticHandler>(true); }

std::optional<TapticType> TapticHandler::Parse(std::string_view name) {
  // The match is exact, case included: "light" finds nothing.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<TapticType>(i);
  return std::nullopt;
}

engine::HapticPattern TapticHandler::PatternOf(TapticType type) {
  using P = engine::HapticPattern;
  switch (type) {
    case TapticType::Warning: return P::Warning;
    case TapticType::Failure: return P::Failure;
    case TapticType::Success: return P::Success;
    case TapticType::Light: return P::LightImpact;
    case TapticType::Medium: return P::MediumImpact;
    case TapticType::Heavy: return P::HeavyImpact;
    case TapticType::Default: return P::MediumImpact;
    case TapticType::Vibrate: return P::RigidImpact;
    case TapticType::Selection: return P::Selection;
  }
  // Reached only by a number cast to TapticType that is outside 0..8.
  return P::Selection;
}

void TapticHandler::TriggerTaptic(std::string_view type) {
  const std::optional<TapticType> parsed = Parse(type);
  if (!parsed) {
    engine::Log::Error(fmt::format("TapticHandler: \"{}\" is no haptic pattern; nothing plays", type));
    return;
  }
  Trigger(*parsed);
}

void TapticHandler::Trigger(TapticType type) {
  engine::Haptics& haptics = engine::Haptics::Of(GetWorld());
  // Returning here keeps pulses that were switched off out of the "haptics" count.
  if (!haptics.Enabled()) return;
  haptics.Play(PatternOf(type));
  EventCounters::Of(GetWorld()).Add("haptics");
}

void TapticHandler::ChangeState(bool enable) {
  engine::Haptics::Of(GetWorld()).SetEnabled(enable);
  // Must follow SetEnabled, because Trigger reads the new state: switching on is felt at once,
  // switching off stays silent.
  Trigger(TapticType::Selection);
}

bool TapticHandler::Enabled() { return engine::Haptics::Of(GetWorld()).Enabled(); }

}  // namespace game

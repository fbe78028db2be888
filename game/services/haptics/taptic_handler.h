// taptic_handler.h - haptic feedback by pattern name, and the player's haptics switch.
//
//   if (HapticsOperations* haptics = FindFeature<HapticsOperations>(world)) haptics->TriggerTaptic("Light");
//   TapticHandler::Instance(world)->ChangeState(false);   // the settings' switch: silence
//
// Patterns play through the world's engine::Haptics (its global switch silences them). A name
// that is not a TapticType is logged and ignored; each pattern played counts as "haptics".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/object/component.h"
#include "engine/platform/haptics.h"
#include "game/core/feature_operations.h"

namespace game {

enum class TapticType : int32_t {
  Warning = 0, Failure = 1, Success = 2, Light = 3, Medium = 4, Heavy = 5, Default = 6, Vibrate = 7, Selection = 8
};

class TapticHandler final : public engine::Component, public HapticsOperations {
 public:
  static TapticHandler* Instance(engine::World& world);

  static std::optional<TapticType> Parse(std::string_view name);
  // The engine's pattern that plays a TapticType.
  static engine::HapticPattern PatternOf(TapticType type);

  void TriggerTaptic(std::string_view type) override;
  void Trigger(TapticType type);
  // Sets the global switch, then plays Selection (which is silent when switched off).
  void ChangeState(bool enable);
  bool Enabled();
};

}  // namespace game

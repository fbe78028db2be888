// Haptic patterns by name, and the player's switch that silences them.
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/haptics.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/services/haptics/taptic_handler.h"

namespace {

using engine::HapticPattern;

// One world with one started handler. Played() returns a reference to the world's own record, so
// it shows each new pattern without being fetched again.
class Haptics : public ::testing::Test {
 protected:
  Haptics() {
    handler = world.CreateObject("Taptic")->AddComponent<game::TapticHandler>();
    // The step lets the handler start before a test uses it.
    world.Step(1.0 / 60);
  }
  const std::vector<HapticPattern>& Played() { return engine::Haptics::Of(world).Played(); }

  engine::World world;
  game::TapticHandler* handler = nullptr;
};

TEST_F(Haptics, EveryNamePlaysItsPatternAndTheCoreFindsTheHandler) {
  const struct {
    const char* name;
    HapticPattern pattern;
  } cases[] = {{"Light", HapticPattern::LightImpact}, {"Medium", HapticPattern::MediumImpact},
               {"Heavy", HapticPattern::HeavyImpact}, {"Selection", HapticPattern::Selection},
               {"Success", HapticPattern::Success},   {"Warning", HapticPattern::Warning},
               {"Failure", HapticPattern::Failure}};
  game::HapticsOperations* operations = game::FindFeature<game::HapticsOperations>(world);
  // Both pointers must be the same object, so what is triggered through the interface reaches this
  // handler.
  ASSERT_EQ(operations, handler);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the record between names, so each comparison sees a single pattern. The event counter
    // isn't reset by this, which is why it reaches 7 after the loop.
    engine::Haptics::Of(world).ClearPlayed();
    operations->TriggerTaptic(c.name);
    EXPECT_EQ(Played(), std::vector<HapticPattern>{c.pattern});
  }
  EXPECT_EQ(game::EventCounters::Of(world).Get("haptics"), 7);
}

TEST_F(Haptics, AnUnknownNameIsLoggedAndPlaysNothing) {
  engine::LogCapture log;
  handler->TriggerTaptic("Rumble");
  // Names are matched by case: "light" plays nothing although "Light" is a known name.
  handler->TriggerTaptic("light");
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Rumble\""));
  EXPECT_EQ(game::EventCounters::Of(world).Get("haptics"), 0);
}

TEST_F(Haptics, SwitchedOffNothingPlaysNotEvenTheSelectionTick) {
  handler->ChangeState(false);
  handler->TriggerTaptic("Light");
  EXPECT_TRUE(Played().empty());
  EXPECT_FALSE(handler->Enabled());

  handler->ChangeState(true);
  // The record wasn't cleared since the fixture began, so one Selection also proves that switching
  // off made no tick.
  EXPECT_EQ(Played(), std::vector<HapticPattern>{HapticPattern::Selection}) << "switching on ticks once";
}

}  // namespace

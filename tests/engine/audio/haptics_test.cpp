// Haptic patterns: recorded, sent as timed pulses, and silenced by the switch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/haptics.h"

namespace engine {
namespace {

// Drives the haptics service with a clock kept by hand and checks what comes out of it. The
// fixture's output callback stamps each pulse with that clock, which Advance moves before it steps
// the service, so a delayed pulse carries the time at the end of the step that sent it. The
// fixture's tests cover timing, the bounded record, the switch and the names. The later tests use
// the instance a World owns and steps, and a stand-alone one that owns a rumble device and stops
// it when destroyed.
struct Sent {
  double at;
  RumblePulse pulse;
};

class HapticsTest : public ::testing::Test {
 protected:
  HapticsTest() {
    haptics.SetOutput([this](const RumblePulse& pulse) { sent.push_back({clock, pulse}); });
  }
  void Advance(double seconds) {
    clock += seconds;
    haptics.Step(seconds);
  }

  Haptics haptics;
  std::vector<Sent> sent;
  double clock = 0.0;
};

TEST_F(HapticsTest, PatternsAreRecordedAndTheirPulsesGoOutOnTime) {
  haptics.Play(HapticPattern::LightImpact);
  EXPECT_TRUE(haptics.Play("Failure"));
  EXPECT_EQ(haptics.Played(), (std::vector<HapticPattern>{HapticPattern::LightImpact, HapticPattern::Failure}));
  // Play sends a pattern's first pulse from inside the call, so both are here before any step has
  // run.
  ASSERT_EQ(sent.size(), 2u) << "the first pulse of each goes out at once";
  // Ten steps of 0.05 s reach 0.5 s, well past the last pulse at 0.2 s. The order is then light
  // impact in sent[0] and failure in sent[1] to sent[3].
  for (int i = 0; i < 10; ++i) Advance(0.05);
  ASSERT_EQ(sent.size(), 4u) << "failure's two later pulses, each on its own frame";
  EXPECT_NEAR(sent[2].at, 0.1, 1e-9);
  EXPECT_NEAR(sent[3].at, 0.2, 1e-9);
  EXPECT_GT(sent[3].pulse.high, sent[1].pulse.high) << "failure ends on its strongest knock";
  EXPECT_EQ(haptics.PendingPulses(), 0u);
}

TEST_F(HapticsTest, TheRecordKeepsOnlyTheLastPatternsSoALongSessionDoesNotGrowIt) {
  for (size_t i = 0; i < 3 * Haptics::kPlayedKept; ++i) haptics.Play(HapticPattern::Selection);
  haptics.Play(HapticPattern::Success);
  ASSERT_EQ(haptics.Played().size(), Haptics::kPlayedKept);
  EXPECT_EQ(haptics.Played().back(), HapticPattern::Success) << "newest last";
  EXPECT_EQ(haptics.Played().front(), HapticPattern::Selection);
}

TEST_F(HapticsTest, SwitchedOffNothingIsRecordedOrSentAndWaitingPulsesAreDropped) {
  haptics.Play(HapticPattern::Success);  // one pulse now, one in 0.1 s
  haptics.SetEnabled(false);
  Advance(0.5);
  EXPECT_EQ(sent.size(), 1u) << "the waiting pulse was dropped";
  // Cleared so that the empty check below speaks only of the two plays made while switched off.
  haptics.ClearPlayed();
  haptics.Play(HapticPattern::Selection);
  EXPECT_TRUE(haptics.Play("HeavyImpact")) << "a known name is no error, even when silent";
  EXPECT_TRUE(haptics.Played().empty());
  EXPECT_EQ(sent.size(), 1u);
  haptics.SetEnabled(true);
  haptics.Play(HapticPattern::Selection);
  EXPECT_EQ(haptics.Played().size(), 1u);
  // One pulse from before the switch went off and one from the play just made; the two silent
  // plays added none.
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(HapticsTest, TheNineNamesReadBackAndOthersAreRefused) {
  const char* names[] = {"Selection",   "Success",      "Warning",     "Failure",    "LightImpact",
                         "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact"};
  for (const char* name : names) {
    const auto pattern = Haptics::PatternFromName(name);
    ASSERT_TRUE(pattern.has_value()) << name;
    EXPECT_EQ(Haptics::PatternName(*pattern), name);
    EXPECT_FALSE(Haptics::Pulses(*pattern).empty()) << name;
  }
  LogCapture log;
  EXPECT_FALSE(haptics.Play("Light"));
  EXPECT_FALSE(haptics.Play("selection")) << "names are exact";
  EXPECT_TRUE(haptics.Played().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no pattern \"Light\""));
}

TEST(HapticsService, TheWorldStepsItAndWithoutAPadPatternsAreOnlyRecorded) {
  World world;
  Haptics& haptics = Haptics::Of(world);
  EXPECT_EQ(&Haptics::Of(world), &haptics);
  EXPECT_FALSE(haptics.HasDevice());
  haptics.Play(HapticPattern::Warning);
  // The first of two pulses left inside Play. The second is due at 0.15 s, so a step to 0.1 s must
  // leave it waiting and the step to 0.2 s must send it.
  EXPECT_EQ(haptics.PendingPulses(), 1u);
  world.Step(0.1);
  EXPECT_EQ(haptics.PendingPulses(), 1u);
  world.Step(0.1);
  EXPECT_EQ(haptics.PendingPulses(), 0u) << "sent (to no device) 0.15 s after the first";
  EXPECT_EQ(haptics.Played(), (std::vector<HapticPattern>{HapticPattern::Warning}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Counts what reaches the motors; shared so the test still sees it after Haptics owns the device.
struct MotorLog {
  std::vector<float> strengths;  // low motor of each rumble
  int stops = 0;
};

class RecordingRumble final : public RumbleDevice {
 public:
  explicit RecordingRumble(MotorLog& log) : log_(log) {}
  void Rumble(float low, float, double) override { log_.strengths.push_back(low); }
  void Stop() override { ++log_.stops; }

 private:
  // Only a reference: the log has to outlive the device, and with it the Haptics that owns the
  // device.
  MotorLog& log_;
};

TEST(HapticsDevice, PulsesReachThePlatformsRumbleAndSwitchingOffStopsIt) {
  MotorLog motors;
  {
    // The inner scope destroys the service while the log is still alive, so the stop made on the
    // way out can be counted.
    Haptics haptics;
    haptics.SetDevice(std::make_unique<RecordingRumble>(motors));
    EXPECT_TRUE(haptics.HasDevice());
    haptics.Play(HapticPattern::HeavyImpact);
    EXPECT_EQ(motors.strengths, std::vector<float>{Haptics::Pulses(HapticPattern::HeavyImpact)[0].low});

    haptics.Play(HapticPattern::Success);  // its second pulse waits
    haptics.SetEnabled(false);
    EXPECT_EQ(motors.stops, 1) << "a running rumble stops with the switch";
    haptics.Step(1.0);
    // One rumble from the heavy impact and one from success's first pulse; a third would be the
    // waiting one.
    EXPECT_EQ(motors.strengths.size(), 2u) << "the waiting pulse was dropped";
  }
  EXPECT_EQ(motors.stops, 2) << "and the motors are stopped when the service goes";
}

}  // namespace
}  // namespace engine

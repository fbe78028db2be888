// The time of day: transitions forward through midnight at a speed, and the light they write.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/render_settings.h"
#include "engine/scene/fields.h"
#include "engine/sky/sky.h"

namespace engine {
namespace {

// Puts one Sky component in a world and records its two signals, so tests can compare each
// reported hour and count the finished transitions.
class SkyTest : public ::testing::Test {
 protected:
  SkyTest() {
    sky = world.CreateObject("sky")->AddComponent<Sky>();
    sky->onHourChanged.Subscribe([this](float hour) { reported.push_back(hour); });
    sky->onTransitionFinished.Subscribe([this] { ++finished; });
  }
  // Refers to the live settings that the sky writes to. A test that needs to compare two hours
  // must copy the result before it moves the hour again.
  const RenderSettings& Light() { return *world.FindService<RenderSettings>(); }

  World world;
  Sky* sky;
  std::vector<float> reported;
  int finished = 0;
};

TEST_F(SkyTest, TransitionRunsForwardAtItsSpeedAndWrapsPastMidnight) {
  const struct {
    const char* name;
    float from, to, speed;
    // Some rows list more seconds than the transition needs, which checks that the hour stays on
    // the target after arrival.
    std::vector<float> afterEachSecond;  // the hour after 1 s, 2 s, ...
  } cases[] = {
      {"day to night: 13.5 to 24 at 2 h/s", 13.5f, 24.0f, 2.0f, {15.5f, 17.5f, 19.5f, 21.5f, 23.5f, 0.0f, 0.0f}},
      {"late evening to early morning goes through midnight", 22.0f, 2.0f, 1.5f, {23.5f, 1.0f, 2.0f, 2.0f}},
      {"night to day: 0 to 13.5 at 6 h/s", 0.0f, 13.5f, 6.0f, {6.0f, 12.0f, 13.5f}},
      {"an earlier hour is reached the long way forward", 10.0f, 9.0f, 10.0f, {20.0f, 6.0f, 9.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sky->SetHour(c.from);
    // The counter belongs to the fixture and runs on across cases, so each case starts it again
    // from 0.
    finished = 0;
    sky->TransitionTo(c.to, c.speed);
    EXPECT_TRUE(sky->IsTransitioning());
    for (size_t second = 0; second < c.afterEachSecond.size(); ++second) {
      // Four quarter steps make one second. From 22 at 1.5 h/s the hour is 23.5, then 25 wraps to
      // 1, then 2.5 is held at the target 2.
      for (int frame = 0; frame < 4; ++frame) world.Step(0.25);
      EXPECT_NEAR(sky->Hour(), c.afterEachSecond[second], 1e-3f) << "after " << second + 1 << " s";
    }
    EXPECT_FALSE(sky->IsTransitioning());
    EXPECT_EQ(finished, 1);
  }
}

TEST_F(SkyTest, ReportsTheHourEveryFrameWhileRunningEndingOnTheTarget) {
  sky->SetHour(23.0f);
  // Drops whatever was reported before the transition, so the list below holds its frames alone.
  reported.clear();
  sky->TransitionTo(1.0f, 2.0f);  // one second through midnight
  // Each step moves 2 h/s * 0.25 s = 0.5 h, so the 2 hours from 23 to 1 take four steps. The two
  // extra steps must report nothing.
  for (int frame = 0; frame < 6; ++frame) world.Step(0.25);
  const std::vector<float> expected{23.5f, 0.0f, 0.5f, 1.0f};
  ASSERT_EQ(reported.size(), expected.size()) << "nothing is reported once it has arrived";
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(reported[i], expected[i], 1e-4f);
  EXPECT_EQ(finished, 1);

  // Already there (24 is 0): done at once, without frames.
  sky->SetHour(0.0f);
  sky->TransitionTo(24.0f, 2.0f);
  EXPECT_FALSE(sky->IsTransitioning());
  // The finished signal was raised inside TransitionTo itself, since no step ran in between.
  EXPECT_EQ(finished, 2);

  // A paused game holds the sky still.
  sky->TransitionTo(6.0f, 1.0f);
  world.GetClock().SetTimeScale(0.0f);
  // At 1 h/s this step would reach hour 1 if the time scale of 0 did not apply to the sky.
  world.Step(1.0);
  EXPECT_NEAR(sky->Hour(), 0.0f, 1e-4f);
}

TEST_F(SkyTest, TransitionOverTakesTheGivenTimeAndBadSpeedsJumpWithALogLine) {
  sky->SetHour(13.5f);
  sky->TransitionOver(24.0f, 0.5f);  // 10.5 hours in half a second
  // The way forward from 13.5 to 24 is 10.5 h, and 10.5 / 0.5 s = 21 h/s. A quarter second then
  // adds 5.25 h, giving 18.75.
  EXPECT_NEAR(sky->TransitionSpeed(), 21.0f, 1e-3f);
  world.Step(0.25);
  EXPECT_NEAR(sky->Hour(), 18.75f, 1e-3f);
  world.Step(0.25);
  EXPECT_NEAR(sky->Hour(), 0.0f, 1e-3f);

  LogCapture log;
  // A speed of 0 would never arrive, so the sky goes straight to the target and logs an error.
  sky->TransitionTo(8.0f, 0.0f);
  EXPECT_NEAR(sky->Hour(), 8.0f, 1e-4f);
  EXPECT_FALSE(sky->IsTransitioning());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "transition speed 0 is not above 0"));
  // NaN is ignored and the hour stays at 8.
  sky->SetHour(NAN);
  EXPECT_NEAR(sky->Hour(), 8.0f, 1e-4f);
}

TEST_F(SkyTest, WritesDaylightAtNoonWarmLightAtDuskAndDarkBlueAtNight) {
  sky->SetHour(12.0f);
  // A copy, not a reference: the next SetHour overwrites the same settings object.
  const RenderSettings noon = Light();
  sky->SetHour(18.0f);
  const RenderSettings dusk = Light();
  sky->SetHour(0.0f);
  const RenderSettings night = Light();

  EXPECT_NEAR(noon.sunIntensity, 1.0f, 1e-4f);
  EXPECT_GT(noon.skyColor.b, noon.skyColor.r) << "a blue day sky";
  EXPECT_GT(glm::length(noon.skyColor), glm::length(night.skyColor) * 3.0f);
  EXPECT_GT(dusk.sunColor.r, dusk.sunColor.b + 0.4f) << "warm at dusk";
  EXPECT_GT(dusk.skyColor.r, dusk.skyColor.b);
  EXPECT_LT(night.sunIntensity, 0.5f);
  EXPECT_GT(night.skyColor.b, night.skyColor.r * 2.0f) << "dark blue at night";
  EXPECT_GT(night.fogColor.b, night.fogColor.r);
  EXPECT_LT(glm::length(night.ambientColor), glm::length(noon.ambientColor));

  // The noon sun stands where the renderer's defaults put it.
  const glm::vec3 defaultSun = RenderSettings{}.sunDirection;
  // For unit vectors a dot product above 0.999 means that they lie less than about 2.6 degrees
  // apart.
  EXPECT_GT(glm::dot(noon.sunDirection, defaultSun), 0.999f);
  // Morning and evening light come from opposite sides, and light always falls from above.
  sky->SetHour(8.0f);
  const glm::vec3 morning = Light().sunDirection;
  sky->SetHour(16.0f);
  const glm::vec3 evening = Light().sunDirection;
  // Only the horizontal parts are compared; a negative dot product means more than 90 degrees
  // between them.
  EXPECT_LT(glm::dot(glm::vec2(morning.x, morning.z), glm::vec2(evening.x, evening.z)), 0.0f);
  for (float hour = 0.0f; hour < 24.0f; hour += 0.5f) {
    const SkyLighting light = sky->Evaluate(hour);
    // The direction is the way the light travels, so a negative y falls downward. At unit length,
    // -0.24 keeps it at least about 14 degrees below the horizontal.
    EXPECT_LE(light.sunDirection.y, -0.24f) << "at " << hour;
    EXPECT_NEAR(glm::length(light.sunDirection), 1.0f, 1e-4f);
  }
}

TEST_F(SkyTest, LightIsWrittenOnlyWhenTheHourMovesSoTheGamesFogStays) {
  sky->SetHour(13.5f);
  // Written after SetHour, which would otherwise put the sky's own fog colour over it.
  world.FindService<RenderSettings>()->fogColor = {109 / 255.0f, 242 / 255.0f, 253 / 255.0f};
  for (int i = 0; i < 5; ++i) world.Step(0.25);
  EXPECT_NEAR(Light().fogColor.g, 242 / 255.0f, 1e-5f) << "an idle sky leaves the settings alone";

  // From here the hour does move, so only this flag keeps the fog colour in place while the sky
  // colour follows.
  sky->driveFog = false;
  sky->TransitionTo(20.0f, 1.0f);  // a slow turn: its colours follow the gradient hour by hour
  world.Step(1.0);
  EXPECT_NEAR(Light().fogColor.g, 242 / 255.0f, 1e-5f);
  EXPECT_NEAR(Light().skyColor.b, sky->Evaluate(sky->Hour()).skyColor.b, 1e-5f);
}

TEST_F(SkyTest, AuthoredGradientBlendsAroundMidnightAndFillsLeftOutColours) {
  // Both loads below report to this one context, so it must be free of errors after the first for
  // the last check to speak of the second.
  LoadContext context("scenes/sky.json");
  // Hour 26 wraps to 2, and the keys are given out of order on purpose: after loading, the one at
  // hour 2 comes first.
  const nlohmann::json data = nlohmann::json::parse(R"({"hour": 26, "gradient": [
      {"hour": 22, "skyColor": [0, 0, 1]},
      {"hour": 2, "skyColor": [1, 0, 0], "sunIntensity": 0.5}]})");
  Fields fields(data, context, "sky");
  // Not attached to any world: Load and Evaluate are called on it directly.
  Sky loaded;
  loaded.Load(fields);
  ASSERT_FALSE(context.Failed());
  EXPECT_NEAR(loaded.Hour(), 2.0f, 1e-5f);
  ASSERT_EQ(loaded.Gradient().size(), 2u);
  EXPECT_FLOAT_EQ(loaded.Gradient()[0].hour, 2.0f);
  // The span from 22 to 2 is 4 h through midnight and 0 lies 2 h in, so blue and red each count
  // half.
  const SkyLighting midnight = loaded.Evaluate(0.0f);  // half way from 22 to 2
  EXPECT_NEAR(midnight.skyColor.r, 0.5f, 1e-4f);
  EXPECT_NEAR(midnight.skyColor.b, 0.5f, 1e-4f);
  // The other span, from 2 to 22, is 20 h long and 12 lies 10 h in, which is again one half.
  const SkyLighting noon = loaded.Evaluate(12.0f);  // half way from 2 to 22
  EXPECT_NEAR(noon.skyColor.r, 0.5f, 1e-4f);
  // A colour the key left out comes from the default gradient at that hour (night at 22).
  EXPECT_NEAR(loaded.Gradient()[1].sunIntensity, Sky::DefaultGradient()[0].sunIntensity, 1e-4f);

  // The key has a colour but no hour, so it has no place in the gradient and the load must fail.
  const nlohmann::json bad = nlohmann::json::parse(R"({"gradient": [{"skyColor": [1, 0, 0]}]})");
  Fields badFields(bad, context, "sky2");
  Sky broken;
  broken.Load(badFields);
  EXPECT_TRUE(context.Failed());
}

}  // namespace
}  // namespace engine

// The start-up scene takes the player to the location they were last in, and to the first
// location when the saved one is not in this build.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesToLocation = 10 * 60;  // start-up takes 4.2 s; the load a few frames more

TEST(StartupLocation, ASavedLocationThatIsNotInTheBuildFallsBackToTheFirst) {
  const struct {
    const char* name;
    int32_t saved;
    bool fallsBack;
  } cases[] = {
      {"the location played last", 1, false},
      {"the engine's test scene, which is no location", 4, true},
      {"no such location", 99, true},
      {"the smallest integer", std::numeric_limits<int32_t>::min(), true},
  };
  engine::Log::SetStandardErrorEnabled(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game::GameApp app({});
    ASSERT_TRUE(app.Start());
    app.Prefs().SetInt("CurrentLevel", c.saved);
    engine::LogCapture log;
    bool logged = false;
    int frame = 0;
    for (; frame < kFramesToLocation && app.Scenes().ActiveSceneName() != "location1"; ++frame) {
      app.Frame(kFrame);
      if (!logged && log.Contains(engine::LogLevel::Error, "\"CurrentLevel\" " + std::to_string(c.saved))) {
        logged = true;
        // Before the location's own start writes it: the key is mended where the fault is seen.
        EXPECT_EQ(app.Prefs().GetInt("CurrentLevel"), 1) << "the key must be rewritten";
      }
    }
    EXPECT_EQ(app.Scenes().ActiveSceneName(), "location1") << "stuck on the start-up scene";
    EXPECT_EQ(logged, c.fallsBack);
    EXPECT_EQ(app.Prefs().GetInt("CurrentLevel"), 1);
  }
}

}  // namespace

// The game's start-up takes its device and HTTP services from the platform, or from the test:
// the device's number marks reach every amount text, and HTTP answers arrive with the frames.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/net/scripted_http_client.h"
#include "engine/platform/scripted_device.h"
#include "engine/prefs/preference_store.h"
#include "game/app/game_app.h"
#include "game/core/number_format.h"
#include "game/core/short_scale_string.h"

namespace {

game::GameAppOptions ScriptedOptions(engine::NumberMarks marks) {
  game::GameAppOptions options;  // no save folder: the store lives in memory
  options.makeDevice = [marks] {
    auto device = std::make_unique<engine::ScriptedDevice>();
    device->numberMarks = marks;
    return device;
  };
  options.makeHttpClient = [](engine::World& world) {
    return std::make_unique<engine::ScriptedHttpClient>([&world] { return world.GetClock().RealTime(); });
  };
  return options;
}

class PlatformServices : public ::testing::Test {
 protected:
  void TearDown() override { game::SetNumberFormat({",", "."}); }
  std::string out;
};

TEST_F(PlatformServices, TheDevicesNumberMarksWriteEveryAmount) {
  struct Case {
    const char* name;
    engine::NumberMarks marks;  // {decimal, group}
    const char* amount;         // 1234567.25 as the game writes it in full
    bool refused;
  };
  const Case cases[] = {
      {"point and comma", {".", ","}, "1,234,567.25", false},
      {"a German locale", {",", "."}, "1.234.567,25", false},
      {"a French locale", {",", "\u202F"}, "1\u202F234\u202F567,25", false},
      {"no grouping", {".", ""}, "1234567.25", false},
      {"an empty decimal mark is refused", {"", "."}, "1,234,567.25", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::SetNumberFormat({",", "."});
    engine::LogCapture log;
    game::GameApp app(ScriptedOptions(c.marks));
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(game::ShortScaleString::parseDouble(out, 1234567.25, 2, 1e7, true), c.amount);
    EXPECT_EQ(log.Count("Number format refused") > 0, c.refused);
  }
}

// The player's number style is read from the store once a frame, so a change in the settings
// shows on the very next frame and every amount of that frame is written alike.
TEST_F(PlatformServices, TheStoredNumberStyleWritesEveryAmountFromTheNextFrame) {
  game::GameApp app(ScriptedOptions({".", ","}));
  ASSERT_TRUE(app.Start());
  const struct {
    int stored;  // -1: nothing stored
    const char* amount;
  } cases[] = {{-1, "1.25T"}, {1, "1.25e12"}, {0, "1.25T"}, {7, "1.25T"}, {1, "1.25e12"}};
  for (const auto& c : cases) {
    if (c.stored >= 0) app.Prefs().SetInt("uq.settings.numbers", c.stored);
    app.Frame(1.0 / 60);
    EXPECT_EQ(game::ShortScaleString::parseDouble(out, 1.25e12, 2, 1000, true), c.amount) << "stored " << c.stored;
  }
  app.Prefs().SetInt("uq.settings.numbers", 0);
  app.Frame(1.0 / 60);
}

TEST_F(PlatformServices, ScriptedHttpAnswersArriveWithTheFrames) {
  game::GameApp app(ScriptedOptions({}));
  ASSERT_TRUE(app.Start());
  auto* http = dynamic_cast<engine::ScriptedHttpClient*>(app.World().FindService<engine::HttpClient>());
  ASSERT_NE(http, nullptr);
  engine::ScriptedAnswer answer;
  answer.body = "{\"fill\":true}";
  answer.delaySeconds = 0.5;
  http->Answer("https://ads.example/", answer);

  std::optional<std::string> body;
  http->Get("https://ads.example/fill", 5.0, [&](const engine::HttpResponse& r) { body = r.body; });
  for (int frame = 0; frame < 29; ++frame) app.Frame(1.0 / 60.0);
  EXPECT_FALSE(body) << "answered before its delay";
  for (int frame = 0; frame < 2 && !body; ++frame) app.Frame(1.0 / 60.0);
  EXPECT_EQ(body, "{\"fill\":true}");
}

}  // namespace

// The settings as saved: first-run defaults, values out of range, the resolution sizes and
// --set's text form (good values written, bad ones refused with the store untouched).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/island-sim/sim_settings.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/core/properties_keys.h"
#include "game/features/settings/settings_keys.h"

namespace {

// A language is saved as its position in this list, so "German" is stored as 2 and the text "5"
// means Portuguese. With six names, 6 is the first index past the end; reordering or adding names
// here changes what the rows below must expect.
const std::vector<std::string> kLanguages{"English", "Russian", "German", "French", "Spanish", "Portuguese"};

TEST(SettingsValues, AFirstRunReadsTheDefaultsAndDamagedValuesFallBackToThem) {
  auto store = engine::MakeMemoryPreferenceStore();
  const game::SettingsValues fresh = game::SettingsValues::Read(*store);
  EXPECT_EQ(fresh.language, 0);
  EXPECT_EQ(fresh.quality, 2) << "desktop and browser start at preset 2, so night falls";
  EXPECT_EQ(fresh.resolution, 2);
  EXPECT_EQ(fresh.decoration, 1);
  EXPECT_EQ(fresh.music, 1);
  EXPECT_TRUE(fresh.sound && fresh.haptics && fresh.push);
  EXPECT_FALSE(fresh.largeText || fresh.reducedMotion);
  EXPECT_EQ(fresh.numbers, 0);
  EXPECT_EQ(fresh.idleFps, 20);

  // Resolution tells a default from a clamp: -1 clamped would read back as 0, but the expected
  // value is the default 2. For quality both would give 2, so that line alone proves less.
  store->SetInt(game::PropertiesKeys::GraphicQuality, 7);
  store->SetInt(game::PropertiesKeys::ScreenResolution, -1);
  store->SetInt(game::PropertiesKeys::Volume, 5);  // true only when 1
  // The key exists here, so the 20 read back comes from rejecting 0 and not from a missing value.
  store->SetInt(game::SettingsKeys::IdleFps, 0);
  const game::SettingsValues damaged = game::SettingsValues::Read(*store);
  EXPECT_EQ(damaged.quality, 2);
  EXPECT_EQ(damaged.resolution, 2);
  EXPECT_FALSE(damaged.sound);
  EXPECT_EQ(damaged.idleFps, 20);
}

TEST(SettingsValues, ResolutionOptionsScaleEachSideAndTruncate) {
  struct Case {
    glm::ivec2 screen;
    int option;
    glm::ivec2 expected;
  };
  // Option 0 scales by 0.45 and option 1 by 0.7, each side on its own: 1080 x 0.45 = 486 and 2400
  // x 0.45 = 1080. Option 2 and unknown numbers such as 9 return the screen unchanged.
  const Case cases[] = {
      {{1080, 2400}, 1, {756, 1680}},  // 2400 x 0.7 in floats would lose a pixel
      {{1080, 2400}, 0, {486, 1080}},
      {{1080, 2400}, 2, {1080, 2400}},
      {{720, 1280}, 1, {504, 896}},
      {{721, 1281}, 0, {324, 576}},  // 324.45 and 576.45 truncate
      {{720, 1280}, 9, {720, 1280}},  // anything else: full size
  };
  for (const Case& c : cases) {
    const glm::ivec2 got = game::ScaledResolution(c.screen, c.option);
    EXPECT_EQ(got, c.expected) << c.screen.x << "x" << c.screen.y << " option " << c.option;
  }
}

TEST(SettingsText, GoodValuesAreWrittenAndBadOnesLeaveTheStoreAlone) {
  struct Case {
    const char* name;
    const char* value;
    std::string_view key;  // empty: refused
    int stored;
  };
  // Choices take an index, and language also takes a name; switches take on/off or 1/0. Ranges
  // differ by setting: 0 is good for quality but refused for decoration. A number must fill the
  // whole text, so "10fps" is refused and not read as 10.
  const Case cases[] = {
      {"language", "German", game::PropertiesKeys::Language, 2},
      {"language", "5", game::PropertiesKeys::Language, 5},
      {"language", "Klingon", {}, 0},
      {"language", "6", {}, 0},
      {"quality", "0", game::PropertiesKeys::GraphicQuality, 0},
      {"quality", "3", {}, 0},
      {"quality", "high", {}, 0},
      {"resolution", "1", game::PropertiesKeys::ScreenResolution, 1},
      {"decoration", "0", {}, 0},
      {"music", "2", game::PropertiesKeys::MusicTheme, 2},
      {"sound", "off", game::PropertiesKeys::Volume, 0},
      {"haptics", "0", game::PropertiesKeys::Taptic, 0},
      {"push", "maybe", {}, 0},
      {"largetext", "on", game::SettingsKeys::LargeText, 1},
      {"reducedmotion", "1", game::SettingsKeys::ReducedMotion, 1},
      {"numbers", "1", game::SettingsKeys::Numbers, 1},
      {"numbers", "2", {}, 0},
      {"idlefps", "10", game::SettingsKeys::IdleFps, 10},
      {"idlefps", "10fps", {}, 0},
      {"volume", "1", {}, 0},  // the key's own name is not a setting's name
  };
  for (const Case& c : cases) {
    // Each row gets its own store, otherwise a key written by an earlier good row would fail the
    // HasKey checks of a later refused one.
    auto store = engine::MakeMemoryPreferenceStore();
    std::string error;
    const bool ok = game::ApplySettingText(*store, c.name, c.value, kLanguages, error);
    const std::string label = std::string(c.name) + "=" + c.value;
    if (c.key.empty()) {
      EXPECT_FALSE(ok) << label;
      EXPECT_NE(error.find(c.name), std::string::npos) << "the reason names the setting: " << error;
      // The list holds the key behind each refused row above. A new refused row for another
      // setting, such as music, needs its key added here, or a stray write would go unnoticed.
      for (const std::string_view key : {game::PropertiesKeys::Language, game::PropertiesKeys::GraphicQuality,
                                         game::PropertiesKeys::Decoration, game::PropertiesKeys::Push,
                                         game::SettingsKeys::Numbers, game::SettingsKeys::IdleFps,
                                         game::PropertiesKeys::Volume})
        EXPECT_FALSE(store->HasKey(key)) << label << " wrote " << key;
    } else {
      EXPECT_TRUE(ok) << label << ": " << error;
      // The fallback -100 is no row's stored value, so a key that was never written cannot pass
      // for a stored 0.
      EXPECT_EQ(store->GetInt(c.key, -100), c.stored) << label;
    }
  }
}

TEST(SettingsText, TheSimulatorAppliesTheGoodOnesAndLogsEachBadOne) {
  engine::LogCapture log;
  auto store = engine::MakeMemoryPreferenceStore();
  // The bad entries stand between two good ones, so the count of 2 also shows that a refusal does
  // not stop the entries after it. "noequals" has no value part at all, while "sound=loud" is well
  // formed but names no switch state.
  const int applied = sim::ApplySettings(*store, {"quality=1", "noequals", "sound=loud", "language=Russian"}, kLanguages);
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(store->GetInt(game::PropertiesKeys::GraphicQuality, -1), 1);
  EXPECT_EQ(store->GetInt(game::PropertiesKeys::Language, -1), 1);
  EXPECT_FALSE(store->HasKey(game::PropertiesKeys::Volume));
  EXPECT_EQ(log.Count("noequals"), 1u);
  EXPECT_EQ(log.Count("sound=loud"), 1u);
}

}  // namespace

// Choosing the language: the device's language on a first start, the saved choice after it,
// and the start-up step that loads everything in a scene.
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "game/core/properties_keys.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_handler.h"
#include "game/services/localization/localization_manager.h"

namespace game {
namespace {

class LanguageChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(texts.Read("Localization"));
    ASSERT_NE(LocalizationData::Instance(), nullptr);
  }
  const LocalizationData& Languages() { return *LocalizationData::Instance(); }

  LocalizationManager texts;
  std::unique_ptr<engine::PreferenceStore> store = engine::MakeMemoryPreferenceStore();
};

TEST_F(LanguageChoice, FirstStartFollowsTheDeviceLanguage) {
  const struct {
    const char* device;
    const char* language;
    int savedIndex;  // -1: nothing saved
  } cases[] = {
      {"ru", "Russian", 1}, {"be", "Russian", 1},   {"de", "German", 2}, {"fr", "French", 3},
      {"es", "Spanish", 4}, {"ca", "Spanish", 4},   {"pt", "Portuguese", 5}, {"en", "English", 0},
      {"PT", "Portuguese", 5}, {"ja", "English", -1}, {"", "English", -1},
  };
  for (const auto& c : cases) {
    store->DeleteAll();
    LocalizationManager fresh;
    ASSERT_TRUE(fresh.Read("Localization"));
    EXPECT_EQ(LocalizationHandler::ApplyLanguage(fresh, Languages(), store.get(), c.device), c.savedIndex) << c.device;
    EXPECT_EQ(fresh.Language(), c.language) << c.device;
    if (c.savedIndex < 0) {
      EXPECT_FALSE(store->HasKey(PropertiesKeys::Language)) << c.device << ": nothing saved, ask again next time";
    } else {
      EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), c.savedIndex) << c.device;
    }
  }
}

TEST_F(LanguageChoice, LaterStartsKeepTheSavedChoiceWhateverTheDevice) {
  LocalizationHandler::ApplyLanguage(texts, Languages(), store.get(), "de");  // first start, German device
  ASSERT_EQ(texts.Language(), "German");
  store->SetInt(PropertiesKeys::Language, 3);  // the player picked French in the settings

  for (const char* device : {"de", "ru", "ja"}) {
    LocalizationManager restarted;
    ASSERT_TRUE(restarted.Read("Localization"));
    EXPECT_EQ(LocalizationHandler::ApplyLanguage(restarted, Languages(), store.get(), device), 3);
    EXPECT_EQ(restarted.Language(), "French") << device;
  }
  EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), 3);
}

TEST_F(LanguageChoice, ASavedIndexOutsideTheListIsChosenAgain) {
  store->SetInt(PropertiesKeys::Language, 42);
  engine::LogCapture log;
  EXPECT_EQ(LocalizationHandler::ApplyLanguage(texts, Languages(), store.get(), "es"), 4);
  EXPECT_EQ(texts.Language(), "Spanish");
  EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), 4);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "42"));
}

TEST(LanguageList, ShippedListAndItsLookups) {
  const LocalizationData* data = LocalizationData::Instance();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->localizationItems.size(), 6u);
  EXPECT_EQ(data->localizationItems[0].language, "English");
  EXPECT_EQ(data->GetLocalizationItem("German")->language, "German");
  EXPECT_EQ(data->GetLocalizationItem("Klingon")->language, "English") << "unknown: the first item";
  for (const LocalizationItem& item : data->localizationItems) EXPECT_FALSE(item.languageFonts.empty()) << item.language;
}

TEST(LanguageList, ARecordWithAnyBadFieldIsRefusedWhole) {
  const struct {
    const char* json;
    const char* problem;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"localizationItems": 3})", "\"localizationItems\""},
      {R"({"localizationItems": [{"language": "English"}, {"similarLanguages": ["de"]}]})", "localizationItems[1]: field \"language\""},
      {R"({"localizationItems": [{"language": "English", "similarLanguages": "en"}]})", "field \"similarLanguages\""},
      {R"({"localizationItems": [{"language": "English", "languageFonts": [1]}]})", "field \"languageFonts\""},
      {R"({"localizationSheetURL": 1, "localizationItems": []})", "\"localizationSheetURL\""},
  };
  for (const auto& c : cases) {
    engine::LogCapture log;
    EXPECT_FALSE(LocalizationData::Parse(c.json, "list.json").has_value()) << c.json;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.problem)) << c.json;
    EXPECT_TRUE(log.Contains("list.json")) << c.json;
  }
  const auto empty = LocalizationData::Parse(R"({"localizationItems": []})", "list.json");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->GetLocalizationItem("English"), nullptr);
}

// The list arrives from a reader the test completes by hand, so the frames are counted, not
// timed.
class LocalizationStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalizationData::Unload();
    LocalizationData::SetBackgroundReader([this](const std::string& path) {
      requestedPath = path;
      return file.get_future();
    });
  }
  void TearDown() override { LocalizationData::SetBackgroundReader({}); }

  std::promise<std::optional<std::string>> file;
  std::string requestedPath;
};

TEST_F(LocalizationStartUp, WaitsForTheListThenAppliesTheDeviceLanguage) {
  LocalizationManager texts;
  engine::World world;
  auto* store = world.SetService<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  auto* handler = world.CreateObject("Localization")->AddComponent<LocalizationHandler>(&texts, nullptr, "ru");
  EXPECT_EQ(requestedPath, LocalizationData::FilePath());
  for (int frame = 0; frame < 3; ++frame) {
    world.Step(0.016);
    EXPECT_TRUE(LocalizationData::isCaching());
    EXPECT_FALSE(handler->IsReady());
  }
  EXPECT_EQ(LocalizationData::Instance(), nullptr) << "no second, synchronous load while one runs";

  std::ifstream list(LocalizationData::FilePath());
  file.set_value(std::string(std::istreambuf_iterator<char>(list), {}));
  world.Step(0.016);  // the load routine takes the list
  world.Step(0.016);  // the start-up routine sees it
  ASSERT_TRUE(handler->IsReady());
  EXPECT_FALSE(LocalizationData::isCaching());
  EXPECT_TRUE(LocalizationData::isDataCached());
  EXPECT_EQ(texts.Language(), "Russian");
  EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), 1);
  EXPECT_EQ(texts.Localize("Settings.On"), "Вкл.");
}

TEST_F(LocalizationStartUp, AnUnreadableListLeavesEnglish) {
  LocalizationManager texts;
  engine::World world;
  auto* store = world.SetService<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  auto* handler = world.CreateObject("Localization")->AddComponent<LocalizationHandler>(&texts, nullptr, "ru");
  engine::LogCapture log;
  file.set_value(std::nullopt);
  world.Step(0.016);
  world.Step(0.016);
  ASSERT_TRUE(handler->IsReady());
  EXPECT_EQ(texts.Language(), "English");
  EXPECT_FALSE(store->HasKey(PropertiesKeys::Language));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LocalizationData.json"));
  EXPECT_EQ(texts.Localize("Settings.On"), "On") << "the texts themselves were still read";
  LocalizationData::Unload();  // let later tests load the real list again
}

}  // namespace
}  // namespace game

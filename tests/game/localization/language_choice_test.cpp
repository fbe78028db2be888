// Choosing the language: the device's language on a first start, the saved choice after it,
// and the start-up step that loads everything in a scene.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_manager.h"
#include "game/core/auntification_controller.h"
#include "game/core/properties_keys.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_handler.h"
#include "game/services/localization/localization_manager.h"

namespace game {
namespace {

// Checks how the language is chosen from a device code and a saved index, how the language list is
// parsed, and how start-up waits for that list. The LanguageChoice tests call
// LocalizationHandler::ApplyLanguage directly, and the preference store carries the choice from
// one simulated start to the next. The LocalizationStartUp tests add the handler to a world
// instead and step it, with the list held back until Answer() delivers it. The closing tests use
// worlds with the default reader, to show when the texts are ready and that two worlds share no
// state.
class LanguageChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(texts.Read("Localization"));
    // A fatal failure in SetUp keeps the test body from running, so Languages() can dereference
    // this pointer without a check of its own.
    ASSERT_NE(languages.Data(), nullptr);
  }
  const LocalizationData& Languages() { return *languages.Data(); }

  LocalizationDataService languages;
  LocalizationManager texts;
  // googletest builds a new fixture for each test, so a choice saved in one test cannot reach
  // another. Within a test the store stands for the preferences that outlive a restart.
  std::unique_ptr<engine::PreferenceStore> store = engine::MakeMemoryPreferenceStore();
};

TEST_F(LanguageChoice, FirstStartFollowsTheDeviceLanguage) {
  // English appears with two outcomes: "en" is a match and saves index 0, while "ja" and the empty
  // code match nothing, so the texts stay English and the result is -1. "be" and "ca" lead to the
  // same items as "ru" and "es", and "PT" shows that letter case does not matter.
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
    // A saved index wins over the device code, so it has to go before the next case. Otherwise the
    // 1 saved for "ru" would still give Russian when "de" expects index 2.
    store->DeleteAll();
    LocalizationManager fresh;
    ASSERT_TRUE(fresh.Read("Localization"));
    EXPECT_EQ(LocalizationHandler::ApplyLanguage(fresh, Languages(), store.get(), c.device), c.savedIndex) << c.device;
    EXPECT_EQ(fresh.Language(), c.language) << c.device;
    if (c.savedIndex < 0) {
      EXPECT_FALSE(store->HasKey(PropertiesKeys::Language)) << c.device << ": nothing saved, ask again next time";
    } else {
      // The default is -1 because 0 is a real index: with a default of 0, the "en" case would pass
      // even if nothing had been saved.
      EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), c.savedIndex) << c.device;
    }
  }
}

TEST_F(LanguageChoice, LaterStartsKeepTheSavedChoiceWhateverTheDevice) {
  LocalizationHandler::ApplyLanguage(texts, Languages(), store.get(), "de");  // first start, German device
  ASSERT_EQ(texts.Language(), "German");
  // This replaces the 2 saved by the German start. None of the devices in the loop leads to
  // French, so a French result can only come from the store.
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
  // The list has six items, so the valid indexes are 0 to 5. An index outside them is logged and
  // the device code decides as on a first start: "es" gives 4, which then overwrites the 42.
  store->SetInt(PropertiesKeys::Language, 42);
  engine::LogCapture log;
  EXPECT_EQ(LocalizationHandler::ApplyLanguage(texts, Languages(), store.get(), "es"), 4);
  EXPECT_EQ(texts.Language(), "Spanish");
  EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), 4);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "42"));
}

TEST(LanguageList, ShippedListAndItsLookups) {
  LocalizationDataService languages;
  const LocalizationData* data = languages.Data();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->localizationItems.size(), 6u);
  // The first position matters beyond its index: a lookup of an unknown language returns item 0,
  // so English has to stay at the front.
  EXPECT_EQ(data->localizationItems[0].language, "English");
  EXPECT_EQ(data->GetLocalizationItem("German")->language, "German");
  EXPECT_EQ(data->GetLocalizationItem("Klingon")->language, "English") << "unknown: the first item";
  for (const LocalizationItem& item : data->localizationItems) EXPECT_FALSE(item.languageFonts.empty()) << item.language;
}

TEST(LanguageList, ARecordWithAnyBadFieldIsRefusedWhole) {
  // A text may be partly good and must still yield nothing. In the third case item 0 is valid and
  // item 1 lacks its language, and Parse returns no value rather than a list of one. Positions in
  // the messages count from 0.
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
    // Parse gets the text itself, so the second argument serves here as the name that the log
    // message shows.
    EXPECT_TRUE(log.Contains("list.json")) << c.json;
  }
  // An empty list is valid, but it has no first item to fall back on. GetLocalizationItem then
  // returns null even for "English", so its callers have to allow for that.
  const auto empty = LocalizationData::Parse(R"({"localizationItems": []})", "list.json");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->GetLocalizationItem("English"), nullptr);
}

// The list arrives from a reader the test answers by hand, so the frames are counted, not
// timed.
class LocalizationStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    store = world.SetService<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
    // The reader returns at once with an answer that is not ready, which leaves the service
    // waiting across frames. It must be installed before a LocalizationHandler is added, because
    // the request goes out while the component is being added.
    LocalizationDataService::Of(world).SetReader([this](const std::string& path) {
      requestedPath = path;
      return answer;
    });
  }
  // Fills the object that the service already holds, so a later world step finds it. An empty
  // optional stands for a list that could not be read. The flag is set last, when the text is in
  // place.
  void Answer(std::optional<std::string> text) {
    answer->text = std::move(text);
    answer->ready = true;
  }
  // The temporary service is used only for its file path and leaves the world's own service alone.
  // A file that does not open gives an empty string, not an empty optional.
  static std::string ShippedList() {
    std::ifstream list(LocalizationDataService(LocalizationDataService::DefaultDirectory()).FilePath());
    return std::string(std::istreambuf_iterator<char>(list), {});
  }
  LocalizationDataService& Languages() { return LocalizationDataService::Of(world); }

  engine::World world;
  engine::PreferenceStore* store = nullptr;
  std::shared_ptr<LocalizationDataService::PendingText> answer = std::make_shared<LocalizationDataService::PendingText>();
  std::string requestedPath;
};

TEST_F(LocalizationStartUp, WaitsForTheListThenAppliesTheDeviceLanguage) {
  LocalizationManager texts;
  auto* handler = world.CreateObject("Localization")->AddComponent<LocalizationHandler>(&texts, nullptr, "ru");
  EXPECT_EQ(requestedPath, Languages().FilePath());
  for (int frame = 0; frame < 3; ++frame) {
    world.Step(0.016);
    EXPECT_TRUE(Languages().IsLoading());
    EXPECT_FALSE(handler->IsReady());
  }
  EXPECT_EQ(Languages().Data(), nullptr) << "no second, synchronous load while one runs";

  Answer(ShippedList());
  world.Step(0.016);  // the load routine takes the list
  world.Step(0.016);  // the start-up routine sees it
  ASSERT_TRUE(handler->IsReady());
  EXPECT_FALSE(Languages().IsLoading());
  EXPECT_TRUE(Languages().IsLoaded());
  EXPECT_EQ(texts.Language(), "Russian");
  EXPECT_EQ(store->GetInt(PropertiesKeys::Language, -1), 1);
  EXPECT_EQ(texts.Localize("Settings.On"), "Вкл.");
}

TEST_F(LocalizationStartUp, AnUnreadableListLeavesEnglish) {
  LocalizationManager texts;
  auto* handler = world.CreateObject("Localization")->AddComponent<LocalizationHandler>(&texts, nullptr, "ru");
  engine::LogCapture log;
  // Ready without a text ends the load as a failure instead of leaving it pending, so the handler
  // still becomes ready and start-up can go on.
  Answer(std::nullopt);
  world.Step(0.016);
  world.Step(0.016);
  ASSERT_TRUE(handler->IsReady());
  EXPECT_EQ(texts.Language(), "English");
  // With no index saved, a later start that can read the list still follows the device language.
  EXPECT_FALSE(store->HasKey(PropertiesKeys::Language));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LocalizationData.json"));
  EXPECT_EQ(texts.Localize("Settings.On"), "On") << "the texts themselves were still read";
}

TEST_F(LocalizationStartUp, TheLocationWaitsForALateList) {
  // A build with one location whose scene is empty: the test only asks when it loads.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("island-late-texts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the scene file is complete before
  // the scene manager looks for it.
  std::ofstream(folder / "place.json") << R"({"name": "place", "objects": []})";
  world.SetService(std::make_unique<engine::ComponentRegistry>());
  auto* scenes = world.SetService(std::make_unique<engine::SceneManager>(world));
  scenes->SetBuildList(folder, {"place"});

  engine::SceneObject* startup = world.CreateObject("Startup");
  // With no manager passed in, the handler works on the world's own, the one the last check reads
  // through LocalizationManager::Of.
  auto* handler = startup->AddComponent<LocalizationHandler>(nullptr, nullptr, "de");
  auto* chain = startup->AddComponent<AuntificationController>();
  SceneInfo place;
  place.sceneBuildIndex = 1;
  place.sceneName = "place";
  chain->_sceneInfos = {place};
  chain->_initOnStart = true;

  const double startupSeconds = AuntificationController::kFirstWait + AuntificationController::kLoadingTime;
  // Runs two seconds past the chain's own waits, so that when no scene is loading afterwards, the
  // missing list is the reason and not the clock.
  for (double t = 0.0; t < startupSeconds + 2.0; t += 0.1) world.Step(0.1);
  EXPECT_FALSE(handler->IsReady());
  EXPECT_TRUE(scenes->ActiveSceneName().empty() && !scenes->IsLoading()) << "the location waits for its texts";

  Answer(ShippedList());
  // The limit of ten steps turns a location that never loads into a failed check instead of an
  // endless loop.
  for (int frame = 0; frame < 10 && scenes->ActiveSceneName() != "place"; ++frame) world.Step(0.1);
  EXPECT_EQ(scenes->ActiveSceneName(), "place");
  EXPECT_EQ(LocalizationManager::Of(world).Language(), "German") << "texts and language were in place first";
  std::filesystem::remove_all(folder);
}

TEST(LocalizationInWorlds, TheEnginesReaderHasEverythingReadBeforeTheFirstFrame) {
  engine::World world;
  world.SetService<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  // No SetReader call comes before this, so the world's default reader is used, and it delivers
  // the list while AddComponent is still running.
  auto* handler = world.CreateObject("Localization")->AddComponent<LocalizationHandler>(nullptr, nullptr, "de");
  EXPECT_TRUE(handler->IsReady()) << "no thread and no frame to wait for";
  EXPECT_EQ(LocalizationManager::Of(world).Localize("Settings.On"), "An");
}

TEST(LocalizationInWorlds, TwoWorldsKeepTheirOwnLanguageAndList) {
  engine::World german, plain;
  LocalizationManager::Of(german).SetLanguage("German");
  EXPECT_EQ(LocalizationManager::Of(plain).Language(), "English");
  EXPECT_EQ(LocalizationManager::Of(plain).Localize("Settings.On"), "On");
  EXPECT_EQ(LocalizationManager::Of(german).Localize("Settings.On"), "An");

  // Data() loads the list on first use, so the directory has to change before this world is asked
  // for it.
  LocalizationDataService::Of(plain).SetDirectory("/nonexistent");
  engine::LogCapture log;
  EXPECT_EQ(LocalizationDataService::Of(plain).Data(), nullptr);
  EXPECT_NE(LocalizationDataService::Of(german).Data(), nullptr) << "one world's missing list is not the other's";
}

}  // namespace
}  // namespace game

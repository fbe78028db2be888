// The lookup service: the shipped tables, fallbacks, logging a missing key once, {0} arguments
// and the language-change notification.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "game/core/game_texts.h"
#include "game/services/localization/localization_manager.h"

namespace game {
namespace {

// Tests the text lookup from table files to finished strings. The shipped files are compared with
// the English one key by key, and the keys named in GameTexts are looked up in them. The Lookups
// fixture puts small tables in memory to pin down fallback, argument filling, logging and change
// notices, and the last test reads damaged files from a temporary folder. In each case the tables
// come in through Read or SetTable before a language is set or a key is looked up.
const std::vector<std::string> kShippedLanguages = {"English", "French", "German", "Portuguese", "Russian", "Spanish"};

// The "{n}" placeholders of a text.
std::set<std::string> Placeholders(const std::string& text) {
  // A set ignores order and repeats, so a translation may rearrange its arguments: "{0} of {1}"
  // and "{1}: {0}, {1}" both give {0} and {1}.
  std::set<std::string> found;
  // The search resumes just after the opening brace, not after the closing one. In "{x {0}" the
  // first brace yields "x {0", which is rejected, and the second still finds {0}.
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    // If no closing brace follows this opening one, none can follow a later one either.
    if (close == std::string::npos) break;
    const std::string inside = text.substr(open + 1, close - open - 1);
    // Only digits count, since FormatText leaves forms such as "{}" and "{x}" in the text as they
    // are.
    if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos)
      found.insert(text.substr(open, close - open + 1));
  }
  return found;
}

// A missing or malformed file makes the parser throw, which googletest reports as a failure of the
// running test.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream file(path);
  return nlohmann::json::parse(file);
}

TEST(ShippedTables, EveryLanguageTranslatesEveryKeyWithTheSameArguments) {
  LocalizationManager texts;
  ASSERT_TRUE(texts.Read("Localization"));
  EXPECT_EQ(texts.Languages(), kShippedLanguages);

  const std::string dir = LocalizationManager::DefaultDirectory();
  // The files are read directly because the manager falls back to English, which would hide a key
  // that a translation lacks.
  const nlohmann::json english = ReadJson(dir + "/Localization.English.json");
  for (const std::string& language : kShippedLanguages) {
    const nlohmann::json table = ReadJson(dir + "/Localization." + language + ".json");
    // Equal sizes together with the presence of every English key below mean that the key sets are
    // identical, so a leftover key in a translation fails too.
    EXPECT_EQ(table.size(), english.size()) << language;
    for (const auto& [key, text] : english.items()) {
      // This has to be fatal: the table is const, and reading an absent key with [] from a const
      // JSON object is undefined.
      ASSERT_TRUE(table.contains(key)) << language << " lacks " << key;
      const std::string translated = table[key].get<std::string>();
      EXPECT_FALSE(translated.empty()) << language << " " << key;
      EXPECT_EQ(Placeholders(translated), Placeholders(text.get<std::string>())) << language << " " << key;
      // The rfind call from position 0 tests for the prefix. Other texts may rightly equal the
      // English ones, so only notifications must differ.
      if (language != "English" && key.rfind("Notification.", 0) == 0) {
        EXPECT_NE(translated, text.get<std::string>()) << language << " " << key << " is still English";
      }
    }
  }
}

TEST(ShippedTables, EveryGameTextHasAnEnglishText) {
  LocalizationManager texts;
  ASSERT_TRUE(texts.Read("Localization"));
  std::vector<std::string_view> keys = {
      GameTexts::MainBC, GameTexts::MainAD, GameTexts::MainSec, GameTexts::MainMAX, GameTexts::MainLvL,
      GameTexts::MainLevelUp, GameTexts::MainTickets, GameTexts::AchievementsUpgradeTo,
      GameTexts::AchievementsLevel, GameTexts::AchievementsAdsWatched, GameTexts::TimeTravelSeconds,
      GameTexts::HistoricalPeriodStoneAge, GameTexts::HistoricalPeriodRomeAge,
      GameTexts::HistoricalPeriodFutureAge, GameTexts::BoostAddMin, GameTexts::BoosterLimit,
      GameTexts::BoosterProductionLimit, GameTexts::BoosterProductionLimitDescription,
      GameTexts::BoosterOfflineAtomLimitDescription, GameTexts::BoosterOfflineTimeLimitDescription,
      GameTexts::LoadingLoadingDLC, GameTexts::LoadingTitle, GameTexts::LoadingDownloadFile,
      GameTexts::LoadingComplete, GameTexts::LoadingDownload, GameTexts::SettingsVersion, GameTexts::SettingsOn,
      GameTexts::SettingsOff};
  for (const auto& list : {GameTexts::NotificationSpins, GameTexts::NotificationOffline, GameTexts::NotificationDaily})
    keys.insert(keys.end(), list.begin(), list.end());
  keys.insert(keys.end(), GameTexts::NotificationSimple.begin(), GameTexts::NotificationSimple.end());
  // 28 keys are written out above and 14 come from the notification lists. Without the count, a
  // list that became empty would go unnoticed, as the loop would simply have less to check.
  EXPECT_EQ(keys.size(), 42u);
  for (std::string_view key : keys) EXPECT_TRUE(texts.HasKey(key)) << key;

  ASSERT_TRUE(texts.SetLanguage("Russian"));
  EXPECT_EQ(texts.Localize(GameTexts::MainLevelUp, 12), "Перейти на уровень 12!");
  EXPECT_EQ(texts.Localize(GameTexts::AchievementsUpgradeTo, "Хижины", 5), "Улучшите «Хижины» до уровня 5");
}

class Lookups : public ::testing::Test {
 protected:
  void SetUp() override {
    texts.SetTable("English", {{"Settings.On", "On"}, {"Only.English", "Only in English"}, {"Args", "{0} of {1}"}});
    // German has one of the three keys, so looking up the other two while it is set exercises the
    // fallback to English.
    texts.SetTable("German", {{"Settings.On", "An"}});
  }
  // No test of this fixture calls Read, so the directory does not have to exist.
  LocalizationManager texts{"/nowhere"};
};

TEST_F(Lookups, FallbackToEnglishThenToTheKeyLoggingEachMissingKeyOnce) {
  ASSERT_TRUE(texts.SetLanguage("German"));
  engine::LogCapture log;
  EXPECT_EQ(texts.Localize("Settings.On"), "An");
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(texts.Localize("Only.English"), "Only in English");
    EXPECT_EQ(texts.Localize("No.Such.Key"), "No.Such.Key");
    EXPECT_EQ(texts.Localize("sec"), "sec");
  }
  EXPECT_EQ(log.Count("\"Only.English\""), 1u);
  EXPECT_EQ(log.Count("\"No.Such.Key\""), 1u);
  EXPECT_EQ(log.Count("\"sec\""), 1u);
  // A total of three shows that the key found in German logged nothing. The check stands before
  // the next lookup because that one uses another missing key.
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(texts.Localize("No.Such.Key {0}", std::string("x")), "No.Such.Key x") << "the key itself is formatted";
}

TEST_F(Lookups, Arguments) {
  EXPECT_EQ(texts.Localize("Args", 3, 5), "3 of 5");
  const std::vector<std::string> args{"a", "b"};
  EXPECT_EQ(texts.Localize("Args", args), "a of b");

  // Doubled braces stand for single ones, so "{{0}} is {0}" with "x" becomes "{0} is x". A number
  // without an argument stays in the text and sets the flag, while braces around anything else
  // stay without setting it. The last case needs eleven arguments to show that {10} is read as
  // ten, not as 1 and a 0.
  const struct {
    const char* text;
    std::vector<std::string> args;
    const char* expected;
    bool missing;
  } cases[] = {
      {"Level {0}!", {"7"}, "Level 7!", false},
      {"{1}{0}{1}", {"a", "b"}, "bab", false},
      {"{0} {1}", {"only"}, "only {1}", true},
      {"{{0}} is {0}", {"x"}, "{0} is x", false},
      {"{x} {} {", {"x"}, "{x} {} {", false},
      {"50%}}", {}, "50%}", false},
      {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten", false},
  };
  for (const auto& c : cases) {
    bool missing = false;
    EXPECT_EQ(LocalizationManager::FormatText(c.text, c.args, &missing), c.expected) << c.text;
    EXPECT_EQ(missing, c.missing) << c.text;
  }
  engine::LogCapture log;
  // The text is "{0} of {1}", so a single argument leaves {1} unfilled. That is logged once for
  // the key, however often the call is repeated.
  texts.Localize("Args", std::string("one"));
  texts.Localize("Args", std::string("one"));
  EXPECT_EQ(log.Count("\"Args\""), 1u);
}

TEST_F(Lookups, LanguageChangesAreAnnouncedOnce) {
  int announced = 0;
  texts.LocalizationChanged.Subscribe([&] { ++announced; });
  EXPECT_TRUE(texts.SetLanguage("German"));
  // Setting the current language again succeeds but announces nothing, so subscribers do not
  // refresh for no reason.
  EXPECT_TRUE(texts.SetLanguage("German"));
  EXPECT_EQ(announced, 1);
  engine::LogCapture log;
  EXPECT_FALSE(texts.SetLanguage("Klingon"));
  EXPECT_EQ(texts.Language(), "German");
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Klingon"));
}

TEST(TableFiles, DamagedFilesAreNamedAndLeftOut) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
      ("island-localization-tables-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("Texts.German.json", R"({"Settings.On": "An"})");
  write("Texts.French.json", R"({"Settings.On": )");
  // One bad value costs only its own key: "Settings.On" is reported, while "Settings.Off" loads
  // and Spanish stays available. The French file above breaks off in the middle of the JSON, so it
  // is left out entirely.
  write("Texts.Spanish.json", R"({"Settings.On": 5, "Settings.Off": "Desactivado"})");
  write("Other.English.json", R"({"Settings.On": "On"})");

  LocalizationManager texts(dir.string());
  engine::LogCapture log;
  // Read reports failure when English is absent, yet it keeps the tables it could load, and these
  // can still be selected.
  EXPECT_FALSE(texts.Read("Texts")) << "no English table";
  EXPECT_EQ(texts.Languages(), (std::vector<std::string>{"German", "Spanish"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Texts.French.json"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Texts.Spanish.json: key \"Settings.On\""));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no English texts"));
  ASSERT_TRUE(texts.SetLanguage("Spanish"));
  EXPECT_EQ(texts.Localize("Settings.Off"), "Desactivado");

  log.Clear();
  // A Read that finds no files also drops the tables loaded before and returns the language from
  // Spanish to English. With nothing left to search, a lookup gives back the key.
  EXPECT_FALSE(texts.Read("Missing"));
  EXPECT_TRUE(texts.Languages().empty());
  EXPECT_EQ(texts.Language(), "English");
  EXPECT_EQ(texts.Localize("Settings.On"), "Settings.On");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game

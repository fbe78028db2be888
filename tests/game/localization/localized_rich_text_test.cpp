// A label that follows the language: its text, its arguments and its font.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_manager.h"
#include "game/services/localization/localized_rich_text.h"

namespace game {
namespace {

// Runs LocalizedRichText labels in a bare world against a manager that has read the "Localization"
// texts. A label gets its key, arguments, font and authored text before the first Step, because
// that step translates it and subscribes it to LocalizationChanged. From then on SetLanguage alone
// rewrites it, with no further step. The world is declared after the manager and so is destroyed
// first, while the manager its labels point to still exists.
class RichText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(texts.Read("Localization"));
    ASSERT_NE(LocalizationDataService::Of(world).Data(), nullptr);
  }

  LocalizedRichText* AddLabel(std::string key, std::string font, std::vector<std::string> args = {},
                              std::string authored = "authored") {
    auto* label = world.CreateObject("Label")->AddComponent<LocalizedRichText>();
    label->SetManager(&texts);
    label->LocalizationKey = std::move(key);
    label->args = std::move(args);
    label->fontName = std::move(font);
    label->text = std::move(authored);
    return label;
  }

  LocalizationManager texts;  // outlives the world and its labels
  engine::World world;
};

TEST_F(RichText, FollowsTheLanguageWithArgumentsAndFonts) {
  LocalizedRichText* toggle = AddLabel("Settings.On", "SomeOtherFont");
  LocalizedRichText* version = AddLabel("Settings.Version", "DejaVuSans-Bold", {"1.4.2"});
  LocalizedRichText* plain = AddLabel("", "SomeOtherFont", {}, "Island");
  world.Step(0.016);  // start: translate and subscribe

  EXPECT_EQ(toggle->text, "On");
  EXPECT_EQ(toggle->fontName, "DejaVuSans") << "not a font of the language: its first font";
  EXPECT_EQ(version->text, "Version 1.4.2");
  EXPECT_EQ(version->fontName, "DejaVuSans-Bold") << "already a font of the language: stays";
  EXPECT_EQ(plain->text, "Island") << "no key: the authored text stays";
  EXPECT_EQ(plain->fontName, "DejaVuSans") << "but the font is still fixed";

  // The first step already left a valid font here, so an unlisted one is put back to give the
  // language change something to correct.
  toggle->fontName = "SomeOtherFont";
  ASSERT_TRUE(texts.SetLanguage("German"));
  EXPECT_EQ(toggle->text, "An");
  EXPECT_EQ(toggle->fontName, "DejaVuSans") << "fixed again on every change";
  // The German text equals the English one; the Russian text below is what shows that the argument
  // is filled into a newly translated pattern.
  EXPECT_EQ(version->text, "Version 1.4.2");
  ASSERT_TRUE(texts.SetLanguage("Russian"));
  EXPECT_EQ(version->text, "Версия 1.4.2");
}

TEST_F(RichText, ADestroyedLabelNoLongerListens) {
  LocalizedRichText* toggle = AddLabel("Settings.On", "DejaVuSans");
  world.Step(0.016);
  EXPECT_EQ(texts.LocalizationChanged.SubscriberCount(), 1u);
  world.Destroy(&toggle->Object());
  // The count is read after a further step, so the test doesn't demand that Destroy unsubscribes
  // the label within the call itself.
  world.Step(0.016);
  EXPECT_EQ(texts.LocalizationChanged.SubscriberCount(), 0u);
  EXPECT_TRUE(texts.SetLanguage("French"));  // nothing left to call
}

}  // namespace
}  // namespace game

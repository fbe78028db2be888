// What the game has written reaches the save file when the app loses focus, without waiting
// for the end of a frame: a phone may end an app it has sent to the back before that frame.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/prefs/preference_store.h"
#include "game/app/game_app.h"

namespace {

class SaveCommits : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "island-commits-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // What another reader of the save file sees right now.
  std::string OnDisk(const std::string& key) {
    auto reader = engine::OpenSqlitePreferenceStore((dir_ / "prefs.sqlite").string());
    return reader->GetString(key, "(absent)");
  }

  std::filesystem::path dir_;
};

TEST_F(SaveCommits, FocusLossCommitsMidFrameAndFocusGainDoesNot) {
  game::GameAppOptions options;
  options.saveDir = dir_;
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  app.Frame(1.0 / 60);

  app.Prefs().SetString("test.focus", "kept");
  app.World().NotifyFocus(true);
  EXPECT_EQ(OnDisk("test.focus"), "(absent)") << "gaining focus is no reason to write";
  app.World().NotifyFocus(false);
  EXPECT_EQ(OnDisk("test.focus"), "kept");
}

}  // namespace

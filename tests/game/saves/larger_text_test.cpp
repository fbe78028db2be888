// The larger-text setting in the saves and statistics windows: every text of theirs grows
// with it as in the other windows, and still fits its control in the longest languages.
// ISLAND_SHOTS_DIR keeps the pictures.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/scripted_device.h"
#include "engine/render/offscreen_render.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/app/game_app.h"
#include "game/features/saves/saves_controller.h"
#include "game/features/settings/settings_keys.h"
#include "game/features/statistics/statistics_controller.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/saves/paste_later_app.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The texts shown under `object`, in the window's order.
void Collect(engine::SceneObject& object, std::vector<engine::Label*>& labels) {
  if (!object.ActiveSelf()) return;
  if (auto* label = object.GetComponent<engine::Label>(); label && !label->Text().empty()) labels.push_back(label);
  for (engine::SceneObject* child : object.Children()) Collect(*child, labels);
}

TEST(LargerText, TheSavesAndStatisticsWindowsFollowIt) {
  engine::Log::SetStandardErrorEnabled(false);
  test::TempFolder folder("island-larger-text");
  ASSERT_FALSE(folder.Path().empty());
  engine::ScriptedDevice* device = nullptr;
  game::GameApp app(test::PasteLaterOptions(folder.Path(), device));
  ASSERT_TRUE(app.Start());
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(kFrame);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  app.Frame(kFrame);
  auto* saves = app.World().FindFirst<game::SavesController>();
  ASSERT_NE(saves, nullptr);
  ASSERT_TRUE(saves->BackupNow("the test"));
  game::UIPanelsController* panels = game::UIPanelsController::Instance();
  ASSERT_NE(panels, nullptr);
  engine::UiSystem& ui = engine::UiSystem::Get(app.World());
  const char* shots = std::getenv("ISLAND_SHOTS_DIR");

  for (const int window : {game::SavesController::kWindow, game::StatisticsController::kWindow})
    for (const char* language : {"German", "Russian"}) {
      SCOPED_TRACE(std::string(language) + " window " + std::to_string(window));
      ASSERT_TRUE(game::LocalizationManager::Of(app.World()).SetLanguage(language));
      panels->CloseAllWindows();
      panels->ChangeWindow(window);
      if (window == game::SavesController::kWindow) {
        // The window's longest message: the browser refused to hand over the clipboard.
        for (int i = 0; i < 5; ++i) app.Frame(kFrame);
        saves->ImportFromClipboard();
        device->pasteAnswer = {engine::Device::ClipboardState::Refused, "NotAllowedError"};
      }
      std::vector<float> normal;  // each text's size at the usual scale, in the order found
      for (const float scale : {1.0f, game::kLargeTextScale}) {
        ui.SetTextScale(scale);
        for (int i = 0; i < 40; ++i) app.Frame(kFrame);
        ui.Update();
        const std::filesystem::path shot = folder.Path() / ("text-" + std::to_string(window) + "-" + language +
                                                            (scale > 1.0f ? "-large" : "") + ".png");
        ASSERT_TRUE(engine::SaveOffscreenScreenshot(app.World(), {720, 1280}, shot.string()));
        if (shots && *shots)
          std::filesystem::copy_file(shot, std::filesystem::path(shots) / shot.filename(),
                                     std::filesystem::copy_options::overwrite_existing);
        engine::SceneObject* root = panels->Windows()[window].panel.Get();
        ASSERT_NE(root, nullptr);
        std::vector<engine::Label*> labels;
        Collect(*root, labels);
        ASSERT_GT(labels.size(), 5u);
        for (size_t i = 0; i < labels.size(); ++i) {
          engine::Label* label = labels[i];
          SCOPED_TRACE(label->Text());
          const float size = label->EffectiveFontSize();
          if (scale == 1.0f) {
            normal.push_back(size);
            continue;
          }
          ASSERT_EQ(labels.size(), normal.size());
          // Grown with the setting, or as large as its control lets it be (auto-size chose
          // less than the larger top size because the text would not fit).
          const float top = (label->AutoSize() ? label->MaxSize() : label->FontSize()) * scale;
          EXPECT_TRUE(size >= normal[i] * 1.2f || (label->AutoSize() && size < top - 0.5f))
              << size << " after " << normal[i];
          // Fits: never squeezed to the floor, where a text runs out of its control.
          if (label->AutoSize()) EXPECT_GT(size, label->MinSize() + 0.5f);
          const engine::UiRect box = label->Transform().Rect();
          if (!label->WordWrap()) EXPECT_EQ(label->LineCount(), 1);
          EXPECT_LE(label->LineCount() * size, box.height * 1.05f + 1.0f) << "the lines stand inside the control";
        }
      }
    }
}

}  // namespace

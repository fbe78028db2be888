// The bot plays location 1 through a stand-in interface: a screen with the HUD's names
// ("clikerIcon", "_fastUpgradeButton", "_upgradesNavigationButtons/<t>", "Row<t>_<id>/_buyButton")
// whose buttons call the game the way the HUD does. It must reach everything by pressing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

class SaveFolder {
 public:
  SaveFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("island-bot-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~SaveFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What the stand-in screen saw pressed.
struct Presses {
  int taps = 0;
  int fastHolds = 0;
  int fastRepeats = 0;  // buys of a held fast button after its first
  int rowBuys = 0;
};

void BuyFastOffer() {
  game::GameController* g = game::GameController::Instance();
  g->UpdateItem(static_cast<int32_t>(g->CurrentFastOffer().info.levelItemType));
  g->CheckAvailbleFastUpdate();
}

engine::SceneObject* Box(engine::World& world, const std::string& name, engine::SceneObject* parent,
                         engine::UiRect rect) {
  engine::SceneObject* object = world.CreateObject(name, parent);
  engine::UiTransform& t = engine::UiTransform::Of(*object);
  t.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  t.SetPivot({0.0f, 0.0f});
  t.SetAnchoredPosition(rect.Min());
  t.SetSizeDelta(rect.Size());
  return object;
}

engine::Button* MakeButton(engine::World& world, const std::string& name, engine::SceneObject* parent,
                           engine::UiRect rect) {
  engine::SceneObject* object = Box(world, name, parent, rect);
  object->AddComponent<engine::Image>();
  return object->AddComponent<engine::Button>();
}

// The HUD's names over the location, one tab of rows shown at a time (the last at first). Returns the fast
// button, which buys again every few frames while it is held, as the HUD's does.
engine::Button* BuildStandInHud(engine::World& world, game::GameController& game, Presses& presses) {
  engine::SceneObject* root = world.CreateObject("StandInHud");
  root->AddComponent<engine::Canvas>();
  MakeButton(world, "clikerIcon", root, {0, 1700, 200, 200})->onClick.Subscribe([&presses] {
    ++presses.taps;
    game::GameController::Instance()->RewardedClick();
  });
  engine::Button* fast = MakeButton(world, "_fastUpgradeButton", root, {300, 1700, 400, 200});
  fast->onPress.Subscribe([&presses] {
    ++presses.fastHolds;
    BuyFastOffer();
  });
  engine::SceneObject* tabs = Box(world, "_upgradesNavigationButtons", root, {0, 0, 1080, 100});
  for (int tab = 0; tab < sim::Bot::kTabs; ++tab) {
    engine::SceneObject* list = Box(world, "List" + std::to_string(tab), root, {0, 120, 1080, 1500});
    const std::vector<game::UpgradeItemValues> rows = game.UpgradeListValues(static_cast<game::LevelItemType>(tab));
    for (size_t i = 0; i < rows.size(); ++i) {
      const int32_t id = rows[i].id;
      engine::SceneObject* row = Box(world, "Row" + std::to_string(tab) + "_" + std::to_string(id), list,
                                     {0, 50.0f * static_cast<float>(i), 1080, 48});
      MakeButton(world, "_buyButton", row, {880, 0, 200, 48})->onClick.Subscribe([&presses, tab, id] {
        game::GameController* g = game::GameController::Instance();
        for (const game::UpgradeItemValues& value : g->UpgradeListValues(static_cast<game::LevelItemType>(tab))) {
          if (value.id != id) continue;
          ++presses.rowBuys;
          g->UpdateItem(tab, value.levelPartHandler.Get(), value.groupController.Get(), /*useCam=*/false);
          g->CheckAvailbleFastUpdate();
        }
      });
    }
    list->SetActive(tab == sim::Bot::kTabs - 1);  // the last tab shown: the Island rows need a switch
    MakeButton(world, std::to_string(tab), tabs, {200.0f * static_cast<float>(tab), 0, 190, 100})
        ->onClick.Subscribe([tab, &world] {
          for (int other = 0; other < sim::Bot::kTabs; ++other)
            if (engine::SceneObject* l = world.FindObject("List" + std::to_string(other), true))
              l->SetActive(other == tab);
        });
  }
  return fast;
}

TEST(BotThroughTheInterface, TapsHoldsSwitchesTabsAndBuysRowsOnlyByPressing) {
  SaveFolder folder;
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.saveDir = folder.Path();
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  sim::Bot* bot = sim::AddBot(app.World());
  for (int i = 0; i < 200 && !game::GameController::Instance(); ++i) app.Frame(kFrame);
  game::GameController* game = game::GameController::Instance();
  ASSERT_NE(game, nullptr) << "location 1 never loaded";
  Presses presses;
  engine::Button* fast = BuildStandInHud(app.World(), *game, presses);
  for (int i = 0; i < static_cast<int>(900.0 / kFrame); ++i) {
    app.Frame(kFrame);
    if (fast->IsHeld() && i % 3 == 0) {
      ++presses.fastRepeats;
      BuyFastOffer();
    }
  }
  engine::Log::SetStandardErrorEnabled(true);

  EXPECT_TRUE(bot->ThroughInterface());
  const game::EventCounters& events = game::EventCounters::Of(app.World());
  // 5 taps a second for 15 minutes, every one a press of the tap button (but one in the
  // frame the location came up in, before the stand-in screen was there).
  EXPECT_GT(presses.taps, 4000);
  EXPECT_LE(events.Get("taps") - presses.taps, 1) << "taps that didn't go through the button";
  EXPECT_GT(presses.fastHolds, 0);
  EXPECT_EQ(events.Get("botFastHolds"), presses.fastHolds);
  EXPECT_GT(presses.rowBuys, 0);
  EXPECT_EQ(events.Get("rowPresses"), presses.rowBuys);
  EXPECT_GT(events.Get("tabSwitches"), 0) << "Island rows bought without showing their tab?";
  EXPECT_GT(presses.fastRepeats, 0) << "the bot never held the fast button down";
  EXPECT_GT(bot->Purchases(), presses.rowBuys) << "the fast button bought nothing";
  EXPECT_EQ(bot->Purchases(), game->PurchaseCount());
}

}  // namespace

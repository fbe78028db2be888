// habit_production.cpp - collecting the bars and taking the level skip, through the interface.
#include "apps/island-sim/habit_production.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace sim {

namespace {

constexpr double kCollectInterval = 0.4;  // seconds between looks at the bars
constexpr double kSkipInterval = 90.0;    // seconds between level skips taken
constexpr double kAutoCollectInterval = 60.0;  // seconds between looks at automatic collection
constexpr int kCheapestAutoCollect = 20;  // diamonds: below this no big row can sell it
constexpr int kScrollLooks = 40;          // looks at most spent wheeling toward a control

class ProductionHabit final : public BotHabit {
 public:
  const char* Name() const override { return "production"; }

  void OnNewLocation(BotContext& bot) override {
    nextCollect_ = bot.time;
    nextSkip_ = bot.time + kSkipInterval;
    nextAutoCollect_ = bot.time + kAutoCollectInterval;
  }

  bool Play(BotContext& bot) override {
    // Wheeling the list to a control takes a few looks; a bounded number of them.
    if (rowsOpened_) {
      const Step step = PressAutoCollectButtons(bot);
      rowsOpened_ = step == Step::Scrolling && ++scrollLooks_ < kScrollLooks;
      // Done with the big rows: back to the first tab, where the economy's rows are.
      if (!rowsOpened_) bot.Press("_upgradesNavigationButtons/0");
      if (step != Step::Nothing) return true;
    } else if (bot.time >= nextAutoCollect_) {
      const Step step = OpenBigRows(bot);
      if (step != Step::Scrolling || ++scrollLooks_ >= kScrollLooks) nextAutoCollect_ = bot.time + kAutoCollectInterval;
      if (step == Step::Done) scrollLooks_ = 0;
      if (step != Step::Nothing) return true;
    }
    if (bot.time < nextCollect_) return false;
    nextCollect_ = bot.time + kCollectInterval;
    buttons_.clear();
    bot.world.FindAll(buttons_);
    bool pressed = false;
    for (engine::Button* button : buttons_) {
      const engine::SceneObject* bar = button->Object().Parent();
      if (!bar || bar->Name().rfind("ProductionBar", 0) != 0) continue;
      const engine::UiTransform* rect = engine::UiTransform::Find(button->Object());
      if (!rect || !rect->IsVisible() || !button->IsInteractable() || !OnTop(bot, *button)) continue;
      const std::string& name = button->Object().Name();
      if (name == "_takeRewardUI") {
        pressed = bot.Press(bot.PathOf(button->Object())) || pressed;
      } else if (name == "_levelSkipUI" && bot.time >= nextSkip_ && bot.Press(bot.PathOf(button->Object()))) {
        nextSkip_ = bot.time + kSkipInterval;
        return true;  // a house ad comes up: nothing else this look
      }
    }
    return pressed;
  }

 private:
  // The bars float beneath the interface: a bar behind a panel is out of reach, and pressing
  // it would press the panel instead.
  static bool OnTop(BotContext& bot, engine::Button& button) {
    const std::string path = bot.PathOf(button.Object());
    const std::optional<glm::vec2> center = bot.ui.ScreenCenter(path);
    if (!center) return false;
    for (const engine::SceneObject* hit = bot.ui.HitTest(*center); hit; hit = hit->Parent())
      if (hit == &button.Object()) return true;
    return false;
  }

  // The big rows sit in the second list of the last tab, where the bot's other habits never
  // look: with diamonds enough for the cheapest, open that list; the rows' buttons follow the
  // wallet once shown, so the press comes on the next look.
  enum class Step { Nothing, Scrolling, Done };

  Step OpenBigRows(BotContext& bot) {
    if (std::atoi(bot.ui.TextOf("diamondsCount").c_str()) < kCheapestAutoCollect) return Step::Nothing;
    bot.Press("_upgradesNavigationButtons/5");
    // The second list sits below the boost rows: wheel down to its tabs first.
    if (!bot.ScrollIntoView("_secondUpgradesNavigationButtons/1")) return Step::Scrolling;
    bot.Press("_secondUpgradesNavigationButtons/1");
    rowsOpened_ = true;
    scrollLooks_ = 0;
    return Step::Done;
  }

  Step PressAutoCollectButtons(BotContext& bot) {
    bool bought = false;
    for (int k = 0;; ++k) {
      const std::string row = "BigRow" + std::to_string(k);
      if (!bot.ui.FindUiObject(row)) break;
      const std::string button = row + "/autoCollectButton";
      const engine::Button* control = bot.ui.FindControl<engine::Button>(button);
      if (!bot.ui.IsVisible(button) || !control || !control->IsInteractable()) continue;
      if (!bot.ScrollIntoView(button)) return Step::Scrolling;  // on its way to it
      bought = bot.Press(button) || bought;
    }
    return bought ? Step::Done : Step::Nothing;
  }

  double nextCollect_ = 0.0;
  double nextSkip_ = 0.0;
  double nextAutoCollect_ = 0.0;
  bool rowsOpened_ = false;  // the big rows were opened on the last look that used it
  int scrollLooks_ = 0;      // looks spent wheeling the list toward a control
  std::vector<engine::Button*> buttons_;  // reused by each look
};

}  // namespace

std::unique_ptr<BotHabit> MakeProductionHabit() { return std::make_unique<ProductionHabit>(); }

}  // namespace sim

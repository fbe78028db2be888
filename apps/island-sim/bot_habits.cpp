// bot_habits.cpp - the list of the bot's feature habits, and the context's helpers. A feature
// adds its habit with one line below (popups that block the screen first).
#include "apps/island-sim/bot_habit.h"
#include "apps/island-sim/habit_treasure.h"

#include "engine/object/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace sim {

std::string BotContext::PathOf(engine::SceneObject& object) const {
  std::string tail = object.Name();
  for (engine::SceneObject* above = object.Parent();; above = above->Parent()) {
    if (ui.FindUiObject(tail) == &object || !above) return tail;
    tail = above->Name() + "/" + tail;
  }
}

bool BotContext::Press(const std::string& path) const {
  if (!ui.FindUiObject(path) || !ui.IsVisible(path)) return false;
  const engine::Button* button = ui.FindControl<engine::Button>(path);
  if (button && !button->IsInteractable()) return false;
  return ui.Click(path);
}

std::vector<std::unique_ptr<BotHabit>> MakeBotHabits() {
  std::vector<std::unique_ptr<BotHabit>> habits;
  habits.push_back(MakeTreasureHabit());
  return habits;
}

}  // namespace sim

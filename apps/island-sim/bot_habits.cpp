// bot_habits.cpp - the list of the bot's feature habits, and the context's helpers. A feature
// adds its habit with one line below.
#include "apps/island-sim/bot_habit.h"
#include "apps/island-sim/habit_boosters.h"
#include "apps/island-sim/habit_offline.h"
#include "apps/island-sim/habit_production.h"
#include "apps/island-sim/habit_review.h"
#include "apps/island-sim/habit_season.h"
#include "apps/island-sim/habit_settings.h"
#include "apps/island-sim/habit_shop.h"
#include "apps/island-sim/habit_spinner.h"
#include "apps/island-sim/habit_tasks.h"
#include "apps/island-sim/habit_travel.h"
#include "apps/island-sim/habit_treasure.h"
#include "apps/island-sim/habit_tutorial.h"

#include <algorithm>
#include <cmath>
#include <optional>


#include "engine/object/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace sim {

// Turns scene objects into paths, and paths into presses, for the habits, and builds the list of
// those habits. A path is grown from the object's own name upwards, one parent at a time, until
// the tree search lands on that same object; at the root the full path is returned even if the
// search finds another. Presses then resolve the path afresh, so a path should be used on the look
// that made it.
std::string BotContext::PathOf(engine::SceneObject& object) const {
  std::string tail = object.Name();
  for (engine::SceneObject* above = object.Parent();; above = above->Parent()) {
    if (ui.FindUiObject(tail) == &object || !above) return tail;
    tail = above->Name() + "/" + tail;
  }
}

bool BotContext::Press(const std::string& path) const {
  if (!ui.FindUiObject(path) || !ui.IsVisible(path)) return false;
  // A control without a Button component has no interactable state to check and is clicked as it
  // is.
  const engine::Button* button = ui.FindControl<engine::Button>(path);
  if (button && !button->IsInteractable()) return false;
  return ui.Click(path);
}

bool BotContext::PressUncovered(const std::string& path) const {
  const engine::SceneObject* target = ui.FindUiObject(path);
  const std::optional<glm::vec2> center = target ? ui.ScreenCenter(path) : std::nullopt;
  if (!center) return false;
  // The hit may be a child of the control, such as its icon, so the walk goes up through the
  // parents; reaching the target means nothing foreign covers its centre.
  for (const engine::SceneObject* hit = ui.HitTest(*center); hit; hit = hit->Parent())
    if (hit == target) return Press(path);
  return false;
}

bool ScrollIntoView(engine::UiSystem& ui, const std::string& row) {
  engine::SceneObject* list = ui.FindUiObject("_scrollRect");
  engine::SceneObject* object = ui.FindUiObject(row);
  const engine::UiTransform* viewport = list ? engine::UiTransform::Find(*list) : nullptr;
  const engine::UiTransform* item = object ? engine::UiTransform::Find(*object) : nullptr;
  if (!viewport || !item) return true;  // no list to scroll: press where it is
  // Lay out before reading the rectangles, or a wheel or tab switch since the last layout could
  // leave them stale.
  ui.UpdateLayout();
  const engine::UiRect view = viewport->ScreenRect();
  const engine::UiRect rect = item->ScreenRect();
  // One unit of slack at each edge keeps rounding from causing endless wheeling.
  if (rect.y >= view.y - 1.0f && rect.y + rect.height <= view.y + view.height + 1.0f) return true;
  const engine::ScrollView* scroll = list->GetComponent<engine::ScrollView>();
  const engine::Canvas* canvas = viewport->RootCanvas();
  // The floor of 1 keeps the division below away from zero.
  const float notch = std::max(1.0f, (scroll ? scroll->WheelStep() : 100.0f) * (canvas ? canvas->Scale() : 1.0f));
  // Screen y grows downwards; a notch away from the user moves the view up.
  const float off = (rect.y + 0.5f * rect.height) - (view.y + 0.5f * view.height);
  // With a step of 100 and a scale of 2 a notch is 200: a row 500 below the centre gives 2.5,
  // rounded to 3, and the wheel gets -3.
  const float notches = std::clamp(std::round(off / notch), -20.0f, 20.0f);
  // An offset under half a notch rounds to zero, yet the row is still cut off, so one notch is
  // sent in its direction.
  ui.Wheel(view.Min() + 0.5f * view.Size(), notches == 0.0f ? (off > 0 ? -1.0f : 1.0f) : -notches);
  return false;
}

// Each call makes new habits with their own timers, owned by the returned list.
std::vector<std::unique_ptr<BotHabit>> MakeBotHabits() {
  std::vector<std::unique_ptr<BotHabit>> habits;
  habits.push_back(MakeOfflineHabit());
  habits.push_back(MakeShopHabit());
  habits.push_back(MakeTasksHabit());
  habits.push_back(MakeSpinnerHabit());
  habits.push_back(MakeBoostersHabit());
  habits.push_back(MakeProductionHabit());
  habits.push_back(MakeTreasureHabit());
  habits.push_back(MakeSeasonHabit());
  habits.push_back(MakeSettingsHabit());
  habits.push_back(MakeTutorialHabit());
  habits.push_back(MakeReviewHabit());
  habits.push_back(MakeTravelHabit());
  return habits;
}

}  // namespace sim

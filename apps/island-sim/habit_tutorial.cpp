// habit_tutorial.cpp - press what the hand points at.
#include "apps/island-sim/habit_tutorial.h"

#include <string>

#include "engine/object/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace sim {

namespace {

constexpr double kPressEvery = 0.4;  // game seconds between presses: a window opens meanwhile
// Between its presses the bot keeps its thumb off the rest of the screen (a row bought on
// another tab would switch the list away from the tab the hand just chose), but only this
// long after its last press: a hand it can't follow must not stop the island's business.
constexpr double kStayWithHand = 20.0;
constexpr int kMostWheels = 12;  // wheel turns toward a hole with nothing pressable under it
constexpr const char* kHand = "TutorialOverlay/Hand";
constexpr const char* kHole = "TutorialOverlay/Guide/HoleFrame";

// The hole lies below the upgrade list's view, where the list clips what it holds (the tabs
// of its second list sit below its rows): one wheel turn toward it, as a thumb would drag
// the list up. False when the hole isn't there. (Above the view the list's own head and the
// HUD lie, and windows open over them: nothing to wheel for.)
bool WheelListToward(const BotContext& bot, const engine::UiRect& hole) {
  engine::SceneObject* list = bot.ui.FindUiObject("_scrollRect");
  const engine::UiTransform* viewport = list ? engine::UiTransform::Find(*list) : nullptr;
  if (!viewport) return false;
  const engine::UiRect view = viewport->ScreenRect();
  const glm::vec2 centre = hole.Min() + 0.5f * hole.Size();
  if (centre.x < view.x || centre.x > view.x + view.width || centre.y <= view.y + view.height) return false;
  // Screen y grows downwards; a notch away from the user moves the view up.
  bot.ui.Wheel(view.Min() + 0.5f * view.Size(), -1.0f);
  return true;
}

bool InUpgradeList(const BotContext& bot, engine::SceneObject& control) {
  const engine::SceneObject* list = bot.ui.FindUiObject("_scrollRect");
  for (const engine::SceneObject* above = &control; above; above = above->Parent())
    if (above == list) return true;
  return false;
}

class TutorialHabit final : public BotHabit {
 public:
  const char* Name() const override { return "tutorial"; }

  void OnNewLocation(BotContext& bot) override {
    next_ = bot.time;
    wheels_ = 0;
    lastPress_ = -kStayWithHand;
  }

  bool Play(BotContext& bot) override {
    if (!bot.ui.IsVisible(kHand)) return false;
    if (bot.time < next_) return bot.time - lastPress_ < kStayWithHand;
    engine::SceneObject* hole = bot.ui.FindUiObject(kHole);
    const engine::UiTransform* rect = hole ? engine::UiTransform::Find(*hole) : nullptr;
    if (!rect) return false;
    bot.ui.UpdateLayout();
    const engine::UiRect area = rect->ScreenRect();
    engine::SceneObject* hit = bot.ui.HitTest(area.Min() + 0.5f * area.Size());
    // The control is the nearest button at or above what lies under the hole.
    while (hit && !hit->GetComponent<engine::Button>()) hit = hit->Parent();
    if (!hit) {
      // Nothing to press there: the control may be clipped by the upgrade list's edge. The
      // turns are few, and leave the look to the rest of the bot.
      if (wheels_ < kMostWheels && WheelListToward(bot, area)) {
        ++wheels_;
        next_ = bot.time + kPressEvery;
      }
      return false;
    }
    // Another control lying over the pointed one (a HUD button over a bar on the island) is
    // not what the hand asks for: a press there would open something else.
    if (const engine::UiTransform* hitRect = engine::UiTransform::Find(*hit)) {
      const engine::UiRect own = hitRect->ScreenRect();
      const glm::vec2 centre = own.Min() + 0.5f * own.Size();
      if (centre.x < area.x || centre.x > area.x + area.width || centre.y < area.y || centre.y > area.y + area.height)
        return false;
    }
    const std::string path = bot.PathOf(*hit);
    if (InUpgradeList(bot, *hit) && !bot.ScrollIntoView(path)) return true;  // wheeled one step: look again
    if (!bot.Press(path)) return false;
    next_ = bot.time + kPressEvery;
    lastPress_ = bot.time;
    wheels_ = 0;
    return true;
  }

 private:
  double next_ = 0.0;
  double lastPress_ = -kStayWithHand;  // game time of the last press that landed
  int wheels_ = 0;                      // wheel turns since that press
};

}  // namespace

std::unique_ptr<BotHabit> MakeTutorialHabit() { return std::make_unique<TutorialHabit>(); }

}  // namespace sim

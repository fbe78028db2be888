// bot_habit.h - one feature's way of being played by the headless bot.
//
// The bot (bot.h) plays the economy itself; every feature beyond it (bars, boosters, the
// offline popup, the wheel, the shop...) teaches the bot through a habit of its own, in its
// own file, listed once in MakeBotHabits (bot_habits.cpp). A habit only looks at the screen
// and presses controls by path, as a keen player would; it never calls the feature's code.
//
//   class SpinHabit final : public BotHabit {
//     const char* Name() const override { return "spin"; }
//     bool Play(BotContext& bot) override {
//       if (bot.time < next_) return false;
//       next_ = bot.time + 30.0;
//       return bot.ui.IsVisible("SpinnerButton") && bot.ui.Click("SpinnerButton");
//     }
//     double next_ = 0.0;
//   };
//
// Each look (20 a second at most) the bot hands the habits a context, starting one further
// along the list each look; the first habit that returns true has used the look (it pressed
// something or waits for something on screen), and the rest of the look is skipped. Habits are asked only while
// the bot plays a location through the interface and its finger is off the fast button.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class UiSystem;
class World;
}  // namespace engine

namespace game {
class GameController;
}

namespace sim {

// True when the control at `path` shows whole inside the upgrade list's view ("_scrollRect"),
// or there is no list; else wheels the list one step toward it (ask again on the next look).
bool ScrollIntoView(engine::UiSystem& ui, const std::string& path);

struct BotContext {
  engine::World& world;
  engine::UiSystem& ui;
  game::GameController& game;
  double time = 0.0;           // game seconds
  double locationStart = 0.0;  // game time the current location started
  // The shortest path by which the tree's first-found search reaches `object`.
  std::string PathOf(engine::SceneObject& object) const;
  // Shown, interactable and pressed: true when the click landed.
  bool Press(const std::string& path) const;
  // Press, but only where nothing else lies over the control's centre: things over the island
  // float under the HUD, and where a HUD control covers one a finger would press the HUD.
  bool PressUncovered(const std::string& path) const;
  bool ScrollIntoView(const std::string& path) const { return sim::ScrollIntoView(ui, path); }
};

class BotHabit {
 public:
  virtual ~BotHabit() = default;
  virtual const char* Name() const = 0;
  // A new location started (also the first): reset timers.
  virtual void OnNewLocation(BotContext&) {}
  // True when the habit used this look.
  virtual bool Play(BotContext& bot) = 0;
};

// A habit that walks through states of its own (an enum whose first value is the idle one),
// remembering when it entered the current state and when it looks again.
template <typename State>
class StagedHabit : public BotHabit {
 protected:
  void Enter(State state, const BotContext& bot) {
    state_ = state;
    since_ = bot.time;
  }

  State state_{};
  double next_ = 0.0;   // the next look
  double since_ = 0.0;  // when the current state began
};

// Every feature's habit, in the order the bot asks them.
std::vector<std::unique_ptr<BotHabit>> MakeBotHabits();

}  // namespace sim

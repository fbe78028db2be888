// habit_settings.cpp - open, flip vibration twice, close.
#include "apps/island-sim/habit_settings.h"

#include "engine/ui/ui_system.h"

namespace sim {

namespace {

constexpr double kFirstLook = 240.0;  // game seconds into a location
constexpr double kLookEvery = 600.0;
constexpr double kTimeout = 5.0;      // a window that doesn't answer is closed

constexpr const char* kGear = "SettingsButton";
constexpr const char* kWindow = "SettingsWindow";
constexpr const char* kToggle = "HapticsToggle";
constexpr const char* kCloseButton = "SettingsWindow/WindowCard/Card/CloseButton";
constexpr const char* kTutorialHand = "TutorialOverlay/Hand";  // a lesson under way: follow it first

class SettingsHabit final : public BotHabit {
 public:
  const char* Name() const override { return "settings"; }

  void OnNewLocation(BotContext& bot) override {
    flips_ = -1;
    next_ = bot.time + kFirstLook;
  }

  bool Play(BotContext& bot) override {
    if (flips_ < 0) {
      // Opened by a stray press, not by this habit: a player closes it again.
      if (!bot.ui.IsVisible(kWindow)) strayFrom_ = -1.0;
      else if (strayFrom_ < 0.0) strayFrom_ = bot.time;
      else if (bot.time - strayFrom_ > kTimeout && bot.Press(kCloseButton)) return true;
      if (bot.time < next_ || bot.ui.IsVisible(kTutorialHand)) return false;
      next_ = bot.time + kLookEvery;
      if (!bot.Press(kGear)) return false;
      flips_ = 0;
      since_ = bot.time;
      return true;
    }
    const bool open = bot.ui.IsVisible(kWindow);
    if (flips_ < 2 && bot.time - since_ <= kTimeout) {
      if (open && bot.Press(kToggle)) ++flips_;
      return true;
    }
    // Flipped twice (the switch is as it was), or the window never came: close it.
    if (open) bot.Press(kCloseButton);
    flips_ = -1;
    return true;
  }

 private:
  int flips_ = -1;      // presses of the toggle since the window opened; -1: closed
  double next_ = 0.0;   // the next look
  double since_ = 0.0;  // when the window was asked for
  double strayFrom_ = -1.0;  // since when the window is open without this habit's asking
};

}  // namespace

std::unique_ptr<BotHabit> MakeSettingsHabit() { return std::make_unique<SettingsHabit>(); }

}  // namespace sim

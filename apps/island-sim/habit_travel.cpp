// habit_travel.cpp - open the locations window, press a later location's travel button, or close.
#include "apps/island-sim/habit_travel.h"

#include <string>

#include <fmt/format.h>

#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"

namespace sim {

namespace {

constexpr double kFirstLook = 60.0;   // game seconds into a location
constexpr double kLookEvery = 60.0;   // between looks at the locations window
constexpr double kOpenTimeout = 2.0;  // the window didn't show by then: give up this look
constexpr int kLastLocation = 16;     // rows looked for, from the newest down

constexpr const char* kHudButton = "LocationsButton";
constexpr const char* kWindow = "LocationsWindow";
constexpr const char* kCloseButton = "LocationsWindow/CloseButton";

class TravelHabit final : public BotHabit {
 public:
  const char* Name() const override { return "travel"; }

  void OnNewLocation(BotContext& bot) override {
    open_ = false;
    next_ = bot.time + kFirstLook;
  }

  bool Play(BotContext& bot) override {
    if (!open_) {
      if (bot.time < next_) return false;
      next_ = bot.time + kLookEvery;
      if (!bot.Press(kHudButton)) return false;
      open_ = true;
      since_ = bot.time;
      return true;
    }
    if (!bot.ui.IsVisible(kWindow)) {
      if (bot.time - since_ > kOpenTimeout) open_ = false;
      return true;
    }
    open_ = false;
    for (int i = kLastLocation; i > bot.game.currentLevelIndex; --i) {
      const std::string path = fmt::format("LocationItem{}/stateButtons/1", i);
      if (bot.Press(path)) {
        game::EventCounters::Of(bot.world).Add("botTravels");
        return true;
      }
    }
    bot.Press(kCloseButton);
    return true;
  }

 private:
  bool open_ = false;   // the window was asked for; the next look reads it
  double next_ = 0.0;   // the next look at the window
  double since_ = 0.0;  // when the window was asked for
};

}  // namespace

std::unique_ptr<BotHabit> MakeTravelHabit() { return std::make_unique<TravelHabit>(); }

}  // namespace sim

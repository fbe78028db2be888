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
constexpr double kSettle = 0.5;       // seconds the window takes to stand after the press
constexpr double kOpenTimeout = 2.0;  // the window didn't show (or won't close) by then
constexpr int kLastLocation = 16;     // rows looked for, from the newest down

constexpr const char* kHudButton = "LocationsButton";
constexpr const char* kWindow = "LocationsWindow";
constexpr const char* kCloseButton = "LocationsWindow/CloseButton";

enum class TravelState { Idle, Opening, Closing };

class TravelHabit final : public StagedHabit<TravelState> {
 public:
  using State = TravelState;

  const char* Name() const override { return "travel"; }

  void OnNewLocation(BotContext& bot) override {
    state_ = State::Idle;
    next_ = bot.time + kFirstLook;
  }

  bool Play(BotContext& bot) override {
    switch (state_) {
      case State::Idle:
        if (bot.time < next_) return false;
        next_ = bot.time + kLookEvery;
        if (!bot.Press(kHudButton)) return false;
        Enter(State::Opening, bot);
        return true;
      case State::Opening:
        // The window pops in (its card scales, the stack fades it): its buttons answer once
        // it stands.
        if (bot.time - since_ < kSettle) return true;
        if (!bot.ui.IsVisible(kWindow)) {
          if (bot.time - since_ > kOpenTimeout) state_ = State::Idle;
          return true;
        }
        for (int i = kLastLocation; i > bot.game.currentLevelIndex; --i) {
          const std::string path = fmt::format("LocationItem{}/stateButtons/1", i);
          if (bot.Press(path)) {
            game::EventCounters::Of(bot.world).Add("botTravels");
            state_ = State::Idle;
            return true;
          }
        }
        Enter(State::Closing, bot);
        [[fallthrough]];
      case State::Closing:
        // Until the window is gone: an open window covers the island and every other habit.
        if (!bot.ui.IsVisible(kWindow)) {
          state_ = State::Idle;
          return false;
        }
        if (!bot.Press(kCloseButton) && bot.time - since_ > kOpenTimeout) bot.ui.Click(kCloseButton);
        return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<BotHabit> MakeTravelHabit() { return std::make_unique<TravelHabit>(); }

}  // namespace sim

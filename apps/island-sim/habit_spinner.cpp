// habit_spinner.cpp - open, spin, wait, take, close.
#include "apps/island-sim/habit_spinner.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace sim {

namespace {

constexpr double kLookEvery = 90.0;   // game seconds between looks at the badge
constexpr double kAgainAfter = 20.0;  // after a reward, the next look
constexpr double kOpenTimeout = 4.0;  // the spin button stays greyed this long: close
constexpr double kSpinTimeout = 60.0; // a video and a spin end well within this

constexpr const char* kHudButton = "SpinnerButton";
constexpr const char* kBadge = "SpinnerButton/Badge";
constexpr const char* kWindow = "SpinnerWindow";
constexpr const char* kSpinButton = "SpinButton";
constexpr const char* kCloseButton = "SpinnerWindow/WindowCard/Card/CloseButton";
constexpr const char* kRewardWindow = "SpinRewardWindow";
constexpr const char* kTakeButton = "SpinRewardWindow/PopupCard/Card/MainButton";

class SpinnerHabit final : public BotHabit {
 public:
  const char* Name() const override { return "spinner"; }

  void OnNewLocation(BotContext& bot) override {
    state_ = State::Idle;
    next_ = bot.time + kLookEvery * 0.5;
  }

  bool Play(BotContext& bot) override {
    switch (state_) {
      case State::Idle:
        if (bot.time < next_) return false;
        next_ = bot.time + kLookEvery;
        if (!bot.ui.IsVisible(kBadge) || !bot.Press(kHudButton)) return false;
        Enter(State::Open, bot);
        return true;
      case State::Open:
        if (bot.Press(kSpinButton)) {
          Enter(State::Spinning, bot);
          return true;
        }
        if (!bot.ui.IsVisible(kWindow) || bot.time - since_ > kOpenTimeout) {
          bot.Press(kCloseButton);
          state_ = State::Idle;
        }
        return true;
      case State::Spinning:
        if (bot.ui.IsVisible(kRewardWindow) && bot.Press(kTakeButton)) {
          state_ = State::Idle;
          next_ = bot.time + kAgainAfter;
          return true;
        }
        if (bot.time - since_ > kSpinTimeout) {
          bot.Press(kCloseButton);
          state_ = State::Idle;
        }
        return true;
    }
    return false;
  }

 private:
  enum class State { Idle, Open, Spinning };

  void Enter(State state, const BotContext& bot) {
    state_ = state;
    since_ = bot.time;
  }

  State state_ = State::Idle;
  double next_ = 0.0;   // the next look at the badge
  double since_ = 0.0;  // when the current state began
};

}  // namespace

std::unique_ptr<BotHabit> MakeSpinnerHabit() { return std::make_unique<SpinnerHabit>(); }

}  // namespace sim

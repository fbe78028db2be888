// habit_spinner.cpp - open, spin, wait, take, close.
#include "apps/island-sim/habit_spinner.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace sim {

namespace {

// A video spin keeps the bot off its island for some 25 s, so it spins now and then: the
// first look a couple of minutes into a location, then one every few minutes.
constexpr double kFirstLook = 150.0;  // game seconds into a location
constexpr double kLookEvery = 300.0;  // between looks at the badge
constexpr double kAgainAfter = 300.0; // after a reward, the next look
constexpr double kOpenTimeout = 4.0;  // the spin button stays greyed this long: close
constexpr double kSpinTimeout = 60.0; // a video and a spin end well within this

constexpr const char* kHudButton = "SpinnerButton";
constexpr const char* kBadge = "SpinnerButton/Badge";
constexpr const char* kWindow = "SpinnerWindow";
constexpr const char* kSpinButton = "SpinButton";
constexpr const char* kCloseButton = "SpinnerWindow/WindowCard/Card/CloseButton";
constexpr const char* kRewardWindow = "SpinRewardWindow";
constexpr const char* kTakeButton = "SpinRewardWindow/PopupCard/Card/MainButton";

enum class SpinnerState { Idle, Open, Spinning };

class SpinnerHabit final : public StagedHabit<SpinnerState> {
 public:
  using State = SpinnerState;

  const char* Name() const override { return "spinner"; }

  void OnNewLocation(BotContext& bot) override {
    state_ = State::Idle;
    next_ = bot.time + kFirstLook;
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
};

}  // namespace

std::unique_ptr<BotHabit> MakeSpinnerHabit() { return std::make_unique<SpinnerHabit>(); }

}  // namespace sim

// habit_shop.cpp - a keen player's shop and daily rewards:
//   - the daily popup: takes the day doubled with a video when the video button can be
//     pressed, else the plain take (the bot's ad watching then sits through the video);
//   - the reward panel: takes the shown kind, one press a look;
//   - every kShopEvery seconds, with the shop button's badge on (free diamonds are offered),
//     opens the shop, presses the free-diamonds button and closes the shop again; with more
//     tickets than the dearest location travel needs plus one exchange, exchanges 10 for 50
//     diamonds on the same visit.
#include "apps/island-sim/habit_shop.h"

#include <string>

#include "engine/ui/ui_system.h"

namespace sim {

namespace {

constexpr double kShopEvery = 90.0;      // seconds between looks into the shop
constexpr int kTravelReserve = 20;       // tickets the dearest location travel takes
constexpr int kExchangeTickets = 10;

int CountOf(const std::string& text) {
  int value = 0;
  for (const char c : text)
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  return value;
}

class ShopHabit final : public BotHabit {
 public:
  const char* Name() const override { return "shop"; }

  void OnNewLocation(BotContext& bot) override {
    nextShop_ = bot.time + kShopEvery;
    step_ = Step::Closed;
  }

  bool Play(BotContext& bot) override {
    engine::UiSystem& ui = bot.ui;
    // A popup another feature laid over these takes the press: then the look goes on to the
    // other habits (one of them owns what is on top).
    if (ui.IsVisible("RewardPanel/Card/TakeButton") && bot.Press("RewardPanel/Card/TakeButton")) return true;
    if (ui.IsVisible("DailyRewardsPopup/Card/TakeButton")) {
      if (bot.Press("DailyRewardsPopup/Card/VideoButton")) return true;
      if (bot.Press("DailyRewardsPopup/Card/TakeButton")) return true;
    }
    switch (step_) {
      case Step::Closed:
        if (bot.time < nextShop_) return false;
        nextShop_ = bot.time + kShopEvery;
        if (!WantsShop(ui) || !bot.Press("ShopButton")) return false;
        step_ = Step::Open;
        return true;
      case Step::Open:
        step_ = Step::Closing;
        if (bot.Press("ShopWindow/Card/FreeDiamonds/FreeDiamondsButton")) return true;
        [[fallthrough]];
      case Step::Closing:
        if (Tickets(ui) >= kTravelReserve + kExchangeTickets && bot.Press("ShopWindow/Card/Exchange/ExchangeButton")) return true;
        step_ = Step::Closed;
        bot.Press("ShopWindow/Card/CloseButton");
        return true;
    }
    return false;
  }

 private:
  enum class Step { Closed, Open, Closing };

  static int Tickets(engine::UiSystem& ui) { return CountOf(ui.TextOf("ticketsCount")); }
  static bool WantsShop(engine::UiSystem& ui) {
    return ui.IsVisible("ShopButton/Badge") || Tickets(ui) >= kTravelReserve + kExchangeTickets;
  }

  double nextShop_ = 0.0;
  Step step_ = Step::Closed;
};

}  // namespace

std::unique_ptr<BotHabit> MakeShopHabit() { return std::make_unique<ShopHabit>(); }

}  // namespace sim

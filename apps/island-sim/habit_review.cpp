// habit_review.cpp - answer the review question and the community card.
#include "apps/island-sim/habit_review.h"

#include "engine/ui/ui_system.h"

namespace sim {

namespace {

constexpr const char* kQuestion = "ReviewQuestionPopup";
constexpr const char* kLater = "LaterButton";
constexpr const char* kComunity = "ComunityPopup";
constexpr const char* kJoin = "ComunityPopup/PopupCard/Card/MainButton";
constexpr double kReadFor = 1.0;  // seconds a card is read before its button is pressed

class ReviewHabit final : public BotHabit {
 public:
  const char* Name() const override { return "review"; }

  bool Play(BotContext& bot) override {
    const char* card = bot.ui.IsVisible(kQuestion) ? kQuestion : bot.ui.IsVisible(kComunity) ? kComunity : nullptr;
    if (!card) {
      seenSince_ = -1.0;
      return false;
    }
    if (seenSince_ < 0.0) seenSince_ = bot.time;
    if (bot.time - seenSince_ < kReadFor) return true;
    seenSince_ = -1.0;
    bot.Press(card == kQuestion ? kLater : kJoin);
    return true;
  }

 private:
  double seenSince_ = -1.0;  // game time the card was first seen
};

}  // namespace

std::unique_ptr<BotHabit> MakeReviewHabit() { return std::make_unique<ReviewHabit>(); }

}  // namespace sim

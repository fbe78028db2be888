// habit_offline.cpp - the offline popup, as a keen player takes it: the video doubles the
// payout, so it is the first choice whenever its button can be pressed.
#include "apps/island-sim/habit_offline.h"

#include "engine/ui/ui_system.h"

namespace sim {
namespace {

class OfflineHabit final : public BotHabit {
 public:
  const char* Name() const override { return "offline"; }
  bool Play(BotContext& bot) override {
    if (!bot.ui.FindUiObject(kCollect) || !bot.ui.IsVisible(kCollect)) return false;
    return bot.Press(kVideo) || bot.Press(kCollect);
  }

 private:
  static constexpr const char* kCollect = "OfflineRewardPopup/Card/MainButton";
  static constexpr const char* kVideo = "OfflineRewardPopup/Card/VideoButton";
};

}  // namespace

std::unique_ptr<BotHabit> MakeOfflineHabit() { return std::make_unique<OfflineHabit>(); }

}  // namespace sim

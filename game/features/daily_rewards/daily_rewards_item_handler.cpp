// daily_rewards_item_handler.cpp - a day's reward and its five looks.
#include "game/features/daily_rewards/daily_rewards_item_handler.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/short_scale_string.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"

namespace game {

namespace {

// Colour parts come as 0 to 255 and leave as 0 to 1, while the alpha is already 0 to 1: Rgb(111,
// 218, 247) gives about 0.44, 0.85, 0.97 with alpha 1.
glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

const glm::vec4 kNeutralMain = Rgb(254, 254, 254);
const glm::vec4 kNeutralBottom = Rgb(243, 243, 243);
const glm::vec4 kNeutralDay = Rgb(169, 180, 182);
const glm::vec4 kTodayBg = Rgb(111, 218, 247);
const glm::vec4 kWhite = Rgb(255, 255, 255);

// Serves images and labels alike, since both have SetColor. A row that lacks the graphic is simply
// not tinted.
template <class T>
void Tint(const engine::Handle<T>& graphic, const glm::vec4& color) {
  if (T* g = graphic.Get()) g->SetColor(color);
}

}  // namespace

void DailyRewardsItemHandler::Load(engine::Fields& f) {
  _typeID = f.Int("_typeID", _typeID);
  _rewardCount = f.Int("_rewardCount", _rewardCount);
  _doneIcon = f.String("_doneIcon", _doneIcon);
  f.Ref("_canvasGroup", _canvasGroup);
  f.Ref("_glow", _glow);
  f.Ref("_mainBg", _mainBg);
  f.Ref("_bottomBg", _bottomBg);
  f.Ref("_bottomIcon", _bottomIcon);
  f.Ref("_rewardText", _rewardText);
  f.Ref("_dayText", _dayText);
}

void DailyRewardsItemHandler::OnCreate() { CaptureDefaults(); }

// Must run before anything here repaints the row, so ShowDay and UpdateType call it too. The flag
// keeps it to one run: a second one after UpdateType could take the done icon and today's white
// text for the row's defaults.
void DailyRewardsItemHandler::CaptureDefaults() {
  // The calendar lays the rows out at its start, while the popup (and with it this row) may
  // not have been created yet: the first look takes the authored icon and colour first.
  if (_captured) return;
  _captured = true;
  if (engine::Image* icon = _bottomIcon.Get()) _defaultIcon = icon->SpriteName();
  if (engine::Label* text = _rewardText.Get()) _colorRewardText = text->Color();
}

// The index counts from 0 and the text from 1, so index 2 is shown as day 3.
void DailyRewardsItemHandler::ShowDay(int32_t dayIndex) {
  CaptureDefaults();
  if (engine::Label* day = _dayText.Get())
    day->SetText(LocalizationManager::Of(GetWorld()).Localize("Daily.Day", dayIndex + 1));
  if (engine::Label* reward = _rewardText.Get()) {
    std::string amount;
    ShortScaleString::parseInt(amount, _rewardCount, 1, 10000, true);
    // The bare amount is put into a localized minutes text, so time travel doesn't read like a
    // count of items.
    if (_typeID == kTimeTravel) amount = LocalizationManager::Of(GetWorld()).Localize("Daily.Minutes", amount);
    reward->SetText(amount);
  }
}

// Returns true only after the reward was handed over, so a caller can leave the day untaken on
// false. A multiplier below 1 counts as 1.
bool DailyRewardsItemHandler::GetReward(int32_t multiliper) {
  // Multiplied in 64 bits and then capped, as the 32-bit product could overflow: 1,500,000,000
  // times 2 becomes 2,147,483,647.
  const int64_t wide = int64_t{_rewardCount} * std::max(multiliper, 1);
  const int32_t amount = static_cast<int32_t>(std::min<int64_t>(wide, std::numeric_limits<int32_t>::max()));
  if (_typeID == kCoins) {
    GameController* game = GameController::Instance();
    if (!game) return false;
    game->UpdateCoins(static_cast<double>(amount), true);
    // The flying coins are for show: without a HUD the coins are still paid.
    if (GameUI* hud = GameUI::Instance()) hud->FlyCoin();
    return true;
  }
  // Coins have returned above, so the kinds left to pass are 0 to 2. The range test relies on the
  // order of RewardType.
  if (_typeID < kTimeTravel || _typeID > kCoins) {
    engine::Log::Error(fmt::format("Daily reward: unknown reward kind {}", _typeID));
    return false;
  }
  RewardDelivery* shop = FindFeature<RewardDelivery>(GetWorld());
  if (!shop) {
    engine::Log::Error("Daily reward: no reward panel to hand the reward to; it stays to take");
    return false;
  }
  // The kind picks which of the first three amounts is filled and the other two are 0. Three wheel
  // spins go out as 0, 3, 0.
  shop->OnPurchaseComplete(_typeID == kDiamonds ? amount : 0, _typeID == kSpins ? amount : 0,
                           _typeID == kTimeTravel ? amount : 0, 0, 0, true);
  return true;
}

// Sets all the parts again for whichever look comes, so nothing of the last look stays behind. A
// missed day is faded but keeps its amount and own icon; one taken today is bright, with the done
// icon and no amount.
void DailyRewardsItemHandler::UpdateType(int32_t type) {
  CaptureDefaults();
  _look = type;
  const bool today = type == kAvailable;
  const bool faded = type == kMissed || type == kDone;
  const bool rewardShown = type == kMissed || type == kToCome || type == kAvailable;
  const bool done = type == kDone || type == kTakenToday;
  if (engine::OpacityGroup* group = _canvasGroup.Get()) group->SetAlpha(faded ? 0.6f : 1.0f);
  // The glow is hidden by a zero alpha, its object stays active.
  Tint(_glow, today ? kWhite : Rgb(255, 255, 255, 0.0f));
  Tint(_mainBg, today ? kTodayBg : kNeutralMain);
  Tint(_bottomBg, today ? kTodayBg : kNeutralBottom);
  Tint(_dayText, today ? kWhite : kNeutralDay);
  if (engine::Label* reward = _rewardText.Get()) {
    reward->SetColor(today ? kWhite : _colorRewardText);
    reward->Object().SetActive(rewardShown);
  }
  if (engine::Image* icon = _bottomIcon.Get()) icon->SetSprite(done ? _doneIcon : _defaultIcon);
}

}  // namespace game

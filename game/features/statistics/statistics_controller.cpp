/*
 * Turns growth in the event counters, the wallet and the income into saved lifetime figures. Each
 * frame adds what is new to pending amounts in memory; WriteCounts adds those to the save store
 * once a second, on disable and on focus loss, and clears them. RowText adds the pending part to
 * the stored one, so a row doesn't lag behind the writes. OnStart has to take the counters'
 * baseline before the first frame, or the run's earlier events would be counted again.
 */
#include "game/features/statistics/statistics_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/core/properties_keys.h"
#include "game/core/short_scale_string.h"
#include "game/core/utility_helper.h"
#include "game/core/watched_ads.h"
#include "game/features/clock/time_manager.h"

namespace game {
namespace {

// The result is put into a string of its own before the local buffer handed to parseDouble goes
// out of scope.
std::string Amount(double value) {
  std::string text;
  return std::string(ShortScaleString::parseDouble(text, value, 2, 1000, true));
}

// The analytics keeps the seconds played; its type is its own business, so any number reads.
double PlayedSeconds(const engine::PreferenceStore& store) {
  const std::string_view key = StatisticsController::PlayTimeKey;
  if (!store.HasKey(key)) return 0.0;
  // Zero is a valid play time, so the smallest int32 serves as the "no int here" answer. NaN does
  // the same for the float read, and the text is parsed last.
  constexpr int32_t kNotAnInt = std::numeric_limits<int32_t>::min();
  if (const int32_t number = store.GetInt(key, kNotAnInt); number != kNotAnInt) return number;
  if (const float real = store.GetFloat(key, std::numeric_limits<float>::quiet_NaN()); !std::isnan(real)) return real;
  return UtilityHelper::StringToDouble(store.GetString(key, ""));
}

// The fraction is dropped and hours don't roll over into days: 3725.9 gives 1:02:05 and 360000
// gives 100:00:00. Negative, NaN and infinite input gives 0:00:00, which also keeps NaN out of the
// integer cast.
std::string Duration(double seconds) {
  const int64_t whole = std::isfinite(seconds) && seconds > 0.0 ? static_cast<int64_t>(seconds) : 0;
  return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string RewardKey(std::string_view kind) { return fmt::format("{}{}", StatisticsController::RewardsKey, kind); }

}  // namespace

void StatisticsController::Load(engine::Fields& f) {
  f.Ref("_window", _window);
  f.RefList("_values", _values);
}

void StatisticsController::OnCreate() {
  // Each entry is a saved key and the one or two counter kinds summed into it. Treasure is not
  // here because it arrives as signals, counted in treasureSeen_.
  feeds_ = {
      {TapsKey, {"taps", ""}},
      {PurchasesKey, {"purchases", ""}},
      {"stats.rewards.daily", {"dailyClaims", ""}},
      {"stats.rewards.wheel", {"spinRewards", ""}},
      {"stats.rewards.tasks", {"tasksClaimed", "randomTasksClaimed"}},
      {"stats.rewards.gifts", {"coinBubbles", "surpriseBoxes"}},
  };
  EventHandler& events = EventHandler::Of(GetWorld());
  for (engine::Signal<>* treasure : {&events.onGoldenChestReward, &events.onSilverChestReward, &events.onBoatReward})
    treasure->Subscribe(Lifetime(), [this] { ++treasureSeen_; });
}

void StatisticsController::OnStart() {
  // The run's counters started before this location: only what happens from now is new.
  for (Feed& feed : feeds_) feed.seen = KindsNow(feed);
  // Counts today at once instead of waiting for the first one-second write.
  CountDay();
}

int64_t StatisticsController::KindsNow(const Feed& feed) const {
  const EventCounters& counters = EventCounters::Of(GetWorld());
  int64_t sum = 0;
  for (const std::string_view kind : feed.kinds)
    if (!kind.empty()) sum += counters.Get(kind);
  return sum;
}

void StatisticsController::OnFrame() {
  for (Feed& feed : feeds_) {
    const int64_t now = KindsNow(feed);
    // Only the difference is added: with seen 40, now 43 and 2 already pending, pending becomes 5.
    feed.pending += now - feed.seen;
    feed.seen = now;
  }
  CountCoins();
  sinceWrite_ += GetWorld().GetClock().RealDeltaTime();
  const engine::SceneObject* window = _window.Get();
  const bool open = window && window->ActiveInHierarchy();
  if (sinceWrite_ >= kWriteEvery) {
    WriteCounts();
    CountDay();
    if (open) ShowRows();
  }
  // Fills the rows in the frame the window opens; after that they refresh with the one-second
  // write.
  if (open && !windowWasOpen_) ShowRows();
  windowWasOpen_ = open;
}

void StatisticsController::CountCoins() {
  const GameController* game = GameController::Instance();
  const PlayerData* wallet = PlayerData::Instance(GetWorld());
  if (!game || !wallet) return;
  const double coins = wallet->GetCurrentCoins();
  // Only rises count: a wallet going 100, 150, 120, 130 earns 50 + 10 = 60. The first look just
  // sets the baseline, and so does the first finite value after a non-finite one.
  if (lastCoins_ >= 0.0 && coins > lastCoins_ && std::isfinite(coins)) coinsPending_ += coins - lastCoins_;
  lastCoins_ = coins;
  const double income = game->playerCoinsPerSeccond();
  if (std::isfinite(income) && income > bestIncomeSeen_) bestIncomeSeen_ = income;
}

void StatisticsController::CountDay() {
  // Asked every second; the date text is made only when the day turns.
  const TimeManager::TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  const int64_t day = std::chrono::floor<std::chrono::days>(now.time_since_epoch()).count();
  // Starts at INT64_MIN, so the first call goes on to the store.
  if (day == dayCounted_) return;
  dayCounted_ = day;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const std::string today = TimeManager::FormatUtc(now).substr(0, 10);
  // The saved date stops a second count when the location or the game starts again on the same
  // day.
  if (store.GetString(LastDayKey, "") == today) return;
  store.SetString(LastDayKey, today);
  store.SetInt(DaysKey, store.GetInt(DaysKey, 0) + 1);
}

void StatisticsController::WriteCounts() {
  sinceWrite_ = 0.0f;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  for (Feed& feed : feeds_) {
    if (feed.pending == 0) continue;
    // Adds to the stored value, so 120 stored and 5 pending gives 125. Clearing pending right
    // after keeps the next write from adding it twice.
    store.SetInt(feed.key, store.GetInt(feed.key, 0) + static_cast<int32_t>(feed.pending));
    feed.pending = 0;
  }
  if (treasureSeen_ > 0) {
    const std::string key = RewardKey("treasure");
    store.SetInt(key, store.GetInt(key, 0) + static_cast<int32_t>(treasureSeen_));
    treasureSeen_ = 0;
  }
  const GameController* game = GameController::Instance();
  // The key needs the current location, so without a GameController the coins stay pending for a
  // later write.
  if (coinsPending_ > 0.0 && game) {
    const LocationKeyText key(CoinsEarnedKey, game->currentLevelIndex);
    UtilityHelper::SetDouble(store, key.View(), UtilityHelper::GetDouble(store, key.View(), 0.0) + coinsPending_);
    coinsPending_ = 0.0;
  }
  // A maximum, not a sum, so bestIncomeSeen_ is not cleared; once stored, the comparison is false
  // and nothing is written.
  if (bestIncomeSeen_ > UtilityHelper::GetDouble(store, BestIncomeKey, 0.0))
    UtilityHelper::SetDouble(store, BestIncomeKey, bestIncomeSeen_);
}

void StatisticsController::OnDisable() { WriteCounts(); }

void StatisticsController::OnFocus(bool focused) {
  // A game in the background may be ended by the system, which would lose up to a second of
  // counts.
  if (!focused) WriteCounts();
}

std::string StatisticsController::RowText(Row row) const {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const auto count = [&store](std::string_view key, int64_t pending) {
    return fmt::format("{}", static_cast<int64_t>(store.GetInt(key, 0)) + pending);
  };
  // Matches by key text; a key without a feed has nothing pending.
  const auto pendingOf = [this](std::string_view key) {
    for (const Feed& feed : feeds_)
      if (feed.key == key) return feed.pending;
    return int64_t{0};
  };
  const auto earned = [&](int location) {
    double coins = UtilityHelper::GetDouble(store, LocationKey(CoinsEarnedKey, location), 0.0);
    const GameController* game = GameController::Instance();
    // Pending coins belong to the location being played, so the other locations show their stored
    // sum alone.
    if (game && game->currentLevelIndex == location) coins += coinsPending_;
    return coins;
  };
  switch (row) {
    case PlayTime: return Duration(PlayedSeconds(store));
    case Taps: return count(TapsKey, pendingOf(TapsKey));
    case CoinsTotal: return Amount(earned(1) + earned(2) + earned(3));
    case CoinsLocation1: return Amount(earned(1));
    case CoinsLocation2: return Amount(earned(2));
    case CoinsLocation3: return Amount(earned(3));
    case Purchases: return count(PurchasesKey, pendingOf(PurchasesKey));
    case BestIncome:
      // The stored best can trail the one in memory until the next write.
      return Amount(std::max(bestIncomeSeen_, UtilityHelper::GetDouble(store, BestIncomeKey, 0.0)));
    case RewardsDaily: return count("stats.rewards.daily", pendingOf("stats.rewards.daily"));
    case RewardsWheel: return count("stats.rewards.wheel", pendingOf("stats.rewards.wheel"));
    case RewardsTasks: return count("stats.rewards.tasks", pendingOf("stats.rewards.tasks"));
    case RewardsTreasure: return count("stats.rewards.treasure", treasureSeen_);
    case RewardsGifts: return count("stats.rewards.gifts", pendingOf("stats.rewards.gifts"));
    case AdsWatched:
      return fmt::format("{}", WatchedAds::Of(GetWorld()).All());
    // CountDay writes straight to the store, so nothing is ever pending here.
    case DaysPlayed: return count(DaysKey, 0);
    case kRows: break;
  }
  return {};
}

void StatisticsController::ShowRows() {
  // The index is both the label's place in the authored list and the Row value, so the two orders
  // must match. Extra labels and empty handles are skipped.
  for (size_t row = 0; row < _values.size() && row < kRows; ++row)
    if (engine::Label* label = _values[row].Get()) label->SetText(RowText(static_cast<Row>(row)));
}

}  // namespace game

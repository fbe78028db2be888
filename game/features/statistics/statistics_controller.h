// statistics_controller.h - the player's lifetime figures, kept as they happen and shown in
// window 20.
//
// Counted each frame from what the game already tells (the run's event counters, the wallet,
// the treasure events), so no feature has to know about statistics:
//   "stats.taps"                   int     taps on the island
//   "stats.coinsearned" + suffix   double  coins gained in that location (spending doesn't
//                                          lower it; a travel or an import starts a new count)
//   "stats.purchases"              int     levels, lines and upgrades bought
//   "stats.bestincome"             double  the highest income per second seen
//   "stats.rewards.<kind>"         int     rewards taken: daily, wheel, tasks, treasure, gifts
//   "stats.days", "stats.lastday"  int, "YYYY-MM-DD" (UTC)   days the game was played
// Read only: "stats.playtime" (seconds played, kept by the analytics; 0 when absent) and the
// one watched-ads counter (watched_ads.h).
// The counts are written at most once a second and when the location ends, and only when they
// changed, so a frame of play costs no store write.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Label;
class SceneObject;
class PreferenceStore;
}  // namespace engine

namespace game {

class StatisticsController : public engine::Component {
 public:
  static constexpr int kWindow = 20;
  static constexpr std::string_view PlayTimeKey = "stats.playtime";
  static constexpr std::string_view TapsKey = "stats.taps";
  static constexpr std::string_view CoinsEarnedKey = "stats.coinsearned";  // + LocationSuffix
  static constexpr std::string_view PurchasesKey = "stats.purchases";
  static constexpr std::string_view BestIncomeKey = "stats.bestincome";
  static constexpr std::string_view RewardsKey = "stats.rewards.";         // + kind
  static constexpr std::string_view DaysKey = "stats.days";
  static constexpr std::string_view LastDayKey = "stats.lastday";
  static constexpr float kWriteEvery = 1.0f;  // seconds between two writes of the counts

  // The rows of window 20, in the order of `_values`.
  enum Row {
    PlayTime, Taps, CoinsTotal, CoinsLocation1, CoinsLocation2, CoinsLocation3, Purchases, BestIncome,
    RewardsDaily, RewardsWheel, RewardsTasks, RewardsTreasure, RewardsGifts, AdsWatched, DaysPlayed, kRows
  };

  // ---- authored ----
  engine::Handle<engine::SceneObject> _window;
  std::vector<engine::Handle<engine::Label>> _values;  // one per Row

  void Load(engine::Fields& fields) override;

  // What each row shows now (tests read these; the window shows the same texts).
  std::string RowText(Row row) const;
  // Writes what was counted since the last write (the frame's end commits it).
  void WriteCounts();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnFocus(bool focused) override;

 private:
  // Event-counter kinds that feed one saved count.
  struct Feed {
    std::string_view key;                       // the saved count
    std::array<std::string_view, 2> kinds;      // event-counter kinds (empty: unused)
    int64_t seen = 0;                           // their sum when last looked at
    int64_t pending = 0;                        // counted, not yet written
  };

  void CountDay();
  void CountCoins();
  void ShowRows();
  int64_t KindsNow(const Feed& feed) const;

  std::vector<Feed> feeds_;
  int64_t treasureSeen_ = 0;      // treasure events heard, not yet written
  double lastCoins_ = -1.0;       // the wallet's coins last frame (-1: not looked at yet)
  double coinsPending_ = 0.0;     // earned, not yet written
  double bestIncomeSeen_ = 0.0;
  int64_t dayCounted_ = INT64_MIN;  // the UTC day (days since 1970) CountDay last settled
  float sinceWrite_ = 0.0f;
  bool windowWasOpen_ = false;
};

}  // namespace game

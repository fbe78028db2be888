// balance_report.h - how the economy plays, location by location: `island-sim --balance DIR`.
//
//   sim::BalanceRecorder recorder;
//   for (...) { app.Frame(dt); recorder.Step(app.World()); }      // after every frame
//   recorder.Write("balance/", error);
//
// The recorder watches the location being played (the game controller of the scene) and
// keeps, per location, one sample per purchase and one per whole simulated minute: the
// minute since the location started, coins, coins per second, progress, purchases so far and,
// for a purchase, its payback (price over the income it added, in seconds; empty when it
// added none), and the tickets held. It notes the minutes to progress 0.3, 0.6 and 1.0 with the income then, and
// the longest gap between two purchases.
//
// Write() makes DIR/location<N>.csv and DIR/location<N>.png for each location played (the
// plot: income per second on a log scale in blue, labelled at the left, progress 0..1 in
// orange, labelled at the right, against minutes, ticked and labelled along the bottom; grey
// lines every 10^k coins a second and every minute tick; a legend above), and DIR/summary.txt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace sim {

struct BalanceSample {
  double minute = 0.0;          // simulated minutes since the location started
  double coins = 0.0;
  double coinsPerSecond = 0.0;
  double progress = 0.0;        // 0..1
  int64_t purchases = 0;        // levels bought in this location so far
  double payback = -1.0;        // seconds; a purchase's own row only (-1: not a purchase, or none)
  int32_t tickets = 0;          // held in this location (travel's price)
};

struct LocationBalance {
  static constexpr double kMilestones[3] = {0.3, 0.6, 1.0};

  int32_t location = 0;
  std::vector<BalanceSample> samples;
  double minutesTo[3] = {-1.0, -1.0, -1.0};  // to each milestone (-1: not reached)
  double coinsPerSecondAt[3] = {0.0, 0.0, 0.0};
  int64_t purchases = 0;
  double longestGapMinutes = 0.0;   // between two purchases (or the start and the first)
  double longestGapEndsAt = 0.0;    // the minute that gap ended
  double lastPurchaseAt = 0.0;      // minute of the last purchase (0: none yet)
  // The longest gap, the one still open since the last purchase counted too (a location
  // that stops buying must show it).
  double LongestGap(double& endsAt) const;
  double minutes = 0.0;             // played here
};

class BalanceRecorder {
 public:
  // After each frame: samples the location being played, if any.
  void Step(engine::World& world);

  const std::vector<LocationBalance>& Locations() const { return locations_; }
  // The location being played (0 before the first) and the minutes spent there.
  int32_t CurrentLocation() const { return locations_.empty() ? 0 : locations_.back().location; }
  double CurrentMinutes() const { return locations_.empty() ? 0.0 : locations_.back().minutes; }
  double CurrentProgress() const { return lastProgress_; }

  // The files; false with the reason when one can't be written.
  bool Write(const std::filesystem::path& dir, std::string& error) const;
  std::string Summary() const;

 private:
  void Start(int32_t location, double time);

  std::vector<LocationBalance> locations_;
  double startTime_ = 0.0;      // game seconds the current location started
  double lastPurchase_ = 0.0;   // minutes, the last purchase (or the start)
  double nextMinute_ = 0.0;     // the next whole-minute sample
  int32_t lastCount_ = 0;       // the controller's purchase count at the last step
  double lastCoins_ = 0.0;
  double lastIncome_ = 0.0;
  double lastProgress_ = 0.0;
};

// The CSV of one location (header and rows) and its plot as RGBA pixels.
std::string BalanceCsv(const LocationBalance& balance);
std::vector<uint8_t> BalancePlot(const LocationBalance& balance, int width, int height);
// The plot's minutes between two ticks for a span of `lastMinute` minutes: a round step
// (1, 2, 5, 10, 15, 30, 60 ...), ten ticks at most.
double MinuteTickStep(double lastMinute);

}  // namespace sim

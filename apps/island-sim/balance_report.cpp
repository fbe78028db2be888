// balance_report.cpp - samples, milestones, the CSV, the plot and the summary.
#include "apps/island-sim/balance_report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

#include <fmt/format.h>

#include "engine/object/world.h"
#include "engine/render/png_writer.h"
#include "engine/ui/font_library.h"
#include "engine/ui/glyph_atlas.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"

namespace sim {

namespace {

// Turns a running game into a balance record and then into files. Step reads the game controller
// frame by frame, compares it with the values kept from the previous frame, and appends samples,
// gaps and milestones to the last entry of locations_. Write later walks those entries: BalanceCsv
// formats the samples as rows, BalancePlot draws them into an RGBA buffer through Canvas and
// PlotText, and Summary prints the totals. The detection rests on differences between neighbouring
// frames, so Step has to run after each frame, and Write only reads what it gathered.
constexpr int kPlotWidth = 960;
constexpr int kPlotHeight = 540;

}  // namespace

// Opens a new record and moves the time origin, so minutes count from 0 again. The coin and income
// baselines aren't touched here; Step sets them right after the call.
void BalanceRecorder::Start(int32_t location, double time) {
  LocationBalance balance;
  balance.location = location;
  locations_.push_back(std::move(balance));
  startTime_ = time;
  lastPurchase_ = 0.0;
  nextMinute_ = 0.0;
  lastCount_ = 0;
}

void BalanceRecorder::Step(engine::World& world) {
  game::GameController* game = game::GameController::Instance();
  // Frames without an active controller record nothing. Minutes come from the clock and not from
  // counting steps, so such a pause still counts if the same location goes on afterwards.
  if (!game || !game->IsActiveAndEnabled()) return;
  const double time = world.GetClock().Time();
  // The baselines are taken from the controller on a location's first frame, so purchases it
  // already counts aren't credited to this record. That frame then sees no purchase and writes the
  // minute 0 row.
  if (locations_.empty() || locations_.back().location != game->currentLevelIndex) {
    Start(game->currentLevelIndex, time);
    lastCount_ = game->PurchaseCount();
    lastCoins_ = game->playerCoins();
    lastIncome_ = game->playerCoinsPerSeccond();
  }
  // Taken only after Start, because its push_back can reallocate the vector and would leave an
  // earlier reference dangling.
  LocationBalance& balance = locations_.back();
  const double minute = (time - startTime_) / 60.0;
  const double coins = game->playerCoins();
  const double income = game->playerCoinsPerSeccond();
  const double progress = game->progressInfo;
  const game::PlayerData* wallet = game::PlayerData::Instance();
  const int32_t tickets = wallet ? wallet->GetCurrentTickets() : 0;
  balance.minutes = minute;
  lastProgress_ = progress;

  const int32_t count = game->PurchaseCount();
  if (count > lastCount_) {
    // The price is what the purse lost this frame (a second's income paid in the same frame
    // makes it look a little cheaper), the gain what the income counter rose by.
    balance.purchases += count - lastCount_;
    const double price = lastCoins_ - coins;
    const double gain = income - lastIncome_;
    // The first gap runs from the location's start, since Start puts lastPurchase_ at 0.
    const double gap = minute - lastPurchase_;
    if (gap > balance.longestGapMinutes) {
      balance.longestGapMinutes = gap;
      balance.longestGapEndsAt = minute;
    }
    lastPurchase_ = minute;
    balance.lastPurchaseAt = minute;
    // One row stands for the whole frame, even when the count rose by more than one; price and
    // gain are then the sums. A price of 500 that raised income by 25 gives a payback of 20
    // seconds. Without a positive price and gain it stays -1, which also keeps the division away
    // from zero.
    balance.samples.push_back({minute, coins, income, progress, balance.purchases,
                               price > 0.0 && gain > 0.0 ? price / gain : -1.0, tickets});
  } else if (minute >= nextMinute_) {
    // A purchase row takes the place of the minute row, as the loop below moves nextMinute_ on in
    // both cases. After a long frame from minute 1.9 to 4.2 there is one row, and the next is due
    // at minute 5.
    balance.samples.push_back({minute, coins, income, progress, balance.purchases, -1.0, tickets});
  }
  while (nextMinute_ <= minute) nextMinute_ += 1.0;
  for (int m = 0; m < 3; ++m) {
    // A negative minute means not reached, so the first crossing is kept even if progress falls
    // later. The small tolerance accepts a progress that rounding left just under the mark, and
    // one frame may pass several milestones.
    if (balance.minutesTo[m] < 0.0 && progress >= LocationBalance::kMilestones[m] - 1e-6) {
      balance.minutesTo[m] = minute;
      balance.coinsPerSecondAt[m] = income;
    }
  }
  lastCount_ = count;
  lastCoins_ = coins;
  lastIncome_ = income;
}

// Compares the closed gaps with the stretch since the last purchase. With 50 minutes played, the
// last purchase at 30 and a longest closed gap of 12, it returns 20 and sets endsAt to 50. Without
// a purchase the open stretch is the whole time played.
double LocationBalance::LongestGap(double& endsAt) const {
  endsAt = longestGapEndsAt;
  if (minutes - lastPurchaseAt > longestGapMinutes) {
    endsAt = minutes;
    return minutes - lastPurchaseAt;
  }
  return longestGapMinutes;
}

std::string BalanceCsv(const LocationBalance& balance) {
  std::string csv = "minute,coins,coinsPerSecond,progress,purchases,paybackSeconds,tickets\n";
  for (const BalanceSample& s : balance.samples) {
    csv += fmt::format("{:.3f},{:.6g},{:.6g},{:.4f},{},", s.minute, s.coins, s.coinsPerSecond, s.progress, s.purchases);
    // A negative payback leaves the field empty; the comma that follows is written either way, so
    // each row keeps seven columns.
    if (s.payback >= 0.0) csv += fmt::format("{:.1f}", s.payback);
    csv += fmt::format(",{}\n", s.tickets);
  }
  return csv;
}

namespace {

constexpr int kLabelSize = 15;  // pixels per em of the axis labels
constexpr uint8_t kInk[3] = {60, 60, 60};
constexpr uint8_t kIncome[3] = {40, 90, 200};
constexpr uint8_t kProgress[3] = {240, 140, 20};

// Pixels are stored row by row, four bytes each. Dot and Blend drop whatever falls outside, so
// lines and labels may run over the edge without a check by the caller.
struct Canvas {
  int width, height;
  std::vector<uint8_t> rgba;
  void Dot(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  }
  // A pixel covered `alpha` (0..255) by the colour, over what is there.
  void Blend(int x, int y, const uint8_t colour[3], int alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    // Ink of 60 at alpha 128 over white gives (60 * 128 + 255 * 127) / 255 = 157. The pixel's own
    // alpha byte is left as it was.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((colour[c] * alpha + p[c] * (255 - alpha)) / 255);
  }
  // A line two pixels wide, stepped along its longer axis.
  void Line(double x0, double y0, double x1, double y1, uint8_t r, uint8_t g, uint8_t b) {
    // At least one step, so a line whose ends coincide doesn't divide by zero below.
    const int steps = std::max(1, static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
      const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
      Dot(x, y, r, g, b);
      Dot(x, y + 1, r, g, b);
    }
  }
  void Line(double x0, double y0, double x1, double y1, const uint8_t colour[3]) {
    Line(x0, y0, x1, y1, colour[0], colour[1], colour[2]);
  }
};

// Text drawn with the game's own fonts, baked on the CPU (no window, no GL): the same faces
// the interface uses, boxes where a machine has none.
class PlotText {
 public:
  enum class Align { Left, Centre, Right };

  PlotText() : atlas_(512, 1024), fonts_(atlas_) {}

  // Adds up the same advances Draw moves its pen by, so centred and right-aligned text ends where
  // it should.
  double Width(std::string_view text) {
    double width = 0.0;
    for (const char c : text) width += fonts_.Find(static_cast<unsigned char>(c), false).advance * kLabelSize;
    return width;
  }
  // `text` (ASCII) with its baseline at y, its left, middle or right at x.
  void Draw(Canvas& canvas, double x, double y, std::string_view text, Align align, const uint8_t colour[3]) {
    double pen = x - (align == Align::Left ? 0.0 : align == Align::Centre ? Width(text) / 2 : Width(text));
    for (const char c : text) {
      const engine::GlyphInfo& glyph = fonts_.Find(static_cast<unsigned char>(c), false);
      const engine::BakedGlyph& baked = fonts_.Bake(glyph, kLabelSize);
      const engine::UiTexture& texture = atlas_.Texture();
      // Only the pixel position is rounded. The pen keeps its fraction, so rounding errors don't
      // add up along the text.
      const int left = static_cast<int>(std::lround(pen + baked.offsetX));
      const int top = static_cast<int>(std::lround(y + baked.offsetY));
      for (int row = 0; row < baked.region.height; ++row)
        for (int column = 0; column < baked.region.width; ++column) {
          const size_t texel = static_cast<size_t>(baked.region.y + row) * texture.width + baked.region.x + column;
          canvas.Blend(left + column, top + row, colour, texture.pixels[texel]);
        }
      pen += glyph.advance * kLabelSize;
    }
  }

 private:
  // Must stay declared before fonts_, which is constructed with a reference to it; members are
  // initialised in declaration order.
  engine::GlyphAtlas atlas_;
  engine::FontLibrary fonts_;
};

// 1, 10, 100, 1000, then 1e4 and on: short enough to stand left of the axis.
std::string PowerOfTen(int k) { return k <= 3 ? fmt::format("{}", static_cast<int>(std::pow(10.0, k))) : fmt::format("1e{}", k); }

}  // namespace

// For 45 minutes, steps 1 and 2 give 45 and 22.5 intervals, so 5 is chosen with 9.
double MinuteTickStep(double lastMinute) {
  // Round steps, the smallest that keeps the ticks at ten or fewer.
  for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0, 480.0, 960.0})
    if (lastMinute / step <= 10.0) return step;
  // Spans beyond 9600 minutes get a multiple of 960: 10000 minutes gives a step of 1920.
  return std::ceil(lastMinute / 10.0 / 960.0) * 960.0;
}

std::vector<uint8_t> BalancePlot(const LocationBalance& balance, int width, int height) {
  // Filling every byte with 255 makes the background opaque white.
  Canvas canvas{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255)};
  // Room for the labels: powers of ten at the left, progress at the right, minutes below,
  // the axes' titles and the legend above.
  const double left = 64, right = width - 52.0, top = 44, bottom = height - 48.0;
  // Both start at 1, so X and YLog never divide by zero, even with no samples or no income.
  double lastMinute = 1.0, maxLog = 1.0;
  for (const BalanceSample& s : balance.samples) {
    lastMinute = std::max(lastMinute, s.minute);
    if (s.coinsPerSecond > 0.0) maxLog = std::max(maxLog, std::log10(s.coinsPerSecond));
  }
  // Rounded up to a whole power so the axis ends on a label: a peak of 2500 has a logarithm of
  // about 3.4, and the axis reaches 1e4.
  maxLog = std::ceil(maxLog);
  const auto X = [&](double minute) { return left + (right - left) * minute / lastMinute; };
  // Incomes of 1 or less sit on the bottom line, as their logarithm would be negative or
  // undefined. At height 540 with maxLog 4, an income of 100 lands at 492 - 448 * 2 / 4 = 268.
  const auto YLog = [&](double income) {
    const double l = income > 1.0 ? std::log10(income) : 0.0;
    return bottom - (bottom - top) * l / maxLog;
  };
  const auto YProgress = [&](double progress) { return bottom - (bottom - top) * std::clamp(progress, 0.0, 1.0); };
  PlotText text;
  using Align = PlotText::Align;
  const double step = MinuteTickStep(lastMinute);
  // Grey grid: every power of ten of income, every minute tick; black axes.
  for (int k = 1; k < static_cast<int>(maxLog); ++k) canvas.Line(left, YLog(std::pow(10.0, k)), right, YLog(std::pow(10.0, k)), 225, 225, 225);
  // Stops short of lastMinute, where the right axis stands. Lines overwrite what is beneath them,
  // so the grid comes before the axes and the curves.
  for (double m = step; m < lastMinute; m += step) canvas.Line(X(m), top, X(m), bottom, 225, 225, 225);
  for (const double p : {0.3, 0.6}) canvas.Line(left, YProgress(p), right, YProgress(p), 250, 215, 170);
  canvas.Line(left, bottom, right, bottom, 0, 0, 0);
  canvas.Line(left, top, left, bottom, 0, 0, 0);
  canvas.Line(right, top, right, bottom, 0, 0, 0);

  // Minutes along the bottom, with ticks.
  for (double m = 0.0; m <= lastMinute + 1e-9; m += step) {
    canvas.Line(X(m), bottom, X(m), bottom + 5, 0, 0, 0);
    text.Draw(canvas, X(m), bottom + 22, fmt::format("{}", static_cast<int64_t>(m)), Align::Centre, kInk);
  }
  text.Draw(canvas, (left + right) / 2, height - 6.0, "minutes played in this location", Align::Centre, kInk);
  // Coins a second on the log scale at the left, progress at the right.
  for (int k = 0; k <= static_cast<int>(maxLog); ++k) {
    const double y = YLog(std::pow(10.0, k));
    canvas.Line(left - 5, y, left, y, 0, 0, 0);
    text.Draw(canvas, left - 8, y + 5, PowerOfTen(k), Align::Right, kIncome);
  }
  text.Draw(canvas, 8, top - 14, "coins per second (log)", Align::Left, kIncome);
  for (const double p : {0.0, 0.3, 0.6, 1.0}) {
    const double y = YProgress(p);
    canvas.Line(right, y, right + 5, y, 0, 0, 0);
    text.Draw(canvas, right + 8, y + 5, p == 0.0 ? "0" : p == 1.0 ? "1" : fmt::format("{:.1f}", p), Align::Left, kProgress);
  }
  text.Draw(canvas, width - 8.0, top - 14, "progress", Align::Right, kProgress);
  // The legend, top middle: a stroke of each colour and its name.
  const std::string incomeName = "coins per second", progressName = "progress";
  // Each entry is a 24 pixel stroke and a 6 pixel space before its name, with 24 pixels between
  // the entries; the pen steps below must match this sum to stay centred.
  const double legendWidth = 30 + text.Width(incomeName) + 24 + 30 + text.Width(progressName);
  double pen = (left + right - legendWidth) / 2;
  const double legendY = top - 24;
  canvas.Line(pen, legendY, pen + 24, legendY, kIncome);
  text.Draw(canvas, pen + 30, legendY + 5, incomeName, Align::Left, kInk);
  pen += 30 + text.Width(incomeName) + 24;
  canvas.Line(pen, legendY, pen + 24, legendY, kProgress);
  text.Draw(canvas, pen + 30, legendY + 5, progressName, Align::Left, kInk);

  // Each segment joins a sample to the one before it, so fewer than two samples draw no curve.
  for (size_t i = 1; i < balance.samples.size(); ++i) {
    const BalanceSample& a = balance.samples[i - 1];
    const BalanceSample& b = balance.samples[i];
    canvas.Line(X(a.minute), YLog(a.coinsPerSecond), X(b.minute), YLog(b.coinsPerSecond), kIncome);
    canvas.Line(X(a.minute), YProgress(a.progress), X(b.minute), YProgress(b.progress), kProgress);
  }
  return canvas.rgba;
}

std::string BalanceRecorder::Summary() const {
  std::string text;
  for (const LocationBalance& b : locations_) {
    double gapEnd = 0.0;
    const double gap = b.LongestGap(gapEnd);
    text += fmt::format("location {}: {:.1f} minutes played, {} purchases, longest gap between purchases {:.1f} "
                        "minutes (ending at minute {:.1f})\n",
                        b.location, b.minutes, b.purchases, gap, gapEnd);
    for (int m = 0; m < 3; ++m) {
      if (b.minutesTo[m] < 0.0) {
        text += fmt::format("  progress {:.1f}: not reached\n", LocationBalance::kMilestones[m]);
      } else {
        text += fmt::format("  progress {:.1f}: minute {:.1f}, {:.4g} coins a second\n", LocationBalance::kMilestones[m],
                            b.minutesTo[m], b.coinsPerSecondAt[m]);
      }
    }
  }
  return text;
}

// Stops at the first file that fails and leaves those already written in place; the summary comes
// last.
bool BalanceRecorder::Write(const std::filesystem::path& dir, std::string& error) const {
  std::error_code made;
  // The error_code overload reports failure without throwing. The code isn't examined, since a
  // missing directory shows when the first file can't be opened.
  std::filesystem::create_directories(dir, made);
  const auto writeText = [&](const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps line ends as a bare newline on every platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) error = "can't write " + path.string();
    return static_cast<bool>(out);
  };
  for (const LocationBalance& b : locations_) {
    const std::string name = fmt::format("location{}", b.location);
    if (!writeText(dir / (name + ".csv"), BalanceCsv(b))) return false;
    const std::vector<uint8_t> plot = BalancePlot(b, kPlotWidth, kPlotHeight);
    // The size passed here must be the one the plot was drawn with, as the pixel buffer carries no
    // dimensions.
    if (!engine::WritePng((dir / (name + ".png")).string(), kPlotWidth, kPlotHeight, plot.data(), false, error))
      return false;
  }
  return writeText(dir / "summary.txt", Summary());
}

}  // namespace sim

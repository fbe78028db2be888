// Random: range ends (integer upper bound never drawn, real bounds both reachable), the
// rejection that keeps integer ranges unbiased, Chance, and seeds that replay exactly.
//
// The range arithmetic is fed chosen raw values through a scripted generator, so the exact
// ends are checked directly instead of hoping a few million draws hit them.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "engine/random/random.h"

namespace engine {
namespace {

// Hands out the given raw values in order (and counts how many were taken).
struct ScriptedBits {
  std::vector<uint32_t> values;
  size_t taken = 0;
  uint32_t operator()() { return values.at(taken++); }
};

constexpr uint32_t kMaxBits = 0xFFFFFFFFu;

// ---- integer ranges --------------------------------------------------------------------------

struct IntCase {
  int a, b;
  std::vector<uint32_t> bits;
  int expected;
  size_t drawsTaken;
};

TEST(RandomIntRangeTest, MapsRawDrawsOntoAToBMinusOne) {
  // The draw 1 is the smallest one that is always kept (0 * span falls in the rejected tail
  // whenever 2^32 is not a multiple of the span).
  const IntCase cases[] = {
      {0, 10, {1}, 0, 1},
      {0, 10, {0, 1}, 0, 2},
      {0, 10, {kMaxBits}, 9, 1},              // the largest draw gives b - 1, never b
      {-5, 5, {kMaxBits}, 4, 1},
      {-5, 5, {1}, -5, 1},
      {3, 4, {kMaxBits}, 3, 1},               // a one-wide range has one answer
      {INT_MIN, INT_MAX, {kMaxBits}, INT_MAX - 1, 1},  // the widest range does not overflow
      {INT_MIN, INT_MAX, {1}, INT_MIN, 1},
      {0, 8, {0}, 0, 1},  // a power-of-two span rejects nothing
      // For a span of 3, the draw 0 lands in the over-represented tail (0 * 3 has low bits
      // 0 < 2^32 mod 3 = 1) and is thrown away; the next draw decides.
      {0, 3, {0, kMaxBits}, 2, 2},
  };
  for (const IntCase& c : cases) {
    ScriptedBits bits{c.bits};
    EXPECT_EQ(UniformInt(bits, c.a, c.b), c.expected) << c.a << ".." << c.b;
    EXPECT_EQ(bits.taken, c.drawsTaken) << c.a << ".." << c.b;
  }
}

TEST(RandomIntRangeTest, EmptyOrBackwardRangeGivesTheLowerArgumentWithoutDrawing) {
  for (const auto& [a, b] : {std::pair{4, 4}, std::pair{7, 2}, std::pair{0, INT_MIN}}) {
    ScriptedBits bits{{}};
    EXPECT_EQ(UniformInt(bits, a, b), a);
    EXPECT_EQ(bits.taken, 0u);
  }
  Random random(1);
  EXPECT_EQ(random.Range(9, 9), 9);
}

TEST(RandomIntRangeTest, ManyDrawsCoverEveryValueAndNeverTheUpperBound) {
  Random random(7);
  std::vector<int> counts(6, 0);
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) {
    const int value = random.Range(0, 6);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 6);
    ++counts[static_cast<size_t>(value)];
  }
  // Each face expects 10000; four standard deviations is about 365.
  for (int count : counts) EXPECT_NEAR(count, kDraws / 6, 400);
}

// ---- real ranges -----------------------------------------------------------------------------

TEST(RandomRealRangeTest, SmallestAndLargestDrawsGiveExactlyTheBounds) {
  const std::pair<float, float> floatRanges[] = {{0.1f, 0.7f}, {-3.0f, 2.5f}, {5.0f, -1.0f}, {1e-3f, 1e6f}};
  for (const auto& [a, b] : floatRanges) {
    ScriptedBits bits{{0, kMaxBits}};
    EXPECT_EQ(UniformReal<float>(bits, a, b), a);
    EXPECT_EQ(UniformReal<float>(bits, a, b), b);
  }
  const std::pair<double, double> doubleRanges[] = {{0.1, 0.7}, {-1e9, 3.3}, {2.0, -2.0}};
  for (const auto& [a, b] : doubleRanges) {
    ScriptedBits bits{{0, kMaxBits}};
    EXPECT_EQ(UniformReal<double>(bits, a, b), a);
    EXPECT_EQ(UniformReal<double>(bits, a, b), b);
  }
  ScriptedBits unit{{0, kMaxBits, 0x80000000u}};
  EXPECT_EQ(UniformUnit<float>(unit), 0.0f);
  EXPECT_EQ(UniformUnit<float>(unit), 1.0f);
  EXPECT_NEAR(UniformUnit<float>(unit), 0.5f, 1e-6f);
}

TEST(RandomRealRangeTest, DrawsStayInsideTheClosedRangeEitherWayRound) {
  Random random(99);
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 100000; ++i) {
    const float forward = random.Range(0.1f, 0.7f);
    const float backward = random.Range(0.7f, 0.1f);
    ASSERT_TRUE(forward >= 0.1f && forward <= 0.7f) << forward;
    ASSERT_TRUE(backward >= 0.1f && backward <= 0.7f) << backward;
    const double wide = random.Range(-1e300, 1e300);
    ASSERT_TRUE(std::isfinite(wide));
    const float unit = random.Value01();
    ASSERT_TRUE(unit >= 0.0f && unit <= 1.0f) << unit;
    low = std::min(low, unit);
    high = std::max(high, unit);
  }
  EXPECT_LT(low, 0.001f);
  EXPECT_GT(high, 0.999f);
}

// ---- Chance ----------------------------------------------------------------------------------

TEST(RandomChanceTest, EdgeProbabilitiesAreCertainAndOthersHitTheirShare) {
  Random random(3);
  int hits = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    ASSERT_FALSE(random.Chance(0.0));
    ASSERT_FALSE(random.Chance(-1.0));
    ASSERT_FALSE(random.Chance(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(random.Chance(1.0));
    ASSERT_TRUE(random.Chance(2.0));
    if (random.Chance(0.25)) ++hits;
  }
  EXPECT_NEAR(hits, kDraws / 4, 600);  // about four standard deviations
}

// ---- seeds -----------------------------------------------------------------------------------

std::vector<uint32_t> FirstDraws(Random& random, int count) {
  std::vector<uint32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(random());
  return draws;
}

TEST(RandomSeedTest, SameSeedReplaysAndOtherSeedsDiffer) {
  Random a(12345), b(12345), c(12346);
  const auto drawsA = FirstDraws(a, 64);
  EXPECT_EQ(drawsA, FirstDraws(b, 64));
  EXPECT_NE(drawsA, FirstDraws(c, 64));

  // Reseeding restarts the sequence, mixed calls included.
  a.Seed(12345);
  EXPECT_EQ(a.CurrentSeed(), 12345u);
  EXPECT_EQ(FirstDraws(a, 64), drawsA);

  Random::Default().Seed(777);
  Random fresh(777);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Random::Default().Range(0, 1000), fresh.Range(0, 1000));
    EXPECT_EQ(Random::Default().Range(-2.0f, 2.0f), fresh.Range(-2.0f, 2.0f));
  }
}

TEST(RandomSeedTest, TheSequenceForASeedNeverChanges) {
  // Replays and bug reports name a seed; a change of generator or seeding would quietly make
  // them play differently. These are the first draws for seed 42.
  Random random(42);
  EXPECT_EQ(FirstDraws(random, 4), (std::vector<uint32_t>{0x713066eau, 0x3c7a0d56u, 0xf424216au, 0x25c89145u}));
}

}  // namespace
}  // namespace engine

// random.h - seedable random numbers that come out the same on every platform.
//
//   engine::Random random(42);          // an instance of its own (tests, one-off rolls)
//   int lane = random.Range(0, 3);      // 0, 1 or 2: the upper bound is never drawn
//   float x = random.Range(-1.0f, 1.0f);  // -1 .. 1, both ends included
//   if (random.Chance(0.25)) ...        // true a quarter of the time
//   engine::Random::Default()           // the process-wide instance; the app seeds it at start
//
// The generator is PCG32 (64-bit state, 32-bit output) and the ranges are our own arithmetic
// rather than the standard library's distributions: those differ between standard libraries,
// and the desktop and web builds must roll the same numbers from the same seed.
//
// Ranges:
//   Range(int a, int b)        a .. b-1, uniform and unbiased; a when b <= a
//   Range(float a, float b)    a .. b with both ends reachable; a and b may come in either order
//   Range(double a, double b)  the same in double precision
//   Value01()                  0 .. 1, both ends reachable
//   Chance(p)                  true with probability p; never for p <= 0, always for p >= 1
//
// The range arithmetic is also offered as free templates (UniformInt, UniformUnit, ...) over
// any generator with a 32-bit operator(), so tests can feed it chosen raw values and see the
// exact ends. Random itself meets the standard's uniform random bit generator rules, so
// std::shuffle(begin, end, random) works too.
//
// Not thread-safe: Default() belongs to the main thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// ---- range arithmetic over any 32-bit generator -------------------------------------------

// A uniform value in [0, span) for span >= 1, without modulo bias (multiply-and-reject: the
// low 32 bits of next * span tell whether the draw fell in the short, over-represented tail).
template <class Generator>
uint32_t UniformBelow(Generator& next, uint32_t span) {
  uint64_t product = uint64_t{static_cast<uint32_t>(next())} * span;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      product = uint64_t{static_cast<uint32_t>(next())} * span;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 32);
}

// a .. b-1; a when b <= a. Spans up to the whole int range work (no overflow).
template <class Generator>
int UniformInt(Generator& next, int a, int b) {
  if (b <= a) return a;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
  return static_cast<int>(static_cast<int64_t>(a) + UniformBelow(next, span));
}

// 0 .. 1 with both ends reachable: one 32-bit draw divided by its largest value. In float the
// draw is cut to 24 bits first, so every result is exact and 1 is as likely as any other step.
template <class Real, class Generator>
Real UniformUnit(Generator& next) {
  const uint32_t bits = static_cast<uint32_t>(next());
  if constexpr (std::numeric_limits<Real>::digits < 32) {
    return static_cast<Real>(bits >> 8) / static_cast<Real>(0xFFFFFFu);
  } else {
    return static_cast<Real>(bits) / static_cast<Real>(0xFFFFFFFFu);
  }
}

// a .. b with both ends reachable. std::lerp is exact at both ends and monotonic, so the
// result never leaves the closed range, whichever way round a and b are.
template <class Real, class Generator>
Real UniformReal(Generator& next, Real a, Real b) {
  return std::lerp(a, b, UniformUnit<Real>(next));
}

// ---- the generator -------------------------------------------------------------------------

class Random {
 public:
  using result_type = uint32_t;
  static constexpr uint64_t kDefaultSeed = 0x5EED1515u;

  explicit Random(uint64_t seed = kDefaultSeed) { Seed(seed); }

  // Restarts the sequence: the same seed always gives the same numbers afterwards.
  void Seed(uint64_t seed);
  uint64_t CurrentSeed() const { return seed_; }

  // The process-wide instance. It starts from kDefaultSeed; the app reseeds it from --seed,
  // or from FreshSeed() when none is given.
  static Random& Default();
  // A seed that differs from run to run (random device mixed with the system clock).
  static uint64_t FreshSeed();

  int Range(int a, int b) { return UniformInt(*this, a, b); }
  float Range(float a, float b) { return UniformReal<float>(*this, a, b); }
  double Range(double a, double b) { return UniformReal<double>(*this, a, b); }
  float Value01() { return UniformUnit<float>(*this); }
  bool Chance(double probability);

  // The raw 32-bit output (uniform over the whole range).
  uint32_t operator()();
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<uint32_t>::max(); }

 private:
  uint64_t state_ = 0;
  uint64_t increment_ = 0;  // PCG stream selector; always odd
  uint64_t seed_ = 0;       // what Seed() was last given, for logs and replays
};

}  // namespace engine

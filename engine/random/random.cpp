#include "engine/random/random.h"

#include <chrono>
#include <exception>
#include <random>

namespace engine {
namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
// Every seed uses the same stream; the seed only picks the starting point.
constexpr uint64_t kStream = 0xDA3E39CB94B95BDBull;
}  // namespace

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  // The reference PCG seeding: state 0, one step, add the seed, one more step.
  state_ = 0;
  increment_ = (kStream << 1u) | 1u;
  (void)(*this)();
  state_ += seed;
  (void)(*this)();
}

uint32_t Random::operator()() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

bool Random::Chance(double probability) {
  if (!(probability > 0.0)) return false;  // also NaN
  if (probability >= 1.0) return true;
  // A draw in [0, 1) (never 1), so Chance(p) is true for exactly a p share of the draws.
  return static_cast<double>((*this)()) / 4294967296.0 < probability;
}

Random& Random::Default() {
  static Random instance;
  return instance;
}

uint64_t Random::FreshSeed() {
  uint64_t fromDevice = 0;
  try {
    std::random_device device;
    fromDevice = (uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    // No entropy source here: the clock alone still differs from run to run.
  }
  const uint64_t fromClock =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  return fromDevice ^ (fromClock * kMultiplier);
}

}  // namespace engine

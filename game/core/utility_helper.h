// utility_helper.h - how values are kept in the preference store, and small shared helpers.
//
//   UtilityHelper::SetDouble(store, "player_coins2", 1e300);   // stored as the text "1e+300"
//   double coins = UtilityHelper::GetDouble(store, "player_coins2");
//   UtilityHelper::SetBool(store, "useSimpleAd", false);       // stored as the integer 0
//
// Encodings (they are the save format):
// - A double is a string: the shortest decimal text that reads back to exactly the same
//   double, always with a point for decimals whatever the device's number format. An empty
//   text reads as 0. A stored text that is not a number reads as the caller's default and
//   says so in the log (a damaged value must not turn into a fortune or a crash).
// - A boolean is the integer 1 (true) or 0 (false); reading is true only for a stored 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class PreferenceStore;
class SceneObject;
class World;
}  // namespace engine

namespace game {

class UtilityHelper {
 public:
  // The game is laid out for a phone everywhere (touch controls, portrait canvas).
  static constexpr bool isMobile = true;

  // ---- what a run reached ----
  // Every level part's and line's key prefix with its level, for reports and tests.
  static std::vector<std::pair<std::string, int32_t>> LevelsByKey(engine::World& world);

  // ---- the save store ----
  // The one road from game code to the save: the world's PreferenceStore service. A world
  // without one (a tool, a test that gave none) gets a store in memory as its service, said
  // once in the log, so play goes on unsaved instead of failing.
  static engine::PreferenceStore& SaveStore(engine::World& world);

  // ---- doubles and booleans in the store ----
  static void SetDouble(engine::PreferenceStore& store, std::string_view key, double value);
  static double GetDouble(const engine::PreferenceStore& store, std::string_view key, double defaultValue = 0.0);
  static void SetBool(engine::PreferenceStore& store, std::string_view key, bool value);
  static bool GetBool(const engine::PreferenceStore& store, std::string_view key, bool defaultValue);

  // The round-trip text of a double ("0.1", "1e+300", "inf", "nan").
  static std::string DoubleToString(double value);
  // The double a round-trip text stands for; empty text is 0. Text that is not a number
  // (trailing characters included) is 0 too: use TryStringToDouble to tell the two apart.
  static double StringToDouble(std::string_view text);
  // True (and `out` set) when the whole text is a number, or empty (0). Accepts what
  // DoubleToString writes, also "inf" and "nan"; callers that keep amounts test for those.
  static bool TryStringToDouble(std::string_view text, double& out);

  // With a = (n / divider) * divider (integer division, toward zero) and b = a + divider:
  // a when precise and n - a <= b - n, otherwise b. So precise rounds to the nearer multiple
  // (ties down) and not precise always gives the next multiple above a, even when n already
  // is one. A divider of 0 returns n (logged). Results past the 32-bit range are clamped.
  static int32_t RoundNumber(int32_t n, int32_t divider, bool precise);
  // Adds 360 once below -360, subtracts 360 once above 360, then clamps to [min, max].
  static float ClampAngle(float angle, float min, float max);

  // The screen size in pixels, read from the device on the first call that finds the cached
  // value 0 (no device yet: 0, and the next call asks again).
  static int GetScreenWidth();
  static int GetScreenHeight();

  // The first object in the hierarchy under `object` (itself included, depth first) whose
  // name equals `name`; inactive objects and their children are passed over unless
  // includeInactive. Null when none (or when `object` is null).
  static engine::SceneObject* FindInChildren(engine::SceneObject* object, std::string_view name,
                                             bool includeInactive);
};

}  // namespace game

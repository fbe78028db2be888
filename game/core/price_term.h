// price_term.h - what level parts and lines share: the additive price term with its saved,
// versioned value, the lock watch that gives a newly opened upgrade its term, and the state
// code of the upgrade rows.
//
// The additive term ("priceMultilipe") is a number of seconds of the best income rate, added
// to an upgrade's price and taken again at every level-up, so prices keep pace with income.
// It is saved under the owner's prefix + "priceMultilipe" (a double as round-trip text) each
// time it is taken. At load a saved term counts only when it is finite, above 0 and was saved
// by this version of the game ("uq.game.versionid"); otherwise the owner's start term is
// used, unsaved, until the next level-up takes one.
//
//   PriceTerm term;                                    // one per level part or line
//   term.Load(store, prefsKey + "priceMultilipe", 3.0 * best);
//   term.Take(store, key, 240.0 * best);               // after a level-up
//   if (term.OpenedWithoutTerm(locked)) term.Take(...); // whenever levels have changed
//   const int32_t state = UpgradeState(locked, level, maxLevel, endless);
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace game {

// The state code of an upgrade row: 0 locked and never bought, 1 open, 2 can level, 3
// finished, 4 bought but locked. Endless upgrades never finish.
int32_t UpgradeState(bool locked, int32_t level, int32_t maxLevel, bool endless);

class PriceTerm {
 public:
  double Value() const { return value_; }

  // Reads the saved term (see the top of this file); `startTerm` otherwise. A saved value
  // that is not a usable amount is named in the log.
  void Load(const engine::PreferenceStore& store, std::string_view key, double startTerm);
  // Sets the term and saves it. A value that is not finite or below 0 is refused with an
  // error line naming the key, and the term stays as it was: an "inf" term would price the
  // upgrade out of reach for good.
  void Take(engine::PreferenceStore& store, std::string_view key, double value);
  // A term above `ceiling` (only a damaged save holds one) is taken again as `value`, with a
  // log line naming the key. True when it was.
  bool Bound(engine::PreferenceStore& store, std::string_view key, double ceiling, double value);

  // The lock watch, called whenever levels may have changed: true when the upgrade was seen
  // locked before, is open now and has no term yet, so the owner takes its term.
  bool OpenedWithoutTerm(bool locked);

 private:
  double value_ = 0.0;
  bool seenLocked_ = false;  // once seen locked, the first open state gives the term
};

}  // namespace game

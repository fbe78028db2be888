// year_text.h - the location's progress told as a historical year.
//
//   AgeTexts ages = AgeTexts::Localized(texts);
//   std::string year;
//   label->SetText(YearText(year, value, maxValue, locationIndex, ages));   // "312 BC, Stone Age"
//
// Progress runs over 1229 years: a = value / maxValue * 1229 (0 when the maximum is 0 or the
// numbers are not finite). In the Roman age the year counts down from 476 "BC" before the turn
// (a < 476) and up from 0 "AD" from it. Each other age keeps to its own years: the stone age
// counts down from 10000 BC to 3000 BC, the future counts up from 2100 AD to 3329 AD. An
// unknown location shows the Roman count's number alone. The text is written into the
// caller's string (no allocation once it has room).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class LocalizationManager;

struct AgeTexts {
  std::string bc, ad;               // "BC", "AD"
  std::string stone, rome, future;  // the three ages

  static AgeTexts Localized(const LocalizationManager& texts);
};

inline constexpr int32_t kYearSpan = 1229;   // years the progress covers
inline constexpr int32_t kYearTurn = 476;    // the year count turns from BC to AD here
inline constexpr int32_t kStoneAgeFrom = 10000;  // BC, at a stone-age location's start
inline constexpr int32_t kStoneAgeTo = 3000;     // BC, when it is complete
inline constexpr int32_t kFutureFrom = 2100;     // AD, at the future location's start

// The year number shown for the progress (476..1 before the turn, 0..753 after it), and
// whether it is past the turn.
int32_t YearNumber(float value, float maxValue, bool& afterTurn);
std::string_view YearText(std::string& out, float value, float maxValue, int32_t locationIndex, const AgeTexts& ages);

}  // namespace game

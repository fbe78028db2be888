// year_text.cpp - the location's progress as a year.
#include "game/ui/hud/year_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/core/game_texts.h"
#include "game/services/localization/localization_manager.h"

namespace game {

AgeTexts AgeTexts::Localized(const LocalizationManager& texts) {
  return {texts.Localize(GameTexts::MainBC), texts.Localize(GameTexts::MainAD),
          texts.Localize(GameTexts::HistoricalPeriodStoneAge), texts.Localize(GameTexts::HistoricalPeriodRomeAge),
          texts.Localize(GameTexts::HistoricalPeriodFutureAge)};
}

int32_t YearNumber(float value, float maxValue, bool& afterTurn) {
  // A location without levels (maximum 0) stands at the start instead of dividing by zero.
  const float share = maxValue > 0.0f && std::isfinite(value) && std::isfinite(maxValue) ? value / maxValue : 0.0f;
  int32_t a = static_cast<int32_t>(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(kYearSpan));
  afterTurn = a >= kYearTurn;
  return afterTurn ? a - kYearTurn : kYearTurn - a;
}

std::string_view YearText(std::string& out, float value, float maxValue, int32_t locationIndex, const AgeTexts& ages) {
  bool afterTurn = false;
  int32_t year = YearNumber(value, maxValue, afterTurn);
  const float share = maxValue > 0.0f && std::isfinite(value) && std::isfinite(maxValue)
                          ? std::clamp(value / maxValue, 0.0f, 1.0f)
                          : 0.0f;
  const std::string* age = nullptr;
  switch (locationIndex) {
    case 1:  // the stone age ends where the first cities begin: BC all the way
      age = &ages.stone;
      year = kStoneAgeFrom - static_cast<int32_t>(share * static_cast<float>(kStoneAgeFrom - kStoneAgeTo));
      afterTurn = false;
      break;
    case 2: age = &ages.rome; break;  // the Roman years turn from BC to AD on the way
    case 3:  // the future counts on from our own century
      age = &ages.future;
      year = kFutureFrom + static_cast<int32_t>(share * static_cast<float>(kYearSpan));
      afterTurn = true;
      break;
    default: break;
  }
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, year).ptr;
  out.assign(digits, end);
  if (!age) return out;
  out += ' ';
  out += afterTurn ? ages.ad : ages.bc;
  out += ", ";
  out += *age;
  return out;
}

}  // namespace game

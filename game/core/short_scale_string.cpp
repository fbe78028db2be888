// short_scale_string.cpp - the short-scale amount formatter.
#include "game/core/short_scale_string.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "game/core/number_format.h"

namespace game {

// ---- tables ------------------------------------------------------------------------------
// The spellings are the game's own (quinvigitillion, septenvigitillion, novemvigitillion).

const std::array<std::string_view, 101> ShortScaleString::ShortScaleReference = {
    "thousand", "million", "billion", "trillion", "quadrillion", "quintillion", "sextillion",
    "septillion", "octillion", "nonillion", "decillion", "undecillion", "duodecillion",
    "tredecillion", "quattuordecillion", "quindecillion", "sexdecillion", "septendecillion",
    "octodecillion", "novemdecillion", "vigintillion", "unvigintillion", "duovigintillion",
    "trevigintillion", "quattuorvigintillion", "quinvigitillion", "sexvigintillion",
    "septenvigitillion", "octovigintillion", "novemvigitillion", "trigintillion",
    "untrigintillion", "duotrigintillion", "tretrigintillion", "quattuortrigintillion",
    "quintrigintillion", "sextrigintillion", "septentrigintillion", "octotrigintillion",
    "novemtrigintillion", "quadragintillion", "unquadragintillion", "duoquadragintillion",
    "trequadragintillion", "quattuorquadragintillion", "quinquadragintillion",
    "sexquadragintillion", "septenquadragintillion", "octoquadragintillion",
    "novemquadragintillion", "quinquagintillion", "unquinquagintillion", "duoquinquagintillion",
    "trequinquagintillion", "quattuorquinquagintillion", "quinquinquagintillion",
    "sexquinquagintillion", "septenquinquagintillion", "octoquinquagintillion",
    "novemquinquagintillion", "sexagintillion", "unsexagintillion", "duosexagintillion",
    "tresexagintillion", "quattuorsexagintillion", "quinsexagintillion", "sexsexagintillion",
    "septensexagintillion", "octosexagintillion", "novemsexagintillion", "septuagintillion",
    "unseptuagintillion", "duoseptuagintillion", "treseptuagintillion",
    "quattuorseptuagintillion", "quinseptuagintillion", "sexseptuagintillion",
    "septenseptuagintillion", "octoseptuagintillion", "novemseptuagintillion", "octogintillion",
    "unoctogintillion", "duooctogintillion", "treoctogintillion", "quattuoroctogintillion",
    "quinoctogintillion", "sexoctogintillion", "septenoctogintillion", "octooctogintillion",
    "novemoctogintillion", "nonagintillion", "unnonagintillion", "duononagintillion",
    "trenonagintillion", "quattuornonagintillion", "quinnonagintillion", "sexnonagintillion",
    "septennonagintillion", "octononagintillion", "novemnonagintillion", "centillion",
};

// Lower-case q and s are 10^15 and 10^21, upper-case Q and S are 10^18 and 10^24.
const std::array<std::string_view, 11> ShortScaleString::ShortScaleSymbolReference = {
    "K", "M", "B", "T", "q", "Q", "s", "S", "O", "N", "D",
};

namespace {

// "#,#." followed by `precision` '#': grouped integer part, no forced digits, and the digits
// past `precision` cut toward minus infinity.
DecimalPattern AmountPattern(int precision) {
  DecimalPattern pattern;
  pattern.maxFractionDigits = precision;
  pattern.grouping = true;
  pattern.floorToFraction = true;
  return pattern;
}

int ClampPrecision(int precision) { return std::clamp(precision, 0, ShortScaleString::kMaxPrecision); }

const std::string_view* SuffixTable(bool useSymbol, int& length) {
  if (useSymbol) {
    length = static_cast<int>(ShortScaleString::ShortScaleSymbolReference.size());
    return ShortScaleString::ShortScaleSymbolReference.data();
  }
  length = static_cast<int>(ShortScaleString::ShortScaleReference.size());
  return ShortScaleString::ShortScaleReference.data();
}

std::string_view Finish(std::string& out, const TextSink& sink) {
  out.assign(sink.data, sink.size);
  return out;
}

// Significant digits an amount shows at most (a double holds no more reliably); further
// digits are cut to zeros.
constexpr int kShownDigits = 15;

// The amount cut to `precision` places (and to kShownDigits) after taking off `steps` powers
// of 1000, as exact decimal digits, without generating the shortest digits first. With the
// unit u = 10^k of the last digit shown, it finds the integer n (at most 15 digits) whose
// n * u is the cut of the amount's shortest decimal S:
//   - The binary quotient q = amount / u is within q * 2^-51 of S / u (one rounding each of
//     the amount, the power and the division). When q is farther than that from an integer,
//     floor(q) (ceil for a negative amount) is the answer.
//   - Near an integer (round amounts: 1150, 10^33), and with u an exact power (10^22 at most),
//     the neighbours are settled by comparing n * u, rounded once to a double, with the amount:
//     two decimals of at most 15 digits never share a double, so the one that reads back as
//     the amount is S itself.
// False otherwise (rare: a round amount past 10^36): the caller then takes the shortest
// digits.
bool CutDigitsFast(double magnitude, bool negative, int steps, int precision, int exponent, DecimalDigits& out) {
  const int unitExponent = std::max(3 * steps - precision, exponent - (kShownDigits - 1));
  const double unit = PowerOfTen(unitExponent < 0 ? -unitExponent : unitExponent);
  const double quotient = unitExponent >= 0 ? magnitude / unit : magnitude * unit;
  const double below = std::floor(quotient);
  const double fraction = quotient - below;
  const double margin = quotient * 0x1p-50;
  int64_t n;
  if (fraction > margin && 1.0 - fraction > margin) {
    n = static_cast<int64_t>(negative ? below + 1.0 : below);
  } else {
    if (unitExponent < -22 || unitExponent > 22) return false;
    const auto scaled = [&](int64_t candidate) {
      const double value = static_cast<double>(candidate);
      return unitExponent >= 0 ? value * unit : value / unit;
    };
    if (!negative) {
      // The largest n with n * u <= the amount.
      n = static_cast<int64_t>(below);
      while (scaled(n + 1) <= magnitude) ++n;
      while (n > 0 && scaled(n) > magnitude) --n;
    } else {
      // Toward minus infinity: the smallest n with n * u >= the magnitude.
      n = static_cast<int64_t>(std::ceil(quotient));
      while (n > 0 && scaled(n - 1) >= magnitude) --n;
      while (scaled(n) < magnitude) ++n;
    }
  }
  IntegerDigits(static_cast<uint64_t>(n), 3 * steps - unitExponent, negative, out);
  return true;
}

// The shared procedure of parseDouble and parseFloat, in the precision of T. The powers of
// 1000 are taken off the value's decimal digits, not divided out in binary: repeated division
// drifts just below exact powers (10^33 would read 999.99N) and the cut would make that drift
// visible.
template <class T>
std::string_view ParseReal(std::string& out, T value, int precision, T startShortScale, bool useSymbol,
                           std::string_view suffixSeparator) {
  char buffer[ShortScaleString::kMaxTextBytes];
  TextSink sink{buffer, sizeof(buffer)};
  const NumberFormat& format = CurrentNumberFormat();
  if (!(value < T(0)) && !(value > T(0))) {
    sink.Append('0');  // zero, and not-a-number
    return Finish(out, sink);
  }
  if (std::isinf(value)) {
    sink.Append(value < T(0) ? "-\u221E" : "\u221E");
    return Finish(out, sink);
  }

  precision = ClampPrecision(precision);
  const DecimalPattern pattern = AmountPattern(precision);
  const T magnitude = std::fabs(value);
  const bool negative = value < T(0);
  const int exponent = DecimalExponent(static_cast<double>(magnitude));

  // Below the start no suffix; above it, each step of 1000 leaves three integer digits
  // fewer, down to at most three or until the suffixes run out (then the leading number
  // keeps growing).
  int tableLength = 0;
  const std::string_view* table = SuffixTable(useSymbol, tableLength);
  const bool suffixed = !(magnitude < T(1000) || magnitude < startShortScale);
  int steps = suffixed ? std::min(exponent / 3, tableLength) : 0;

  DecimalDigits digits;
  if (!std::is_same_v<T, double> ||
      !CutDigitsFast(static_cast<double>(magnitude), negative, steps, precision, exponent, digits)) {
    ShortestDigits(value, digits);
    // From the shortest digits, as the fast path has it: a float just below a power of ten
    // (1e12f is 999999995904) reads as that power, so it takes that power's suffix. Chosen
    // before the cut: a negative amount cut toward minus infinity may carry into a new power
    // (-999.99...O becomes -1,000O), and that must not pick another suffix.
    if (suffixed) steps = std::min((digits.pointPosition - 1) / 3, tableLength);
    CutSignificant(digits, kShownDigits);
    digits.pointPosition -= 3 * steps;
  }
  WriteDigits(sink, digits, pattern, format);
  if (steps > 0) {
    sink.Append(suffixSeparator);
    sink.Append(table[steps - 1]);
  }
  return Finish(out, sink);
}

}  // namespace

std::string_view ShortScaleString::parseDouble(std::string& out, double value, int precision,
                                               double startShortScale, bool useSymbol) {
  return ParseReal<double>(out, value, precision, startShortScale, useSymbol, "");
}

std::string_view ShortScaleString::parseFloat(std::string& out, float value, int precision, float startShortScale,
                                              bool useSymbol) {
  return ParseReal<float>(out, value, precision, startShortScale, useSymbol, " ");
}

std::string_view ShortScaleString::parseInt(std::string& out, int32_t value, int precision, int32_t startShortScale,
                                            bool useSymbol) {
  char buffer[kMaxTextBytes];
  TextSink sink{buffer, sizeof(buffer)};
  const NumberFormat& format = CurrentNumberFormat();
  // An integer has no fraction: "#,#" below the start, and the amount pattern (whose
  // fraction places stay empty) above it.
  const DecimalPattern pattern = AmountPattern(ClampPrecision(precision));

  if (value == 0) {
    sink.Append('0');
    return Finish(out, sink);
  }
  // 64 bits so that the magnitude of the smallest 32-bit integer fits.
  const int64_t sign = value < 0 ? -1 : 1;
  int64_t magnitude = sign * static_cast<int64_t>(value);
  if (magnitude < 1000 || magnitude < startShortScale) {
    WriteDecimal(sink, static_cast<double>(sign * magnitude), pattern, format);
    return Finish(out, sink);
  }
  int tableLength = 0;
  const std::string_view* table = SuffixTable(useSymbol, tableLength);
  int k = -1;
  while (magnitude >= 1000) {
    if (k >= tableLength - 1) break;
    magnitude /= 1000;
    ++k;
  }
  WriteDecimal(sink, static_cast<double>(sign * magnitude), pattern, format);
  sink.Append(' ');
  sink.Append(table[k]);
  return Finish(out, sink);
}

}  // namespace game

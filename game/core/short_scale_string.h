// short_scale_string.h - amounts as short text: 1234.5 -> "1.23K", 27030000 -> "27.03M".
//
//   std::string priceText;                                  // keep it: it is reused
//   label.SetText(ShortScaleString::parseDouble(priceText, price, 2, 1000, true));
//
// Every coin amount, price and income rate on screen goes through parseDouble with precision 2,
// startShortScale 1000 and symbols. The number is cut to at most three integer digits by powers
// of 1000 and the suffix appended: a symbol (K, M, B, T, q, Q, s, S, O, N, D) or a word
// ("thousand" ... "centillion").
//
// What the players see, and what must keep holding:
//   - digits are cut, never rounded up: 1999.999 prints 1.99K;
//   - a negative amount is floored toward minus infinity: -1.991 prints -2;
//   - the suffix is the amount's, even when the floor carries into the next power of a
//     thousand: -999,999.999 prints -1,000K, not -1M;
//   - amounts below startShortScale print in full with group separators; above it the suffix
//     is still chosen by powers of 1000 (2,500,000 with startShortScale 1,000,000 is 2.5M);
//   - past the last suffix the leading number keeps growing (10^40 is 10,000,000D);
//   - no forced digits: 0.5 prints ".5", 0.001 prints an empty text, 0 and NaN print "0".
// The cut works on the amount's decimal digits (the shortest that read back to it), so 1150
// is 1.15K and 10^33 is 1D; binary arithmetic would show 1.14K and 999.99N. At most 15
// significant digits are shown; the rest of a huge amount is cut to zeros.
// Separators come from CurrentNumberFormat() (comma and point unless the device says else).
// Infinite amounts print as "∞" (or "-∞") with no suffix.
//
// The parse* calls write into the caller's string and return a view of it. They never
// allocate once that string has room for the text (short results fit a fresh std::string;
// the longest possible text is kMaxTextBytes). The view is valid until the string changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class ShortScaleString {
 public:
  // Fraction digits beyond this are cut to it: a double has no more to show.
  static constexpr int kMaxPrecision = 15;
  // The longest text any call can produce (a 309-digit number with separators and a suffix).
  static constexpr size_t kMaxTextBytes = 1024;

  // How amounts from startShortScale up are written: the short scale ("1.25T") or, by the
  // player's choice ("uq.settings.numbers" 1), scientific notation ("1.25e12": one integer
  // digit, the fraction cut to `precision` places as the short scale cuts it, "e" and the
  // decimal exponent; no group separators). Amounts below startShortScale print alike in
  // both. The game sets it once a frame from the store (GameApp); a call never reads the store.
  enum class Notation { ShortScale, Scientific };
  static void SetNotation(Notation notation);
  static Notation CurrentNotation();

  // Entry k stands for 10^(3(k+1)).
  static const std::array<std::string_view, 101> ShortScaleReference;
  static const std::array<std::string_view, 11> ShortScaleSymbolReference;

  // Number and suffix joined with no space. Negative precision counts as 0.
  static std::string_view parseDouble(std::string& out, double value, int precision, double startShortScale,
                                      bool useSymbol);
  // The same in single precision, with one space before the suffix.
  static std::string_view parseFloat(std::string& out, float value, int precision, float startShortScale,
                                     bool useSymbol);
  // Integer steps of 1000 (cut, not rounded), one space before the suffix; below 1000 or
  // below startShortScale the integer prints in full with group separators.
  static std::string_view parseInt(std::string& out, int32_t value, int precision, int32_t startShortScale,
                                   bool useSymbol);
};

}  // namespace game

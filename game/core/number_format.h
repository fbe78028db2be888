// number_format.h - the device's number separators and the decimal pattern writer that both
// amount formatters (ShortScaleString, ConvertBigNumberToString) share.
//
//   SetNumberFormat({".", ","});            // e.g. a German device: 1.234,5
//   const NumberFormat& f = CurrentNumberFormat();
//
// DecimalPattern describes the small set of display patterns the game uses, in the usual
// picture language: "#,#.##" is {grouping, up to 2 fraction digits}, "0.00" is {a forced
// integer digit, exactly 2 fraction digits}, "#,.##" is {divide by 1000, up to 2 fraction
// digits}. '#' places print nothing when they would print a leading or trailing zero, so 0.5
// with "#,#.##" prints ".5" and 0 prints an empty text.
//
// The writer works on the value's decimal digits (the shortest ones that read back to the
// same double or float), never on binary products: 1150 / 1000 cut to two places is 1.15, not
// the 1.14 that floor(1.15 * 100) / 100 gives in binary, and 10^33 is exactly one thousand
// 10^30. Dropped fraction digits are rounded half away from zero, or, for the amount
// formatter, cut toward minus infinity.
//
// Nothing here allocates: the writer fills a caller's fixed character buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// The separators of the device's number format. Both are short UTF-8 texts (a French device
// groups with a narrow no-break space, three bytes).
struct NumberFormat {
  std::string groupSeparator = ",";
  std::string decimalSeparator = ".";
};

// Longest separator SetNumberFormat accepts, in bytes; it bounds the length of any amount text.
inline constexpr size_t kMaxSeparatorBytes = 4;

// The separators every amount is printed with. Comma and point until the platform says else.
const NumberFormat& CurrentNumberFormat();
// Replaces the separators. A separator that is empty (decimal only) or longer than
// kMaxSeparatorBytes is refused with an error line and the current format stays.
bool SetNumberFormat(NumberFormat format);

struct DecimalPattern {
  int maxFractionDigits = 0;       // fraction places ('#' or '0')
  int minFractionDigits = 0;       // of those, the ones that always print ('0')
  bool forceIntegerDigit = false;  // "0." instead of "#.": zero prints as "0", not nothing
  bool grouping = false;           // group separators every three integer digits
  int thousandsScaling = 0;        // commas right before the point: each divides by 1000
  // Digits past maxFractionDigits are cut toward minus infinity (-1.991 -> -2 with two
  // places) instead of rounded half away from zero.
  bool floorToFraction = false;
};

// The significant decimal digits of a finite value: digits[0..count) with the decimal point
// after `pointPosition` digits (0 is "0.d...", -1 is "0.0d...", count + 2 is "d...00").
struct DecimalDigits {
  char digits[32];
  int count = 0;
  int pointPosition = 0;
  bool negative = false;
};
// The shortest digits that read back to exactly `value`. Zero has no digits.
void ShortestDigits(double value, DecimalDigits& out);
void ShortestDigits(float value, DecimalDigits& out);

// 10^e as the nearest double, for 0 <= e <= 308 (the table is built once, before first use).
double PowerOfTen(int e);
// The decimal exponent of a positive finite value as its shortest digits have it: the d with
// 10^d <= value < 10^(d+1), comparing with PowerOfTen (so 1e33 is exactly 33).
int DecimalExponent(double value);
// Digits of a non-negative integer below 10^17 with `fractionDigits` of them after the point.
void IntegerDigits(uint64_t value, int fractionDigits, bool negative, DecimalDigits& out);

// Keeps at most `significantDigits` digits, cutting toward minus infinity (a negative value
// grows by one unit in the last kept place when anything was dropped).
void CutSignificant(DecimalDigits& digits, int significantDigits);

// A bounded character buffer on the caller's side. Writes past the end are dropped (and
// `overflowed` set) instead of running off the buffer; the sizes used by the formatters are
// chosen so that this never happens for any double.
struct TextSink {
  char* data;
  size_t capacity;
  size_t size = 0;
  bool overflowed = false;

  void Append(std::string_view text) {
    if (size + text.size() > capacity) {
      overflowed = true;
      return;
    }
    char* p = data + size;
    for (const char c : text) *p++ = c;
    size += text.size();
  }
  void Append(char c) {
    if (size >= capacity) {
      overflowed = true;
      return;
    }
    data[size++] = c;
  }
  std::string_view View() const { return {data, size}; }
};

// Appends digits. The pattern's scaling and rounding are applied to `digits` itself (no
// copies: this runs for every price on screen). A value that ends up zero prints without a
// minus sign.
void WriteDigits(TextSink& sink, DecimalDigits& digits, const DecimalPattern& pattern, const NumberFormat& format);
// ShortestDigits + WriteDigits. Infinities print as "∞" and "-∞", not-a-number as "NaN";
// callers that must not show those test first.
void WriteDecimal(TextSink& sink, double value, const DecimalPattern& pattern, const NumberFormat& format);
void WriteDecimal(TextSink& sink, float value, const DecimalPattern& pattern, const NumberFormat& format);

}  // namespace game

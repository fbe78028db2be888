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
#include <cstring>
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

// Written as literals so that each is the nearest double to its power (the compiler parses
// them exactly), and so that the table exists before any code runs. Inline here: the amount
// formatter looks into it for every price on screen.
inline constexpr double kPowersOfTen[309] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
    1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
    1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47,
    1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59,
    1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69, 1e70, 1e71,
    1e72, 1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80, 1e81, 1e82, 1e83,
    1e84, 1e85, 1e86, 1e87, 1e88, 1e89, 1e90, 1e91, 1e92, 1e93, 1e94, 1e95,
    1e96, 1e97, 1e98, 1e99, 1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107,
    1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119,
    1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131,
    1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167,
    1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179,
    1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203,
    1e204, 1e205, 1e206, 1e207, 1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215,
    1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227,
    1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251,
    1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263,
    1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272, 1e273, 1e274, 1e275,
    1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299,
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};

// 10^e as the nearest double, for 0 <= e <= 308 (clamped to that range).
inline double PowerOfTen(int e) { return kPowersOfTen[e < 0 ? 0 : (e > 308 ? 308 : e)]; }
// The decimal exponent of a positive finite value as its shortest digits have it: the d with
// 10^d <= value < 10^(d+1), comparing with PowerOfTen (so 1e33 is exactly 33).
inline int DecimalExponent(double value) {
  if (!(value >= 1.0)) return 0;
  // The binary exponent times log10(2) (78913 / 2^18) is within one of the answer; the table
  // settles it.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  int d = (binaryExponent * 78913) >> 18;
  if (d > 308) d = 308;
  while (d < 308 && value >= kPowersOfTen[d + 1]) ++d;
  while (d > 0 && value < kPowersOfTen[d]) --d;
  return d;
}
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

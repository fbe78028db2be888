// number_format.cpp - separators and the shared decimal pattern writer.
#include "game/core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/bit_cast.h"
#include "engine/core/number_chars.h"
#include "engine/log/log.h"

namespace game {

namespace {

NumberFormat& MutableFormat() {
  static NumberFormat format;
  return format;
}

// Separator + "000", repeated for the longest integer part a double can have: the zeros after
// a huge amount's significant digits are copied from here in one go.
struct GroupedZeros {
  static constexpr int kGroups = 103;
  char separator[kMaxSeparatorBytes] = {','};
  size_t separatorSize = 1;
  char text[kGroups * (kMaxSeparatorBytes + 3)];
  size_t groupSize = 4;

  void Build(std::string_view group) {
    separatorSize = group.size();
    std::memcpy(separator, group.data(), group.size());
    groupSize = group.size() + 3;
    char* p = text;
    for (int i = 0; i < kGroups; ++i) {
      for (const char c : group) *p++ = c;
      for (int k = 0; k < 3; ++k) *p++ = '0';
    }
  }
  bool Matches(std::string_view group) const {
    return group.size() == separatorSize && std::memcmp(group.data(), separator, separatorSize) == 0;
  }
};

GroupedZeros& Zeros() {
  static GroupedZeros zeros = [] {
    GroupedZeros built;
    built.Build(MutableFormat().groupSeparator);
    return built;
  }();
  return zeros;
}

// Reads "d.ddde+XX" (or "de+XX") as written by std::to_chars in scientific form: the
// exponent is found from the end (it is at most a sign and three digits), the digits are
// copied in one go.
void ReadScientific(const char* text, const char* end, DecimalDigits& out) {
  const char* e = end - 1;
  while (e > text && *e != 'e') --e;
  int exponent = 0;
  const char* p = e + 1;
  const bool negativeExponent = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  out.digits[0] = text[0];
  int count = 1;
  if (e - text > 2) {  // "d." and more digits
    size_t more = static_cast<size_t>(e - (text + 2));
    if (more > sizeof(out.digits) - 1) more = sizeof(out.digits) - 1;
    std::memcpy(out.digits + 1, text + 2, more);
    count += static_cast<int>(more);
  }
  out.count = count;
  out.pointPosition = (negativeExponent ? -exponent : exponent) + 1;
}

void StripTrailingZeros(DecimalDigits& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

template <class T>
void Shortest(T value, DecimalDigits& out) {
  out.count = 0;
  out.pointPosition = 0;
  out.negative = std::signbit(value);
  const T magnitude = std::fabs(value);
  if (magnitude == T(0) || !std::isfinite(magnitude)) return;
  char buffer[64];
  const auto result = engine::ToCharsScientific(buffer, buffer + sizeof(buffer), magnitude);
  ReadScientific(buffer, result.ptr, out);
  StripTrailingZeros(out);
}

// Adds one unit in the last kept place (digits[count - 1]); a carry out of the first digit
// makes a new leading one.
void IncrementLast(DecimalDigits& d) {
  int i = d.count - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
    return;
  }
  std::memmove(d.digits + 1, d.digits, static_cast<size_t>(d.count));
  d.digits[0] = '1';
  ++d.count;
  ++d.pointPosition;
}

// Leaves at most `fractionDigits` digits after the point.
void LimitFraction(DecimalDigits& d, int fractionDigits, bool floorToFraction) {
  const int keep = d.pointPosition + fractionDigits;
  if (keep >= d.count) return;
  // The digits are shortest, so dropping any of them drops something above zero: a floor
  // moves a negative value one unit away from zero. Rounding looks at the first dropped digit
  // (none lies in the first dropped place when keep < 0, so it rounds to zero).
  const bool up = floorToFraction ? d.negative : keep >= 0 && d.digits[keep] >= '5';
  if (keep <= 0) {
    // Nothing kept: zero, or one unit in the last allowed place.
    d.count = 0;
    if (!up) return;
    d.digits[0] = '1';
    d.count = 1;
    d.pointPosition = 1 - fractionDigits;
    return;
  }
  d.count = keep;
  if (up) IncrementLast(d);
}

}  // namespace

// ---- separators ----------------------------------------------------------------------------

const NumberFormat& CurrentNumberFormat() { return MutableFormat(); }

bool SetNumberFormat(NumberFormat format) {
  if (format.decimalSeparator.empty() || format.decimalSeparator.size() > kMaxSeparatorBytes ||
      format.groupSeparator.size() > kMaxSeparatorBytes) {
    engine::Log::Error(fmt::format("Number format refused: group separator \"{}\", decimal separator \"{}\"",
                                   format.groupSeparator, format.decimalSeparator));
    return false;
  }
  MutableFormat() = std::move(format);
  Zeros().Build(MutableFormat().groupSeparator);
  return true;
}

// ---- digits and patterns -------------------------------------------------------------------

namespace {

// Written as literals so that each is the nearest double to its power (the compiler parses
// them exactly), and so that the table exists before any code runs.
constexpr double kPowersOfTen[309] = {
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

}  // namespace

double PowerOfTen(int e) { return kPowersOfTen[e < 0 ? 0 : (e > 308 ? 308 : e)]; }

int DecimalExponent(double value) {
  if (!(value >= 1.0)) return 0;
  // The binary exponent times log10(2) (78913 / 2^18) is within one of the answer; the table
  // settles it.
  const int binaryExponent = static_cast<int>((engine::BitCast<uint64_t>(value) >> 52) & 0x7FF) - 1023;
  int d = (binaryExponent * 78913) >> 18;
  if (d > 308) d = 308;
  while (d < 308 && value >= kPowersOfTen[d + 1]) ++d;
  while (d > 0 && value < kPowersOfTen[d]) --d;
  return d;
}

void IntegerDigits(uint64_t value, int fractionDigits, bool negative, DecimalDigits& out) {
  out.negative = negative;
  out.count = 0;
  out.pointPosition = 0;
  if (value == 0) return;
  const auto written = std::to_chars(out.digits, out.digits + sizeof(out.digits), value);
  out.count = static_cast<int>(written.ptr - out.digits);
  out.pointPosition = out.count - fractionDigits;
  StripTrailingZeros(out);
}

void CutSignificant(DecimalDigits& d, int significantDigits) {
  if (d.count <= significantDigits) return;
  d.count = significantDigits;
  if (d.negative) IncrementLast(d);
  StripTrailingZeros(d);
}

void ShortestDigits(double value, DecimalDigits& out) { Shortest(value, out); }

void ShortestDigits(float value, DecimalDigits& out) { Shortest(value, out); }

void WriteDigits(TextSink& sink, DecimalDigits& d, const DecimalPattern& pattern, const NumberFormat& format) {
  d.pointPosition -= 3 * pattern.thousandsScaling;
  LimitFraction(d, pattern.maxFractionDigits, pattern.floorToFraction);
  StripTrailingZeros(d);
  if (d.count == 0) {
    d.negative = false;
    d.pointPosition = 0;
  }

  const int integerDigits = d.pointPosition > 0 ? d.pointPosition : 0;
  const bool forcedZero = integerDigits == 0 && pattern.forceIntegerDigit;
  const int significantFraction = d.count - d.pointPosition;
  int fractionDigits = significantFraction > 0 ? significantFraction : 0;
  if (fractionDigits < pattern.minFractionDigits) fractionDigits = pattern.minFractionDigits;
  const std::string_view group = format.groupSeparator;
  const std::string_view point = format.decimalSeparator;
  const size_t groups = pattern.grouping && integerDigits > 0 ? static_cast<size_t>((integerDigits - 1) / 3) : 0;

  // The whole length first, so the characters go in through one local pointer.
  const size_t length = (d.negative ? 1 : 0) + (forcedZero ? 1 : 0) + static_cast<size_t>(integerDigits) +
                        groups * group.size() + (fractionDigits > 0 ? point.size() + fractionDigits : 0);
  if (sink.size + length > sink.capacity) {
    sink.overflowed = true;
    return;
  }
  // Locals only from here: every store through `p` could otherwise alias `d` and `sink` and
  // make the compiler reload them per character.
  char* p = sink.data + sink.size;
  const char* digits = d.digits;
  const int count = d.count;
  const int pointPosition = d.pointPosition;
  if (d.negative) *p++ = '-';
  if (forcedZero) *p++ = '0';
  // Digit by digit with a countdown to the next separator (no division per digit); past the
  // significant digits the integer part is whole groups of zeros, copied in one go.
  const GroupedZeros& zeros = Zeros();
  const bool bulkZeros = zeros.Matches(group);
  const size_t zeroGroupSize = zeros.groupSize;
  int untilGroup = groups > 0 ? (integerDigits - 1) % 3 + 1 : integerDigits;
  for (int i = 0; i < integerDigits;) {
    if (untilGroup == 0) {
      if (i >= count && bulkZeros) {
        const size_t bytes = static_cast<size_t>((integerDigits - i) / 3) * zeroGroupSize;
        std::memcpy(p, zeros.text, bytes);
        p += bytes;
        break;
      }
      for (const char c : group) *p++ = c;
      untilGroup = 3;
    }
    int run = untilGroup;
    if (i < count) {
      if (run > count - i) run = count - i;
      if (run == 3) {
        std::memcpy(p, digits + i, 3);  // the common case, as one fixed-size move
        p += 3;
      } else {
        for (int k = 0; k < run; ++k) *p++ = digits[i + k];
      }
    } else {
      for (int k = 0; k < run; ++k) *p++ = '0';
    }
    i += run;
    untilGroup -= run;
  }
  if (fractionDigits > 0) {
    for (const char c : point) *p++ = c;
    for (int j = 0; j < fractionDigits; ++j) {
      const int index = pointPosition + j;
      *p++ = index >= 0 && index < count ? digits[index] : '0';
    }
  }
  sink.size = static_cast<size_t>(p - sink.data);
}

namespace {

template <class T>
void WriteAny(TextSink& sink, T value, const DecimalPattern& pattern, const NumberFormat& format) {
  if (std::isnan(value)) {
    sink.Append("NaN");
  } else if (std::isinf(value)) {
    sink.Append(value < 0 ? "-\u221E" : "\u221E");
  } else {
    DecimalDigits digits;
    ShortestDigits(value, digits);
    WriteDigits(sink, digits, pattern, format);
  }
}

}  // namespace

void WriteDecimal(TextSink& sink, double value, const DecimalPattern& pattern, const NumberFormat& format) {
  WriteAny(sink, value, pattern, format);
}

void WriteDecimal(TextSink& sink, float value, const DecimalPattern& pattern, const NumberFormat& format) {
  WriteAny(sink, value, pattern, format);
}

}  // namespace game

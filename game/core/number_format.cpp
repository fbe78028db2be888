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

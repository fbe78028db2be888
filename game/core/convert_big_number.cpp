// convert_big_number.cpp - the fixed K/M/B formatter of production times and tap rewards.
#include "game/core/convert_big_number.h"

#include <charconv>
#include <cmath>

#include "game/core/number_format.h"

namespace game {

namespace {

constexpr size_t kBufferBytes = 64;

// "{0:0.00}": a forced integer digit and exactly two decimals.
constexpr DecimalPattern kSmallPattern{2, 2, true, false, 0, false};

// "{0:#,.##}K", "{0:#,,.##}M", "{0:#,,,.##}B": each comma before the point divides by 1000.
template <class T>
void WriteScaled(TextSink& sink, T n) {
  const NumberFormat& format = CurrentNumberFormat();
  int thousands = 3;
  const char* suffix = "B";
  if (n < T(1000000)) {
    thousands = 1;
    suffix = "K";
  } else if (n < T(1000000000)) {
    thousands = 2;
    suffix = "M";
  }
  const DecimalPattern pattern{2, 0, false, false, thousands, false};
  WriteDecimal(sink, n, pattern, format);
  sink.Append(suffix);
}

}  // namespace

std::string_view ConvertBigNumberToString(std::string& out, float n) {
  char buffer[kBufferBytes];
  TextSink sink{buffer, sizeof(buffer)};
  if (std::isnan(n)) n = 0.0f;
  if (std::isinf(n)) {
    sink.Append(n < 0 ? "-\u221E" : "\u221E");
  } else if (n < 1000.0f) {
    WriteDecimal(sink, n, kSmallPattern, CurrentNumberFormat());
  } else {
    WriteScaled(sink, n);
  }
  out.assign(sink.data, sink.size);
  return out;
}

std::string_view ConvertBigNumberToString(std::string& out, int32_t n) {
  char buffer[kBufferBytes];
  TextSink sink{buffer, sizeof(buffer)};
  if (n < 1000) {
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), n);
    sink.size = static_cast<size_t>(result.ptr - buffer);
  } else {
    WriteScaled(sink, static_cast<double>(n));
  }
  out.assign(sink.data, sink.size);
  return out;
}

}  // namespace game

// The strtod and fmt stand-ins for the floating-point from_chars / to_chars (the web build
// uses them), held against g++'s own on texts and values where they are easy to get wrong.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#include "engine/core/number_chars.h"

namespace {

// Runs the same texts and values through the standard conversions and the portable ones and
// compares the outcomes. Reading is reduced to an error code, a count of characters and a value,
// so that both sides can be compared part by part. The scientific form is compared as text, while
// the plain form is checked by reading it back to the same value. Buffers too small for the result
// must give an error.
struct Parsed {
  std::errc ec;
  size_t used;  // characters read
  double value;
};

Parsed Standard(std::string_view text) {
  // std::from_chars leaves its output alone on failure, so -1.0 comes back then.
  double value = -1.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return {result.ec, static_cast<size_t>(result.ptr - text.data()), value};
}

Parsed Portable(std::string_view text) {
  double value = -1.0;
  const auto result = engine::portable::FromChars(text.data(), text.data() + text.size(), value);
  return {result.ec, static_cast<size_t>(result.ptr - text.data()), value};
}

TEST(NumberChars, ReadsLikeFromChars) {
  // Blanks, '+' and hex are what strtod takes and from_chars does not; the range errors and
  // where the reading stops are what a caller checks.
  for (const std::string_view text :
       {"0", "-0", "1.5", "-2.25e3", ".5", "5.", "1e", "1e+", "12abc", "  7", "+7", "", "-", "x1",
        "0x1A", "-0x10", "1e400", "-1e400", "1e-400", "inf", "-infinity", "nan", "3.14159265358979",
        "123456789012345678901234567890", "2.2250738585072014e-308"}) {
    SCOPED_TRACE(std::string(text));
    const Parsed expected = Standard(text);
    const Parsed got = Portable(text);
    // Checked for failures too: "12abc" uses 2 characters, and "1e+" only 1, because an exponent
    // without digits is not part of the number.
    EXPECT_EQ(got.ec, expected.ec);
    EXPECT_EQ(got.used, expected.used);
    // A value means nothing after an error, and NaN is unequal even to itself, so both are kept
    // out of the comparison.
    if (expected.ec == std::errc() && !std::isnan(expected.value)) {
      EXPECT_EQ(got.value, expected.value);
      // -0.0 == 0.0 holds, so a lost sign on "-0" would show only here.
      EXPECT_EQ(std::signbit(got.value), std::signbit(expected.value));
    }
  }
}

TEST(NumberChars, FloatsReadOnlyWhatFitsAFloat) {
  // 1e39 fits a double but not a float, so reading a double and narrowing it is not enough without
  // a range check. 16777217 is 2^24 + 1, which no float holds, and tests the rounding.
  for (const std::string_view text : {"0.1", "3.4028234e38", "1e39", "-1e39", "16777217"}) {
    SCOPED_TRACE(std::string(text));
    float expected = -1.0f, got = -1.0f;
    const auto a = std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto b = engine::portable::FromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(b.ec, a.ec);
    if (a.ec == std::errc()) {
      EXPECT_EQ(got, expected);
    }
  }
}

template <class T>
std::string Scientific(T value, bool portable) {
  char buffer[64];
  const auto result = portable
                          ? engine::portable::ToCharsScientific(buffer, buffer + sizeof(buffer), value)
                          : std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
  // to_chars writes no terminating zero, so the end pointer gives the length.
  return std::string(buffer, result.ptr);
}

TEST(NumberChars, WritesScientificLikeToChars) {
  for (const double value : {1.0, 0.1, 1234.5, 1e300, 5e-324, 1.2345678901234568e17, 100.0, 0.00123,
                             -0.5, 1e-5, 123456.0, 9.999999999999999e22, 0.0,
                             std::numeric_limits<double>::max()}) {
    EXPECT_EQ(Scientific(value, true), Scientific(value, false));
  }
  // Floats need their own shortest digits: 0.1f widened to double would print as
  // 1.0000000149011612e-01.
  for (const float value : {0.1f, 3.0f, 16777216.0f, 1e-10f, 3.4028235e38f}) {
    EXPECT_EQ(Scientific(value, true), Scientific(value, false));
  }
}

TEST(NumberChars, ShortestTextReadsBackTheSameValue) {
  for (const double value : {0.1, 1.0 / 3.0, 1e15, 1e16, 123456789.125, -2.5e-7, 1e300}) {
    char buffer[64];
    const auto written = engine::portable::ToChars(buffer, buffer + sizeof(buffer), value);
    double back = 0.0;
    // Read back with the standard reader, so a fault in the portable one cannot hide a fault in
    // the writer.
    std::from_chars(buffer, written.ptr, back);
    EXPECT_EQ(back, value) << std::string(buffer, written.ptr);
  }
  char tiny[3];
  EXPECT_EQ(engine::portable::ToChars(tiny, tiny + sizeof(tiny), 1234.5).ec, std::errc::value_too_large);
  EXPECT_EQ(engine::portable::ToCharsScientific(tiny, tiny + sizeof(tiny), 1234.5).ec,
            std::errc::value_too_large);
}

}  // namespace

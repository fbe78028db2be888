// Amount texts: the short-scale formatter and the K/M/B formatter, with the values players
// see, the cut-not-rounded rules, and the device's separators.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <limits>
#include <new>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "game/core/convert_big_number.h"
#include "game/core/number_format.h"
#include "game/core/short_scale_string.h"

// The formatters run for every visible price every frame, so they must not allocate.
#include "tests/support/allocation_counter.h"

namespace game {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string fmt_value(double v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.17g", v);
  return text;
}

// Restores comma and point after a test that changes the separators.
class NumberText : public ::testing::Test {
 protected:
  void TearDown() override { SetNumberFormat({",", "."}); }
  std::string out;
};

TEST_F(NumberText, ShortScaleWithTheGamesSettings) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {std::nan(""), "0"},
      {0.001, ""},  // floored to zero, and the pattern forces no digit
      {0.5, ".5"},
      {999.999, "999.99"},
      {1000, "1K"},
      {1999.999, "1.99K"},  // cut, never rounded up
      {1234.5, "1.23K"},
      {1234567, "1.23M"},
      {27030000, "27.03M"},
      {-1.991, "-2"},  // floored toward minus infinity
      {-1234.5, "-1.24K"},
      {1150, "1.15K"},  // decimal digits are cut, not a binary product (which gives 1.14K)
      {0.29, ".29"},
      {4350000, "4.35M"},
      {2.5e33, "2.5D"},
      {1e15, "1q"},
      {1e18, "1Q"},
      {1e21, "1s"},
      {1e24, "1S"},
      {1e33, "1D"},
      {1e40, "10,000,000D"},  // past the last symbol the number grows
      {kInf, "\u221E"},
      {-kInf, "-\u221E"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortScaleString::parseDouble(out, c.value, 2, 1000, true), c.text) << c.value;
}

TEST_F(NumberText, ShortScaleAtTheEndsOfTheRange) {
  std::string expected = "1";
  for (int i = 0; i < 89; ++i) expected += ",000";
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1e300, 2, 1000, true), expected + "D");
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1e300, 2, 1000, false), "1novemnonagintillion");
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1e303, 2, 1000, false), "1centillion");
  EXPECT_EQ(ShortScaleString::parseDouble(out, std::numeric_limits<double>::max(), 2, 1000, false), "179,769.31centillion");
  // Full print of a huge amount below the start: fifteen digits shown, the rest cut to zeros
  // (toward minus infinity, like every cut).
  EXPECT_EQ(ShortScaleString::parseDouble(out, 123456789012345678901.0, 2, 1e300, true), "123,456,789,012,345,000,000");
  EXPECT_EQ(ShortScaleString::parseDouble(out, -123456789012345678901.0, 2, 1e300, true), "-123,456,789,012,346,000,000");
  EXPECT_EQ(ShortScaleString::parseDouble(out, 12345678901234.567, 2, 1e300, true), "12,345,678,901,234.5");
  EXPECT_EQ(ShortScaleString::parseDouble(out, 2.5e300, 2, 1000, true).substr(0, 6), "2,500,");
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1.5e53, 2, 1000, true), "150,000,000,000,000,000,000D");
}

TEST_F(NumberText, TheSuffixFollowsTheAmountWhateverTheCutCarriesInto) {
  // Flooring a negative amount can carry into the next power of a thousand; the suffix stays
  // the amount's, on every path (few digits, fifteen digits, past the fifteen that show).
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {9.999999e29, "999.99O"},
      {-9.999999e29, "-1,000O"},
      {9.999999999999999e29, "999.99O"},
      {-9.999999999999999e29, "-1,000O"},
      {-9.99999999999999e29, "-1,000O"},
      {-999999.999, "-1,000K"},
      {-999999999999999.9, "-1,000T"},
      {-9.9999999999999999e32, "-1D"},  // the nearest double is 10^33 itself
      {-1e33, "-1D"},
      {-9.999999999999999e35, "-1,000D"},  // the last suffix
      {9.99999999999999e38, "999,999.99D"},  // past it the number grows
      {-9.99999999999999e38, "-1,000,000D"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortScaleString::parseDouble(out, c.value, 2, 1000, true), c.text) << fmt_value(c.value);
  EXPECT_EQ(ShortScaleString::parseFloat(out, -999999.9f, 2, 1000, true), "-1,000 K");
  EXPECT_EQ(ShortScaleString::parseFloat(out, 999999.9f, 2, 1000, true), "999.99 K");
}

TEST_F(NumberText, ShortScaleOptions) {
  const struct {
    double value;
    int precision;
    double start;
    bool symbols;
    const char* text;
  } cases[] = {
      {1234567, 2, 1000, false, "1.23million"},
      {1500, 2, 1000, false, "1.5thousand"},
      {2500000, 2, 1e6, true, "2.5M"},  // the first suffix is still chosen by powers of 1000
      {999999.5, 2, 1e6, true, "999,999.5"},
      {12345.678, 2, 1e6, true, "12,345.67"},
      {1234.5678, 3, 1000, true, "1.234K"},
      {1234.5, 0, 1000, true, "1K"},
      {0.5, 0, 1000, true, ""},
      {0.123456, 5, 1000, true, ".12345"},
      {1.5, -3, 1000, true, "1"},  // negative precision counts as 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortScaleString::parseDouble(out, c.value, c.precision, c.start, c.symbols), c.text)
        << c.value << " p" << c.precision << " start " << c.start;
}

TEST_F(NumberText, FloatAndIntegerVariantsPutASpaceBeforeTheSuffix) {
  EXPECT_EQ(ShortScaleString::parseFloat(out, 1234.5f, 2, 1000, true), "1.23 K");
  EXPECT_EQ(ShortScaleString::parseFloat(out, 999.99f, 2, 1000, true), "999.99");
  EXPECT_EQ(ShortScaleString::parseFloat(out, 0.5f, 2, 1000, true), ".5");
  EXPECT_EQ(ShortScaleString::parseFloat(out, 2.5e6f, 2, 1000, false), "2.5 million");
  EXPECT_EQ(ShortScaleString::parseFloat(out, 0.0f, 2, 1000, true), "0");
  EXPECT_EQ(ShortScaleString::parseFloat(out, 1e12f, 2, 1000, true), "1 T") << "1e12f is 999999995904";

  const struct {
    int32_t value;
    int32_t start;
    const char* text;
  } cases[] = {
      {0, 1000, "0"},
      {999, 1000, "999"},
      {1999, 1000, "1 K"},  // integer steps: cut
      {1234567, 1000, "1 M"},
      {-1500, 1000, "-1 K"},
      {12345, 100000, "12,345"},
      {std::numeric_limits<int32_t>::min(), 1000, "-2 B"},
      {std::numeric_limits<int32_t>::max(), 1000, "2 B"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortScaleString::parseInt(out, c.value, 2, c.start, true), c.text) << c.value;
}

TEST_F(NumberText, KmbSchemeForTimesAndTaps) {
  const struct {
    float value;
    const char* text;
  } floats[] = {
      {2.5f, "2.50"},        {5.0f, "5.00"},        {0.0f, "0.00"},     {-5.0f, "-5.00"},
      {-12345.0f, "-12345.00"}, {999.999f, "1000.00"}, {0.004f, "0.00"}, {-0.004f, "0.00"},
      {1234.5f, "1.23K"},    {1235.0f, "1.24K"},    {999999.0f, "1000K"}, {1500000.0f, "1.5M"},
      {2.5e9f, "2.5B"},      {1e12f, "1000B"},      {std::nanf(""), "0.00"},
  };
  for (const auto& c : floats) EXPECT_EQ(ConvertBigNumberToString(out, c.value), c.text) << c.value;

  const struct {
    int32_t value;
    const char* text;
  } ints[] = {
      {999, "999"}, {-5000, "-5000"}, {0, "0"}, {1000, "1K"}, {999999, "1000K"}, {1005000, "1.01M"},
      {std::numeric_limits<int32_t>::max(), "2.15B"},
  };
  for (const auto& c : ints) EXPECT_EQ(ConvertBigNumberToString(out, c.value), c.text) << c.value;
}

TEST_F(NumberText, DeviceSeparators) {
  ASSERT_TRUE(SetNumberFormat({".", ","}));
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1500, 2, 1000, true), "1,5K");
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1234567.25, 2, 1e7, true), "1.234.567,25");
  EXPECT_EQ(ConvertBigNumberToString(out, 2.5f), "2,50");
  ASSERT_TRUE(SetNumberFormat({"\u202F", ","}));  // a French device: narrow no-break space
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1e40, 2, 1000, true), "10\u202F000\u202F000D");

  EXPECT_FALSE(SetNumberFormat({",", ""}));
  EXPECT_FALSE(SetNumberFormat({"too long", "."}));
  EXPECT_EQ(CurrentNumberFormat().groupSeparator, "\u202F") << "a refused format changes nothing";
}

// The definition the fast arithmetic must match: the suffix step from the amount's shortest
// decimal digits, then at most fifteen of those digits, cut toward minus infinity at
// `precision` places after the step.
std::string ByDefinition(double value, int precision, bool useSymbol) {
  DecimalDigits digits;
  ShortestDigits(value, digits);
  const size_t tableLength = useSymbol ? ShortScaleString::ShortScaleSymbolReference.size()
                                       : ShortScaleString::ShortScaleReference.size();
  // The suffix belongs to the amount, not to its cut digits.
  int steps = 0;
  if (std::fabs(value) >= 1000) steps = std::min<int>((digits.pointPosition - 1) / 3, static_cast<int>(tableLength));
  CutSignificant(digits, 15);
  digits.pointPosition -= 3 * steps;
  DecimalPattern pattern;
  pattern.maxFractionDigits = precision;
  pattern.grouping = true;
  pattern.floorToFraction = true;
  char buffer[ShortScaleString::kMaxTextBytes];
  TextSink sink{buffer, sizeof(buffer)};
  WriteDigits(sink, digits, pattern, CurrentNumberFormat());
  std::string text(sink.View());
  if (steps > 0)
    text += useSymbol ? ShortScaleString::ShortScaleSymbolReference[steps - 1] : ShortScaleString::ShortScaleReference[steps - 1];
  return text;
}

TEST_F(NumberText, FastArithmeticAgreesWithTheDecimalDefinition) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> exponent(-4.0, 300.0);
  std::uniform_int_distribution<int> digitsOfRoundAmount(1, 6);
  std::uniform_int_distribution<int> precisionDraw(0, 4);
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 5; ++i) {
    double value = std::pow(10.0, exponent(random));
    switch (i % 4) {
      case 1:  // round amounts, the ones binary arithmetic gets wrong: 1150, 4.35e6, 2.5e33
        value = std::stod(std::to_string(std::uniform_int_distribution<int>(1, 999999)(random)) + "e" +
                          std::to_string(std::uniform_int_distribution<int>(-6, 300)(random)));
        break;
      case 2:
        value = -value;
        break;
      case 3:
        value = std::round(value * std::pow(10.0, digitsOfRoundAmount(random))) / std::pow(10.0, digitsOfRoundAmount(random));
        break;
    }
    if (!std::isfinite(value) || value == 0) continue;
    const int precision = precisionDraw(random);
    const bool useSymbol = i % 3 != 0;
    const std::string expected = ByDefinition(value, precision, useSymbol);
    const std::string actual(ShortScaleString::parseDouble(out, value, precision, 1000, useSymbol));
    if (actual != expected) {
      ++mismatches;
      ADD_FAILURE() << fmt_value(value) << " precision " << precision << ": " << actual << " != " << expected;
    }
  }
}

// The texts players saw before the formatter was made faster, for 2000 amounts over the whole
// range (half of them the everyday 10^-2 .. 10^36, a quarter round, a fifth negative), with the
// game's settings and with words: the same amount must keep showing the same text.
TEST_F(NumberText, KeepsTheTextsPlayersKnow) {
  std::ifstream file(ISLAND_FIXTURES_DIR "/numbers/short_scale_texts.txt");
  ASSERT_TRUE(file) << "the table of known texts is missing";
  std::string line;
  int compared = 0, mismatches = 0;
  while (std::getline(file, line) && mismatches < 5) {
    std::istringstream fields(line);
    std::string amount, expected;
    int symbols = 0;
    fields >> amount >> symbols >> expected;
    const double value = std::strtod(amount.c_str(), nullptr);
    const std::string actual(ShortScaleString::parseDouble(out, value, 2, 1000, symbols == 1));
    ++compared;
    if (actual != expected) {
      ++mismatches;
      ADD_FAILURE() << amount << (symbols ? " with symbols: " : " with words: ") << actual << " != " << expected;
    }
  }
  EXPECT_EQ(compared, 2000) << "the table was read short";
}

// Restores the short scale after a test that picks scientific notation.
class ScientificText : public NumberText {
 protected:
  void SetUp() override { ShortScaleString::SetNotation(ShortScaleString::Notation::Scientific); }
  void TearDown() override {
    ShortScaleString::SetNotation(ShortScaleString::Notation::ShortScale);
    NumberText::TearDown();
  }
};

TEST_F(ScientificText, OneIntegerDigitTheCutFractionAndTheExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.25e12, "1.25e12"},    {1000, "1e3"},          {1234.5, "1.23e3"},     {1999.999, "1.99e3"},
      {1150, "1.15e3"},        {1e33, "1e33"},         {9.99999e35, "9.99e35"}, {1e40, "1e40"},
      {2.5e300, "2.5e300"},    {1.7976931348623157e308, "1.79e308"},           {-1.991e6, "-2e6"},
      {-9999.5, "-10e3"},      {999.999, "999.99"},    {0.5, ".5"},            {0, "0"},
      {-1.991, "-2"},          {kInf, "\u221E"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortScaleString::parseDouble(out, c.value, 2, 1000, true), c.text) << fmt_value(c.value);
  EXPECT_EQ(ShortScaleString::parseDouble(out, 2.5e6, 2, 1e6, true), "2.5e6") << "from startShortScale on";
  EXPECT_EQ(ShortScaleString::parseDouble(out, 25e4, 2, 1e6, true), "250,000") << "below it, in full";
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1.25e12, 0, 1000, false), "1e12") << "precision 0: no point";
  SetNumberFormat({".", ","});
  EXPECT_EQ(ShortScaleString::parseDouble(out, 1.25e12, 2, 1000, true), "1,25e12") << "the device's decimal point";
}

TEST_F(ScientificText, SwitchingBackAndForthAllocatesNothing) {
  ShortScaleString::SetNotation(ShortScaleString::Notation::ShortScale);
  out.reserve(ShortScaleString::kMaxTextBytes);
  long long allocations = 0;
  for (double v = 1000.37; v < 1e300; v *= 13.7) {
    ShortScaleString::SetNotation(ShortScaleString::Notation::Scientific);
    const long long before = support::AllocationCount();
    ShortScaleString::parseDouble(out, v, 2, 1000, true);
    allocations += support::AllocationCount() - before;
    EXPECT_NE(out.find('e'), std::string::npos) << out;
    ShortScaleString::SetNotation(ShortScaleString::Notation::ShortScale);
    ShortScaleString::parseDouble(out, v, 2, 1000, true);
    EXPECT_EQ(out.find('e'), std::string::npos) << out;
  }
  EXPECT_EQ(allocations, 0);
}

TEST_F(NumberText, FormattingDoesNotAllocate) {
  out.reserve(ShortScaleString::kMaxTextBytes);
  long long allocations = 0;
  for (double v = 0.37; v < 1e300; v *= 13.7) {
    const long long before = support::AllocationCount();
    ShortScaleString::parseDouble(out, v, 2, 1000, true);
    ShortScaleString::parseDouble(out, -v, 2, 1000, false);
    ShortScaleString::parseFloat(out, static_cast<float>(v), 2, 1000, true);
    ShortScaleString::parseInt(out, static_cast<int32_t>(std::fmod(v, 2e9)), 2, 1000, true);
    ConvertBigNumberToString(out, static_cast<float>(v));
    allocations += support::AllocationCount() - before;
  }
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace game

// short_scale_string.cpp - the short-scale amount formatter.
#include "game/core/short_scale_string.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>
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

// 10^e in long double, e = 0 .. 308: literals, so that each is the nearest to its power.
constexpr long double kLongPowersOfTen[309] = {
    1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L, 1e11L,
    1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
    1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L, 1e32L, 1e33L, 1e34L, 1e35L,
    1e36L, 1e37L, 1e38L, 1e39L, 1e40L, 1e41L, 1e42L, 1e43L, 1e44L, 1e45L, 1e46L, 1e47L,
    1e48L, 1e49L, 1e50L, 1e51L, 1e52L, 1e53L, 1e54L, 1e55L, 1e56L, 1e57L, 1e58L, 1e59L,
    1e60L, 1e61L, 1e62L, 1e63L, 1e64L, 1e65L, 1e66L, 1e67L, 1e68L, 1e69L, 1e70L, 1e71L,
    1e72L, 1e73L, 1e74L, 1e75L, 1e76L, 1e77L, 1e78L, 1e79L, 1e80L, 1e81L, 1e82L, 1e83L,
    1e84L, 1e85L, 1e86L, 1e87L, 1e88L, 1e89L, 1e90L, 1e91L, 1e92L, 1e93L, 1e94L, 1e95L,
    1e96L, 1e97L, 1e98L, 1e99L, 1e100L, 1e101L, 1e102L, 1e103L, 1e104L, 1e105L, 1e106L, 1e107L,
    1e108L, 1e109L, 1e110L, 1e111L, 1e112L, 1e113L, 1e114L, 1e115L, 1e116L, 1e117L, 1e118L, 1e119L,
    1e120L, 1e121L, 1e122L, 1e123L, 1e124L, 1e125L, 1e126L, 1e127L, 1e128L, 1e129L, 1e130L, 1e131L,
    1e132L, 1e133L, 1e134L, 1e135L, 1e136L, 1e137L, 1e138L, 1e139L, 1e140L, 1e141L, 1e142L, 1e143L,
    1e144L, 1e145L, 1e146L, 1e147L, 1e148L, 1e149L, 1e150L, 1e151L, 1e152L, 1e153L, 1e154L, 1e155L,
    1e156L, 1e157L, 1e158L, 1e159L, 1e160L, 1e161L, 1e162L, 1e163L, 1e164L, 1e165L, 1e166L, 1e167L,
    1e168L, 1e169L, 1e170L, 1e171L, 1e172L, 1e173L, 1e174L, 1e175L, 1e176L, 1e177L, 1e178L, 1e179L,
    1e180L, 1e181L, 1e182L, 1e183L, 1e184L, 1e185L, 1e186L, 1e187L, 1e188L, 1e189L, 1e190L, 1e191L,
    1e192L, 1e193L, 1e194L, 1e195L, 1e196L, 1e197L, 1e198L, 1e199L, 1e200L, 1e201L, 1e202L, 1e203L,
    1e204L, 1e205L, 1e206L, 1e207L, 1e208L, 1e209L, 1e210L, 1e211L, 1e212L, 1e213L, 1e214L, 1e215L,
    1e216L, 1e217L, 1e218L, 1e219L, 1e220L, 1e221L, 1e222L, 1e223L, 1e224L, 1e225L, 1e226L, 1e227L,
    1e228L, 1e229L, 1e230L, 1e231L, 1e232L, 1e233L, 1e234L, 1e235L, 1e236L, 1e237L, 1e238L, 1e239L,
    1e240L, 1e241L, 1e242L, 1e243L, 1e244L, 1e245L, 1e246L, 1e247L, 1e248L, 1e249L, 1e250L, 1e251L,
    1e252L, 1e253L, 1e254L, 1e255L, 1e256L, 1e257L, 1e258L, 1e259L, 1e260L, 1e261L, 1e262L, 1e263L,
    1e264L, 1e265L, 1e266L, 1e267L, 1e268L, 1e269L, 1e270L, 1e271L, 1e272L, 1e273L, 1e274L, 1e275L,
    1e276L, 1e277L, 1e278L, 1e279L, 1e280L, 1e281L, 1e282L, 1e283L, 1e284L, 1e285L, 1e286L, 1e287L,
    1e288L, 1e289L, 1e290L, 1e291L, 1e292L, 1e293L, 1e294L, 1e295L, 1e296L, 1e297L, 1e298L, 1e299L,
    1e300L, 1e301L, 1e302L, 1e303L, 1e304L, 1e305L, 1e306L, 1e307L, 1e308L,
};
// Long double carries 64 bits or more where we build (x86's 80-bit, or 128-bit quad on ARM
// and in the browser); where it is plain double the near cases take the shortest digits.
constexpr bool kLongDoubleIsWider = std::numeric_limits<long double>::digits >= 64;

// How the decimal m * 10^k compares with S, the shortest decimal of `magnitude`: -1 below, 0
// equal, +1 above, 2 when it can't be told cheaply. m * 10^k, worked out in long double to a
// few units of 2^-64, either rounds to `magnitude` (then it lies in magnitude's rounding
// interval and, having at most 15 digits, is S itself: two such decimals never share a
// double) or to another double, which tells on which side of the interval - and so of S -
// it lies. A product too close to a rounding boundary to say is 2.
int CompareWithShortest(int64_t m, int k, double magnitude) {
  if (!kLongDoubleIsWider || k < -308 || k > 308) return 2;
  const long double power = kLongPowersOfTen[k < 0 ? -k : k];
  const long double product = k >= 0 ? static_cast<long double>(m) * power : static_cast<long double>(m) / power;
  constexpr long double kSlack = 0x1p-60L;
  const double low = static_cast<double>(product * (1.0L - kSlack));
  const double high = static_cast<double>(product * (1.0L + kSlack));
  if (low != high) return 2;
  return low == magnitude ? 0 : (low > magnitude ? 1 : -1);
}

// The amount cut to `precision` places (and to kShownDigits) after taking off `shift` powers
// of ten, as n units of 10^unitExponent (n at most 15 digits), without generating the
// shortest digits S first:
//   - The quotient q = amount / u is within q * 2^-53 of S / u (S lies within half a unit in
//     the last place of the amount) plus the rounding of the power and the division: a few
//     units of 2^-64 in long double, 2^-52 in plain double. Every integer farther than that
//     margin from q is on a known side of S / u.
//   - The integers inside the margin (usually none, at most two: round amounts like 1150 and
//     10^33, and one 15-digit cut of a huge amount in ten) are compared with S one by one
//     (CompareWithShortest).
// False when a comparison can't be told (rare): the caller then takes the shortest digits.
// floor(x) for 0 <= x < 2^52. In long double through the nearest double, settled with one
// comparison: the x87's own conversion to an integer reloads its control word twice, which
// costs more than the whole rest of a call.
// (x is never negative here, so truncation is the floor: one instruction, where std::floor
// is a library call without SSE 4.1.)
inline int64_t Floor(double x) { return static_cast<int64_t>(x); }
inline int64_t Floor(long double x) {
  auto n = static_cast<int64_t>(static_cast<double>(x));
  if (static_cast<long double>(n) > x) --n;  // the double rounded up past an integer
  return n;
}

// `compare`: settle the integers inside the margin; else false when there are any. Plain
// double goes first for everyday amounts (quick, and their quotients are small enough for
// its margin); near an integer long double follows, whose margin is some eight times
// narrower; only then the comparisons.
template <class Real>
bool CutAmountIn(double magnitude, bool negative, int unitExponent, uint64_t& cut, bool compare) {
  constexpr bool kWide = std::numeric_limits<Real>::digits >= 64;
  const int k = unitExponent < 0 ? -unitExponent : unitExponent;
  const Real unit = kWide ? static_cast<Real>(kLongPowersOfTen[k]) : static_cast<Real>(PowerOfTen(k));
  const Real quotient = unitExponent >= 0 ? Real(magnitude) / unit : Real(magnitude) * unit;
  const Real margin = quotient * (kWide ? Real(0x1p-52) : Real(0x1p-50));
  const int64_t lowest = Floor(quotient - margin);   // surely below S / u
  const int64_t highest = Floor(quotient + margin) + 1;  // surely above
  if (highest - lowest == 1) [[likely]] {
    cut = static_cast<uint64_t>(negative ? highest : lowest);
    return true;
  }
  if (!compare) return false;
  if (!negative) {
    // The largest n with n * u <= S.
    int64_t n = lowest;
    for (int64_t m = lowest + 1; m < highest; ++m) {
      const int side = CompareWithShortest(m, unitExponent, magnitude);
      if (side == 2) return false;
      if (side > 0) break;
      n = m;
    }
    cut = static_cast<uint64_t>(std::max<int64_t>(n, 0));
  } else {
    // Toward minus infinity: the smallest n with n * u >= S.
    int64_t n = highest;
    for (int64_t m = highest - 1; m > lowest && m >= 0; --m) {
      const int side = CompareWithShortest(m, unitExponent, magnitude);
      if (side == 2) return false;
      if (side < 0) break;
      n = m;
    }
    cut = static_cast<uint64_t>(n);
  }
  return true;
}

bool CutAmount(double magnitude, bool negative, int shift, int precision, int exponent, uint64_t& cut,
               int& unitExponent) {
  unitExponent = std::max(shift - precision, exponent - (kShownDigits - 1));
  if (unitExponent < -308 || unitExponent > 308) return false;
  if constexpr (kLongDoubleIsWider) {
    // A cut to all 15 digits (a huge amount past the last suffix) has a quotient near 10^15,
    // whose double margin nears one: straight to long double.
    const bool allDigits = unitExponent == exponent - (kShownDigits - 1);
    if (allDigits) return CutAmountIn<long double>(magnitude, negative, unitExponent, cut, true);
    return CutAmountIn<double>(magnitude, negative, unitExponent, cut, false) ||
           CutAmountIn<long double>(magnitude, negative, unitExponent, cut, true);
  }
  return CutAmountIn<double>(magnitude, negative, unitExponent, cut, true);
}

bool CutDigitsFast(double magnitude, bool negative, int shift, int precision, int exponent, DecimalDigits& out) {
  uint64_t n = 0;
  int unitExponent = 0;
  if (!CutAmount(magnitude, negative, shift, precision, exponent, n, unitExponent)) return false;
  IntegerDigits(n, shift - unitExponent, negative, out);
  return true;
}

// Two decimal digits at a time: "00" .. "99".
constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of n below 10^8, exactly eight of them (leading zeros kept), at `at`.
void WriteEightDigits(uint32_t n, char* at) {
  const uint32_t high = n / 10000, low = n % 10000;
  std::memcpy(at, kDigitPairs + (high / 100) * 2, 2);
  std::memcpy(at + 2, kDigitPairs + (high % 100) * 2, 2);
  std::memcpy(at + 4, kDigitPairs + (low / 100) * 2, 2);
  std::memcpy(at + 6, kDigitPairs + (low % 100) * 2, 2);
}

// The digits of n (at most 20), written at the end of `end`'s buffer; returns their count.
// Eight at a time in 32-bit halves, so the divisions don't wait on each other.
int WriteDigitsBackwards(uint64_t n, char* end) {
  char* p = end;
  while (n >= 100000000) {
    p -= 8;
    WriteEightDigits(static_cast<uint32_t>(n % 100000000), p);
    n /= 100000000;
  }
  auto rest = static_cast<uint32_t>(n);
  while (rest >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + (rest % 100) * 2, 2);
    rest /= 100;
  }
  if (rest >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + rest * 2, 2);
  } else {
    *--p = static_cast<char>('0' + rest);
  }
  return static_cast<int>(end - p);
}

// "<separator>000" over and over, for the longest integer part a double has: the zeros past a
// huge amount's digits go in with one copy. Rebuilt when the device's separator changes.
const char* ZeroGroups(char separator) {
  static constexpr int kGroups = 103;
  static char text[kGroups * 4];
  static char builtFor = 0;
  if (builtFor != separator) {
    for (int g = 0; g < kGroups; ++g) {
      text[4 * g] = separator;
      std::memcpy(text + 4 * g + 1, "000", 3);
    }
    builtFor = separator;
  }
  return text;
}

// n * 10^-f with the amount pattern, for amounts of at least one whole unit: the integer part
// grouped in threes (its places past n's digits are zeros: f < 0), then the point and the
// fraction without its trailing zeros. This is what IntegerDigits + WriteDigits print for
// such an amount, straight from n, and it is the path nearly every price on screen takes.
void WriteCutAmount(std::string& out, uint64_t n, int f, bool negative, const NumberFormat& format,
                    std::string_view suffix) {
  char digitBuffer[24];
  char* const digitsEnd = digitBuffer + sizeof(digitBuffer);
  const int count = WriteDigitsBackwards(n, digitsEnd);
  const char* const digits = digitsEnd - count;
  const int integerDigits = count - f;
  int fractionEnd = count;
  while (fractionEnd > integerDigits && digits[fractionEnd - 1] == '0') --fractionEnd;
  const int fractionDigits = fractionEnd > integerDigits ? fractionEnd - integerDigits : 0;
  const std::string_view group = format.groupSeparator;
  const std::string_view point = format.decimalSeparator;
  const int groups = (integerDigits - 1) / 3;
  const size_t length = (negative ? 1u : 0u) + static_cast<size_t>(integerDigits) + groups * group.size() +
                        (fractionDigits > 0 ? point.size() + static_cast<size_t>(fractionDigits) : 0u) +
                        suffix.size();
  // Straight into the caller's string: no copy of a long text.
  out.resize(length);
  char* p = out.data();
  if (negative) *p++ = '-';
  // The first group (one to three digits), then separator and three places at a time.
  int run = integerDigits - 3 * groups;
  int i = 0;
  for (; run > 0; --run, ++i) *p++ = i < count ? digits[i] : '0';
  if (group.size() == 1) {
    const char separator = group[0];
    const int wholeDigits = count < integerDigits ? count : integerDigits;
    for (; i + 3 <= wholeDigits; i += 3) {
      *p++ = separator;
      std::memcpy(p, digits + i, 3);
      p += 3;
    }
    if (i < integerDigits) {
      if (i < count) {  // a group that runs out of digits
        *p++ = separator;
        for (int k = 0; k < 3; ++k, ++i) *p++ = i < count ? digits[i] : '0';
      }
      const size_t bytes = static_cast<size_t>((integerDigits - i) / 3) * 4;
      std::memcpy(p, ZeroGroups(separator), bytes);
      p += bytes;
    }
  } else {
    for (; i < integerDigits;) {
      for (const char c : group) *p++ = c;
      for (int k = 0; k < 3; ++k, ++i) *p++ = i < count ? digits[i] : '0';
    }
  }
  if (fractionDigits > 0) {
    for (const char c : point) *p++ = c;
    std::memcpy(p, digits + integerDigits, static_cast<size_t>(fractionDigits));
    p += fractionDigits;
  }
  std::memcpy(p, suffix.data(), suffix.size());
}

// The player's choice (ShortScaleString::SetNotation); read by every call, set once a frame.
ShortScaleString::Notation gNotation = ShortScaleString::Notation::ShortScale;

// "1.25e12": one integer digit, the fraction cut as the short scale cuts it, "e" and the
// decimal exponent. The exponent is the amount's, even when a negative amount's cut carries
// (-9,999.5 is -10e3), as the short scale keeps its suffix.
template <class T>
void WriteScientific(TextSink& sink, T magnitude, bool negative, int precision, int exponent,
                     const NumberFormat& format) {
  DecimalPattern pattern = AmountPattern(precision);
  pattern.grouping = false;
  DecimalDigits digits;
  if (!std::is_same_v<T, double> ||
      !CutDigitsFast(static_cast<double>(magnitude), negative, exponent, precision, exponent, digits)) {
    ShortestDigits(negative ? -magnitude : magnitude, digits);
    exponent = digits.pointPosition - 1;
    CutSignificant(digits, kShownDigits);
    digits.pointPosition -= exponent;
  }
  WriteDigits(sink, digits, pattern, format);
  char text[8];
  const auto written = std::to_chars(text, text + sizeof(text), exponent);
  sink.Append('e');
  sink.Append(std::string_view(text, static_cast<size_t>(written.ptr - text)));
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

  if (suffixed && ShortScaleString::CurrentNotation() == ShortScaleString::Notation::Scientific) {
    WriteScientific(sink, magnitude, negative, precision, exponent, format);
    return Finish(out, sink);
  }

  // The everyday case: an amount with a suffix, cut straight into its text.
  if constexpr (std::is_same_v<T, double>) {
    uint64_t cut = 0;
    int unitExponent = 0;
    if (steps > 0 && CutAmount(magnitude, negative, 3 * steps, precision, exponent, cut, unitExponent) && cut > 0 &&
        suffixSeparator.empty()) [[likely]] {
      WriteCutAmount(out, cut, 3 * steps - unitExponent, negative, format, table[steps - 1]);
      return out;
    }
  }

  DecimalDigits digits;
  if (!std::is_same_v<T, double> ||
      !CutDigitsFast(static_cast<double>(magnitude), negative, 3 * steps, precision, exponent, digits)) {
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

void ShortScaleString::SetNotation(Notation notation) { gNotation = notation; }

ShortScaleString::Notation ShortScaleString::CurrentNotation() { return gNotation; }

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

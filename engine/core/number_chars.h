// number_chars.h - std::from_chars and std::to_chars for float and double, on every standard
// library we build with.
//
//   double value = 0.0;
//   const auto result = engine::FromChars(text.data(), text.data() + text.size(), value);
//   if (result.ec != std::errc() || result.ptr != text.data() + text.size()) ...;
//   char buffer[64];
//   const auto written = engine::ToChars(buffer, buffer + sizeof(buffer), 0.1f);   // "0.1"
//
// g++'s library has the floating-point conversions; the web toolchain's libc++ has only the
// integer ones. There:
// - FromChars keeps from_chars' rules on top of strtod: no leading blanks, no '+', no hex
//   ("0x1" reads as 0, stopping at the 'x'), out of range is result_out_of_range. strtod
//   follows the C locale, which is the only one a program of ours ever runs in.
// - ToChars writes fmt's shortest text that reads back as the same value (the digits are the
//   same as to_chars'; a big or small number may be written "1e+20" where to_chars would too,
//   a few in between differ in form only), and ToCharsScientific the same digits as
//   "d.ddde+XX", exactly as to_chars' scientific form.
#pragma once

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace engine {

// The strtod and fmt versions, kept apart so the tests can hold them against the standard
// library's on the desktop.
namespace portable {

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.' ||
                          *digits == 'i' || *digits == 'I' || *digits == 'n' || *digits == 'N'))
    return {first, std::errc::invalid_argument};
  // strtod would read "0x..." as hex; from_chars reads only the 0.
  if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    value = first == digits ? 0.0 : -0.0;
    return {digits + 1, std::errc()};
  }
  const std::string text(first, last);  // strtod needs the end marked
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0)) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  double wide = 0.0;
  std::from_chars_result result = FromChars(first, last, wide);
  if (result.ec != std::errc()) return result;
  if (std::isfinite(wide) && std::fabs(wide) > 3.4028234663852886e38) return {result.ptr, std::errc::result_out_of_range};
  value = static_cast<float>(wide);
  return result;
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  const auto written = fmt::format_to_n(first, static_cast<size_t>(last - first), "{}", value);
  if (written.size > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
  return {written.out, std::errc()};
}

// fmt's shortest text ("-0.00123", "1234.5", "5e-324", "inf") rewritten as "d.ddde+XX".
template <class T>
std::to_chars_result ToCharsScientific(char* first, char* last, T value) {
  const std::string shortest = fmt::format("{}", value);
  std::string out;
  size_t at = 0;
  if (at < shortest.size() && shortest[at] == '-') out += shortest[at++];
  if (!std::isfinite(value)) {
    out = shortest;
  } else {
    const size_t e = shortest.find('e');
    const std::string mantissa = shortest.substr(at, e == std::string::npos ? std::string::npos : e - at);
    int exponent = e == std::string::npos ? 0 : std::atoi(shortest.c_str() + e + 1);
    const size_t point = mantissa.find('.');
    std::string digits;
    for (const char c : mantissa)
      if (c != '.') digits += c;
    int pointPosition = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
    size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    pointPosition -= static_cast<int>(lead);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits != "0") exponent += pointPosition - 1;
    out += digits[0];
    if (digits.size() > 1) out += '.' + digits.substr(1);
    out += fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  }
  if (out.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
  return {std::copy(out.begin(), out.end(), first), std::errc()};
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  return std::to_chars(first, last, value);
}
template <class T>
std::to_chars_result ToCharsScientific(char* first, char* last, T value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}

#else

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return portable::FromChars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return portable::FromChars(first, last, value);
}
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  return portable::ToChars(first, last, value);
}
template <class T>
std::to_chars_result ToCharsScientific(char* first, char* last, T value) {
  return portable::ToCharsScientific(first, last, value);
}

#endif

}  // namespace engine

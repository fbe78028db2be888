// convert_big_number.h - production times and the tap reward in a fixed K/M/B scheme.
//
//   std::string timeText;
//   label.SetText(ConvertBigNumberToString(timeText, 2.5f));     // "2.50"
//   ConvertBigNumberToString(timeText, 1500000.0f);              // "1.5M"
//   ConvertBigNumberToString(timeText, int32_t{999});            // "999"
//
// Float form: below 1000 (negative values included) always two decimals ("0.00"); below 10^6
// thousands with up to two decimals and "K"; below 10^9 millions and "M"; else billions and
// "B". The decimals are rounded half away from zero on the float's decimal digits (1234.5 is
// 1.23K, 1235 is 1.24K, 999,999 is 1000K). No group separators; the decimal separator is the
// device's (CurrentNumberFormat()). Not-a-number prints "0.00", infinities "∞" and "-∞".
// Integer form: below 1000 the plain integer, otherwise the same K/M/B texts.
//
// Like the short-scale formatter these write into the caller's string and return a view of
// it; they allocate nothing once that string has room. Pass a float or an int32_t: a double
// argument is ambiguous on purpose (say which scheme you mean).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

std::string_view ConvertBigNumberToString(std::string& out, float n);
std::string_view ConvertBigNumberToString(std::string& out, int32_t n);

}  // namespace game

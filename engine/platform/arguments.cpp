/*
 * Walks the arguments with one cursor, next_, which NextFlag and Value both advance, so a flag's
 * value has to be read before the next NextFlag call. Number builds on Value, and the first
 * message kept by Fail blocks later reads.
 */
#include "engine/platform/arguments.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/number_chars.h"

namespace engine {

bool Arguments::NextFlag(std::string& flag) {
  if (Failed() || next_ >= args_.size()) return false;
  flag_ = args_[next_++];
  flag = flag_;
  return true;
}

bool Arguments::Value(std::string& out) {
  if (Failed()) return false;
  if (next_ >= args_.size()) {
    Fail(flag_ + " needs a value");
    return false;
  }
  out = args_[next_++];
  return true;
}

bool Arguments::Number(double low, double high, double& out, bool whole) {
  std::string text;
  if (!Value(text)) return false;
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = FromChars(text.data(), end, value);
  // The whole text has to parse: "12x" stops before end and fails. On failure out keeps its old
  // value.
  const bool ok = ec == std::errc() && ptr == end && std::isfinite(value) && value >= low &&
                  value <= high && (!whole || value == std::floor(value));
  if (!ok) {
    Fail(fmt::format("{} takes a {} from {} to {}, not '{}'", flag_, whole ? "whole number" : "number",
                     low, high, text));
    return false;
  }
  out = value;
  return true;
}

bool Arguments::Number(int low, int high, int& out) {
  double value = 0.0;
  if (!Number(low, high, value, true)) return false;
  // The range and whole-number checks have passed, so the cast loses nothing.
  out = static_cast<int>(value);
  return true;
}

void Arguments::Fail(std::string message) {
  if (!Failed()) error_ = std::move(message);
}

}  // namespace engine

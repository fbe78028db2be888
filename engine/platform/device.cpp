/*
 * Holds the parts of Device that need no platform: text checks on locales and links, and the
 * window's screen size. OpenUrl works in a fixed order: IsOpenableUrl judges the text alone, and
 * OpenUrl hands a link on to the platform's LaunchUrl only after it passes. Unusable input gives a
 * default, leaves the old value or returns false.
 */
#include "engine/platform/device.h"

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
// count as control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Only text is lowered, so prefix must already be lower case: a capital in it would never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

// For log lines: a link from outside may hold anything, but the log should stay one line.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out) {
    if (IsControl(c)) c = '?';
  }
  return out;
}

}  // namespace

std::string Device::LanguageFromLocale(std::string_view locale) {
  // Without a separator find_first_of gives npos and substr keeps the whole text. "C.UTF-8" leaves
  // "C", which is too short, so the answer is "en".
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
  if (language.size() < 2 || language.size() > 3) return "en";
  std::string result;
  for (const char c : language) {
    if (!IsAsciiLetter(c)) return "en";
    result += LowerAscii(c);
  }
  return result;
}

std::string Device::AppVersion() { return ISLAND_VERSION; }

void Device::SetScreenSize(glm::ivec2 size) {
  if (size.x <= 0 || size.y <= 0) {
    Log::Error(fmt::format("Device: ignored screen size {} x {}", size.x, size.y));
    return;
  }
  screenSize_ = size;
}

bool Device::IsOpenableUrl(std::string_view url) {
  for (const char c : url) {
    if (IsControl(c)) return false;
  }
  for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size();
  }
  return false;
}

bool Device::OpenUrl(std::string_view url) const {
  if (!IsOpenableUrl(url)) {
    Log::Error(fmt::format("Device: refused to open \"{}\": only http, https and mailto links",
                           Printable(url)));
    return false;
  }
  const bool started = LaunchUrl(std::string(url));
  if (!started) Log::Error(fmt::format("Device: could not open \"{}\"", Printable(url)));
  return started;
}

}  // namespace engine

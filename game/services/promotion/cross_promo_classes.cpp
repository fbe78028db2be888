/*
 * Reads the promotion server's JSON into plain records and offers the checks and clean-up their
 * values need. The parsers copy texts as they came, so a caller runs IsAllowedTargetUrl,
 * IsAllowedVideoPath or PlainText itself before using one. The campaign id and store link aren't
 * stored apart: QueryValue digs them out of the record's URLs at each call, while BuildQuery goes
 * the other way for outgoing requests. The functions share no state, so they need no order of
 * calls.
 */
#include "game/services/promotion/cross_promo_classes.h"

#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace game {
namespace {

std::string Text(const nlohmann::json& record, const char* name) {
  const auto found = record.find(name);
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in one pass and never looks at its own output again: "%2541" becomes "%41", not "A". A
// "%" without two hex digits after it is kept, so "5%" stays "5%".
std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool HasBlankOrControl(std::string_view text) {
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
  // count as blanks.
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::string AdPreset::CampaignID() const { return QueryValue(ImpressionURL, "campaignId"); }
std::string AdPreset::TargetAppURL() const { return QueryValue(ClickURL, "to"); }

std::optional<AdPreset> ParseAdPreset(std::string_view body) {
  // With exceptions off, bad JSON comes back as a discarded value. An object such as {} still
  // gives a record, with Success false and empty texts.
  const nlohmann::json record = nlohmann::json::parse(body, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return std::nullopt;
  AdPreset ad;
  const auto success = record.find("success");
  ad.Success = success != record.end() && success->is_boolean() && success->get<bool>();
  ad.ImpressionURL = Text(record, "impUrl");
  ad.ClickURL = Text(record, "clickUrl");
  if (const auto data = record.find("data"); data != record.end() && data->is_object()) {
    ad.Content.VideoURL = Text(*data, "videoUrl");
    ad.Content.GameTitle = Text(*data, "adTitle");
    ad.Content.ButtonTitle = Text(*data, "adButton");
  }
  return ad;
}

std::optional<GeoData> ParseGeoData(std::string_view body) {
  const nlohmann::json record = nlohmann::json::parse(body, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return std::nullopt;
  return GeoData{Text(record, "status"), Text(record, "countryCode"), Text(record, "query")};
}

std::string QueryValue(std::string_view url, std::string_view key) {
  if (const size_t question = url.find('?'); question != std::string_view::npos) url.remove_prefix(question + 1);
  if (const size_t hash = url.find('#'); hash != std::string_view::npos) url = url.substr(0, hash);
  while (!url.empty()) {
    const size_t end = url.find('&');
    const std::string_view pair = url.substr(0, end);
    const size_t equals = pair.find('=');
    // Decoding waits until the pair is split, so an encoded "&" stays inside its value:
    // "to=a%26b&x=1" gives "a&b" for "to". The first matching key wins.
    if (Decode(pair.substr(0, equals)) == key)
      return equals == std::string_view::npos ? std::string() : Decode(pair.substr(equals + 1));
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    url.remove_prefix(end + 1);
  }
  return {};
}

std::string BuildQuery(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string query;
  for (const auto& [key, value] : pairs) {
    query += query.empty() ? "?" : "&";
    query += PercentEncode(key) + "=" + PercentEncode(value);
  }
  return query;
}

bool IsAllowedTargetUrl(std::string_view url) {
  if (HasBlankOrControl(url)) return false;
  for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
      const char first = url[scheme.size()];
      return first != '/' && first != '@' && first != ':';
    }
  }
  return false;
}

bool IsAllowedVideoPath(std::string_view path) {
  // The path is appended to the server address, so it must begin with exactly one slash; "/" alone
  // names no clip and is refused too.
  if (path.size() < 2 || path.front() != '/' || path[1] == '/' || HasBlankOrControl(path)) return false;
  if (path.find("..") != std::string_view::npos || path.find('@') != std::string_view::npos ||
      path.find('\\') != std::string_view::npos || path.find('#') != std::string_view::npos)
    return false;
  return true;
}

std::string VideoFileName(std::string_view videoAddress) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const char c : videoAddress) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::string name = fmt::format("{:016x}", hash);
  // The query is cut off before the extension is sought: "/v/clip.mp4?r=1.5" ends in ".mp4", not
  // ".5". The hash above still covers the query.
  std::string_view last = videoAddress.substr(0, videoAddress.find('?'));
  if (const size_t slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  const size_t dot = last.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = last.substr(dot + 1);
    bool plain = !extension.empty() && extension.size() <= 5;
    for (const char c : extension) plain = plain && std::isalnum(static_cast<unsigned char>(c));
    if (plain) name += "." + std::string(extension);
  }
  return name;
}

std::string_view OsName() {
#if defined(__EMSCRIPTEN__)
  return "web";
#elif defined(__ANDROID__)
  // Tested before Linux because Android compilers define __linux__ as well.
  return "android";
#elif defined(__linux__)
  return "linux";
#elif defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  return "other";
#endif
}

// Drops everything from "<" through the next ">": "<b>Hi</b>" gives "Hi". An unclosed "<" swallows
// the rest, so "A < B" gives "A ". Bytes from 0x80 up are kept, which leaves UTF-8 letters whole.
std::string PlainText(std::string_view text) {
  std::string out;
  bool inTag = false;
  for (const char c : text) {
    if (c == '<') inTag = true;
    if (!inTag && c != '>' && static_cast<unsigned char>(c) >= 0x20) out += c;
    if (c == '>') inTag = false;
  }
  return out;
}

}  // namespace game

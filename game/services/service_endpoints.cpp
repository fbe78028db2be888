// service_endpoints.cpp - the address rule, the encoder and the settings reader.
#include "game/services/service_endpoints.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"

namespace game {

// Decides which addresses a service may use, encodes query values and reads one settings record at
// a time. The world overload of Read picks the folder and passes on to the other, which parses the
// file into data_; Text and Number then look fields up there and fall back to the caller's
// default. A failed load leaves data_ an empty object, so callers handle it exactly like unset
// fields.
bool AllowedEndpoint(std::string_view url) {
  // The cast keeps bytes from 0x80 up from counting as negative, and so as control characters,
  // where char is signed.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  if (url.starts_with("https://")) return url.size() > 8 && url[8] != '/';
  constexpr std::string_view kLocal = "http://127.0.0.1";
  if (!url.starts_with(kLocal)) return false;
  // "http://127.0.0.1.example.com" is someone else's host.
  return url.size() == kLocal.size() || url[kLocal.size()] == ':' || url[kLocal.size()] == '/';
}

std::string PercentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      // High four bits first, then the low four: '&' is 0x26 and becomes "%26".
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0f];
    }
  }
  return out;
}

std::string EndpointHost(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return "(no address)";
  // The search starts past "://" so those slashes don't end the host. Without a later delimiter
  // end is npos and the whole address is returned.
  const size_t end = url.find_first_of("/?#", scheme + 3);
  return std::string(url.substr(0, end));
}

ServiceRecord ServiceRecord::Read(std::string_view file, const std::string& settingsDir) {
  ServiceRecord record;
  record.file_ = file;
  std::filesystem::path dir = settingsDir;
  if (dir.empty()) {
    const char* content = std::getenv("ISLAND_CONTENT_DIR");
    dir = std::filesystem::path(content && *content ? content : ISLAND_CONTENT_DIR) / "settings";
  }
  std::ifstream in(dir / std::string(file));
  if (!in) {
    engine::Log::Error(fmt::format("settings/{}: can't be read; the service stays local", file));
    return record;
  }
  // With false as the last argument bad JSON throws nothing; it gives a discarded value, which
  // fails the object check below just as an array would.
  nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
  if (!data.is_object()) {
    engine::Log::Error(fmt::format("settings/{}: expected a JSON object; the service stays local", file));
    return record;
  }
  record.data_ = std::move(data);
  return record;
}

ServiceRecord ServiceRecord::Read(engine::World& world, std::string_view file) {
  const auto* dir = world.FindService<ServiceSettingsDir>();
  return Read(file, dir ? dir->path : std::string());
}

std::string ServiceRecord::Text(std::string_view field, std::string_view defaultValue) const {
  const auto it = data_.find(field);
  if (it == data_.end()) return std::string(defaultValue);
  if (it->is_string()) return it->get<std::string>();
  engine::Log::Error(fmt::format("settings/{}: \"{}\" should be a text", file_, field));
  return std::string(defaultValue);
}

double ServiceRecord::Number(std::string_view field, double defaultValue, double low, double high) const {
  const auto it = data_.find(field);
  if (it == data_.end()) return defaultValue;
  // Both limits are included, and a value outside them gives the default, not the nearer limit:
  // with 1 to 10, a 12 logs and returns defaultValue.
  if (it->is_number() && it->get<double>() >= low && it->get<double>() <= high) return it->get<double>();
  engine::Log::Error(fmt::format("settings/{}: \"{}\" should be a number from {} to {}", file_, field, low, high));
  return defaultValue;
}

}  // namespace game

// service_endpoints.h - what the outside services (consent, analytics, attribution) share: the
// rule for the addresses they may talk to, reading their settings records, and query encoding.
//
//   const ServiceRecord record = ServiceRecord::Read(world, "analytics.json");
//   const std::string url = record.Text("collectorUrl");        // "" when unset: stay local
//   if (!url.empty() && !AllowedEndpoint(url)) ... refuse, log the setting's name only
//   PercentEncode("a&b c")  -> "a%26b%20c"
//
// Every address is a setting in content/settings/, empty by default. An address is used only
// when it is https, or http to this machine (127.0.0.1, the tests' own servers), so nothing
// the player sends travels in the clear. Addresses are never logged whole: a query may carry
// something personal, so log lines name the setting instead.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace game {

// Where a world's service records are read from when it is not the content's settings folder
// (a test's own records).
struct ServiceSettingsDir {
  std::string path;
};

// https://<something>, or http://127.0.0.1 with an optional port and path.
bool AllowedEndpoint(std::string_view url);

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX, so a value can never end its parameter.
std::string PercentEncode(std::string_view value);

// "https://host/path?x" -> "https://host" : enough to say where a request went.
std::string EndpointHost(std::string_view url);

// One settings record of content/settings/ (the folder ISLAND_CONTENT_DIR names, else the
// build's). A missing or broken file reads as empty, with one error line naming the file;
// a field of the wrong type reads as its default, with one line naming the field.
class ServiceRecord {
 public:
  // `settingsDir` empty: the content's settings folder.
  static ServiceRecord Read(std::string_view file, const std::string& settingsDir = {});
  // The world's ServiceSettingsDir when it has one, else the content's settings folder.
  static ServiceRecord Read(engine::World& world, std::string_view file);

  std::string Text(std::string_view field, std::string_view defaultValue = {}) const;
  double Number(std::string_view field, double defaultValue, double low, double high) const;
  const nlohmann::json& Data() const { return data_; }

 private:
  std::string file_;
  nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace game

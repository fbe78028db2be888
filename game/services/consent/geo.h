// geo.h - the player's country, looked up once from an IP-geolocation service.
//
//   GEO::Instance(world)->Launch([] { ... });   // ends with a code or "None", success or not
//   GEO::IsEuropeanCountry(GEO::LastGeoCode(world));
//
// The address is "geoUrl" of content/settings/consent.json: empty by default (nothing is
// asked; the code is "None"), used only when https or this machine. The answer's
// {"ip": {"ip": ..., "country_code": ...}} gives the code; the public address it also carries
// is the player's: it stays in memory and never reaches the log or the save. A failure (no
// answer, an HTTP error, garbage, a code that is not two letters) logs why, without the body,
// and ends with IP "0.0.0.0" and code "None". The frame never waits: the request is the HTTP
// layer's.
//
// Saved key: "LastGeoCode" (text, "None" by default), written only when it changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/component.h"

namespace game {

class GEO final : public engine::Component {
 public:
  static constexpr std::string_view LastGeoCodeKey = "LastGeoCode";
  static constexpr double kTimeoutSeconds = 10.0;

  enum class GEOCode : int { ANY = 0, EN = 1, CH = 2 };

  struct GeoData {
    std::string IP;    // the player's public address: memory only
    std::string Code;  // two letters, or "None"
  };
  struct GeoInfo {
    GeoData Data;
  };

  GeoInfo Info;

  static GEO* Instance(engine::World& world);
  static std::string LastGeoCode(engine::World& world);

  // Starts the lookup; `callback` (may be empty) runs when it ends. A lookup already running
  // takes the new callback in place of its own.
  void Launch(std::function<void()> callback);
  bool Running() const { return running_; }
  bool IsCountry(GEOCode code) const;
  static bool IsEuropeanCountry(std::string_view code);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Finish(std::string ip, std::string code);

  std::function<void()> callback_;
  bool running_ = false;
  bool duplicate_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game

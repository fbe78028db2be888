// geo.cpp - the lookup and the region tests.
#include "game/services/consent/geo.h"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "game/core/utility_helper.h"
#include "game/services/consent/gdpr.h"
#include "game/services/service_endpoints.h"

namespace game {
namespace {

// Looks up the player's country code, keeps it in memory and in the save, and tells whether a code
// is on the European list below. A lookup starts in Launch and ends in Finish, which clears
// running_, stores the result and only then runs the callback, so the callback can already read
// the new code. OnStart launches the first lookup, and its callback passes the news to the consent
// window and the privacy button.
constexpr std::array<std::string_view, 27> kEuropean = {"AT", "BE", "BG", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                        "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT",
                                                        "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};

// The size test comes first, so both indexes exist: "DE" passes, "D1" and "DEU" do not.
bool TwoLetters(std::string_view code) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

}  // namespace

GEO* GEO::Instance(engine::World& world) { return world.FindFirst<GEO>(true); }

std::string GEO::LastGeoCode(engine::World& world) {
  return UtilityHelper::SaveStore(world).GetString(LastGeoCodeKey, "None");
}

// The instance that FindFirst returns stays. Any other marks itself before asking for its
// destruction, so its OnStart launches no second lookup.
void GEO::OnCreate() {
  if (Instance(GetWorld()) != this) {
    duplicate_ = true;
    GetWorld().Destroy(&Object());
    return;
  }
  if (!Object().Parent()) GetWorld().MarkPersistent(&Object());
}

void GEO::OnStart() {
  if (duplicate_) return;
  // The start-up's lookup: a first start in the European region asks for consent as soon as
  // a location can show the window.
  Launch([world = &GetWorld()] {
    // Both are searched for when the lookup ends, not when it starts, and either may be absent
    // from the scene by then.
    if (GDPR* gdpr = GDPR::Instance(*world)) gdpr->AskOnFirstLaunch();
    if (GDPRButton* button = GDPRButton::Instance(*world)) button->Redraw();
  });
}

void GEO::Launch(std::function<void()> callback) {
  // Stored before the running_ test, so a call during a request swaps the callback without sending
  // a second request.
  callback_ = std::move(callback);
  if (running_) return;
  const ServiceRecord record = ServiceRecord::Read(GetWorld(), "consent.json");
  const std::string url = record.Text("geoUrl");
  const double timeout = record.Number("requestTimeout", kTimeoutSeconds, 0.1, 120.0);
  // This and the two exits below finish inside Launch itself: the callback runs before Launch
  // returns.
  if (url.empty()) {
    Finish({}, {});
    return;
  }
  if (!AllowedEndpoint(url)) {
    engine::Log::Error("settings/consent.json: \"geoUrl\" is neither https nor this machine; the region stays unknown");
    Finish({}, {});
    return;
  }
  auto* http = GetWorld().FindService<engine::HttpClient>();
  if (!http) {
    Finish({}, {});
    return;
  }
  running_ = true;
  // The answer may come after this component is gone; the expired weak pointer then stops the
  // handler before it touches any member.
  const std::weak_ptr<bool> alive = alive_;
  http->Get(url, timeout, [this, alive](const engine::HttpResponse& response) {
    if (alive.expired()) return;
    if (!response.ok) {
      // The body may hold the player's address: only the reason goes to the log.
      engine::Log::Error(fmt::format("Region lookup failed: {}",
                                     response.statusCode ? fmt::format("HTTP {}", response.statusCode) : "no answer"));
      Finish({}, {});
      return;
    }
    // With exceptions turned off, garbage parses to a discarded value, which is not an object and
    // so ends in the error branch below.
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    const nlohmann::json* ip = body.is_object() && body.contains("ip") && body["ip"].is_object() ? &body["ip"] : nullptr;
    if (!ip || !ip->contains("ip") || !(*ip)["ip"].is_string() || !ip->contains("country_code") ||
        !(*ip)["country_code"].is_string()) {
      engine::Log::Error("Region lookup failed: the answer has no \"ip\" record with \"ip\" and \"country_code\"");
      Finish({}, {});
      return;
    }
    Finish((*ip)["ip"].get<std::string>(), (*ip)["country_code"].get<std::string>());
  });
}

void GEO::Finish(std::string ip, std::string code) {
  running_ = false;
  // An empty address means the failure was already dealt with by the caller, so only a bad code is
  // logged here.
  if (ip.empty() || !TwoLetters(code)) {
    if (!ip.empty()) engine::Log::Error("Region lookup: the country code is not two letters; the region stays unknown");
    ip = "0.0.0.0";
    code = "None";
  }
  Info.Data.IP = std::move(ip);
  Info.Data.Code = std::move(code);
  engine::Log::Info("Region lookup: " + Info.Data.Code);
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (store.GetString(LastGeoCodeKey, "None") != Info.Data.Code) store.SetString(LastGeoCodeKey, Info.Data.Code);
  // Moved out and cleared before the call, so a callback that calls Launch again does not have its
  // new callback wiped.
  std::function<void()> callback = std::move(callback_);
  callback_ = nullptr;
  if (callback) callback();
}

bool GEO::IsCountry(GEOCode code) const {
  if (code == GEOCode::CH) {
    const auto* device = GetWorld().FindService<engine::Device>();
    if (device && device->SystemLanguage() == "zh") return true;
  }
  if (code == GEOCode::ANY) return true;
  return Info.Data.Code == (code == GEOCode::EN ? "EN" : "CH");
}

// The match is exact, so "None" gives false: an unknown region counts as not European.
bool GEO::IsEuropeanCountry(std::string_view code) {
  for (const std::string_view european : kEuropean)
    if (european == code) return true;
  return false;
}

}  // namespace game

// veltrano_more.h - the cross-promotion window (window 18): a short video of another of our
// games, its title and a button to its store page.
//
//   VeltranoMore* promotion = VeltranoMore::Instance();
//   promotion->Play(0);     // ask the server for a campaign; show it when there is one
//   promotion->Play(5);     // ... and hide it again 5 s after it shows
//   promotion->Click();     // the window's button: report the click, open the store page
//
// The road of a Play: Offline -> Loading (geo lookup once per process, then the campaign from
// "<server>/ad/<bundle id>?ip=..&geo=..&os=..") -> the clip is downloaded once into the cache
// folder under a hashed name -> the window opens (its height 0 -> kOpenHeight in 1 s), the
// clip loops in it, an impression is reported -> Playing. Hide() closes it in 1 s -> Offline.
// Every failure on the way (no network, no server set, an answer that isn't a campaign, no
// campaign, a failed download, a refused path) ends in Offline, so the next Play can start
// again. A clip the platform can't play (a file the browser's video element refuses) still
// shows the title, the button and the still picture.
//
// Safety: endpoints must be https (or http to 127.0.0.1, for tests); every query value is
// percent-encoded; the store page opens only for http and https links; the server's video path
// must stay on the server; the device's address and country are sent, never logged.
// Settings (content/settings/promotion.json): "ServerAdress", "GeoUrl" (both empty by default:
// no promotion), "BundleId", "TimeoutSeconds". Report counters: "promotionsShown",
// "promotionClicks".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/time/routine.h"
#include "engine/video/video_source.h"
#include "game/services/promotion/cross_promo_classes.h"

namespace engine {
class Button;
class Label;
class SceneObject;
class TextureImage;
}  // namespace engine

namespace game {

class VeltranoMore : public engine::Component {
 public:
  static constexpr int kWindow = 18;
  static constexpr float kOpenHeight = 258.0f;
  static constexpr float kOpenSeconds = 1.0f;
  static constexpr float kWatchdogSeconds = 5.0f;

  // ---- authored ----
  engine::Handle<engine::TextureImage> CrossPromoPlayer;  // the clip's picture
  engine::Handle<engine::SceneObject> VideoPlayerWindow;  // the window's rectangle (height animated)
  engine::Handle<engine::Label> GameTitle;
  engine::Handle<engine::Label> ButtonTitle;
  engine::Handle<engine::Button> _button;                 // the window's button: Click()
  engine::Handle<engine::Button> _closeButton;            // Hide()
  bool _relaunchWhenOffline = false;  // the watchdog plays again 5 s after each close

  // ---- settings (content/settings/promotion.json; tests set them directly) ----
  std::string serverAddress;  // empty: no promotion
  std::string geoUrl;         // empty: the fallback geo record
  std::string bundleId = "com.island.idle";
  double timeoutSeconds = 10.0;
  std::string cacheFolder;    // where clips are kept; empty: the save folder's promotion/

  static VeltranoMore* Instance();

  void Load(engine::Fields& fields) override;

  void Play(float closeTime);
  void Launch();
  void Hide();
  void Click();
  void CheckOfflineStatus();

  CrossPromoStatus Status() const { return status_; }
  const std::optional<AdPreset>& CurrentAd() const { return currentAd_; }
  const std::optional<GeoData>& UserGeoData() const;
  // The last request's address and whether the clip was decoded (tests).
  const std::string& LastRequestUrl() const { return lastRequestUrl_; }
  bool IsVideoPlaying() const { return video_ != nullptr; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  void Send(const std::string& branch, Pairs params, std::function<void(bool ok, const std::string& body)> done);
  void GetGeoInformation(std::function<void()> done);
  void GetAd();
  void PlayCampaign();
  void ShowWindow(const std::string& videoFile);
  void SendImpression();
  void SendClick();
  void GoOffline(std::string_view why);
  void ReadSettings();
  std::string CacheFolder() const;
  engine::Routine HideAfter(float seconds);
  engine::Routine Watchdog();

  CrossPromoStatus status_ = CrossPromoStatus::Offline;
  std::optional<AdPreset> currentAd_;
  std::unique_ptr<engine::VideoSource> video_;
  double videoClock_ = 0.0;   // seconds of clip time since the shown frame
  std::string lastRequestUrl_;
  engine::RoutineHandle hideRoutine_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers check it first
};

}  // namespace game

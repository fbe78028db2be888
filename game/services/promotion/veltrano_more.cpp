/*
 * Runs one promotion at a time as a chain of HTTP callbacks: Play leads to Launch, then the geo
 * lookup, the campaign request, the clip download and ShowWindow, after which OnFrame feeds
 * pictures until Hide. status_ steers it all: Play starts only from Offline, and OnFrame draws
 * only while Playing. currentAd_ carries the campaign from GetAd to the window, the reports and
 * the click. Answers may arrive after the component is gone, so callbacks test the shared alive_
 * flag before they touch it.
 */
#include "game/services/promotion/veltrano_more.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/object/single_instance.h"
#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_image.h"
#include "engine/ui/ui_transform.h"
#include "engine/video/video_source.h"
#include "game/core/event_counters.h"
#include "game/features/saves/save_backups.h"

namespace game {
namespace {

// Each branch ends in a slash because Send puts the bundle id straight after it.
constexpr std::string_view kAdBranch = "ad/";
constexpr std::string_view kImpressionBranch = "cpm/";
constexpr std::string_view kClickBranch = "cpc/";

// The device's geo record, asked for once per run (a failed lookup keeps the fallback).
struct PromotionGeo {
  // Empty means not asked yet. Once filled, even with the fallback, it stops further lookups in
  // this world.
  std::optional<GeoData> data;
};

// Creates the record on first use, so even the const UserGeoData() may add the service to the
// world.
PromotionGeo& GeoOf(engine::World& world) {
  if (auto* geo = world.FindService<PromotionGeo>()) return *geo;
  return *world.SetService(std::make_unique<PromotionGeo>());
}

// Lets callers add their own "/" without doubling it: "host//" becomes "host".
std::string WithoutTrailingSlash(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

VeltranoMore* VeltranoMore::Instance() {
  static engine::SingleInstance<VeltranoMore> instance;
  return instance.Get();
}

const std::optional<GeoData>& VeltranoMore::UserGeoData() const { return GeoOf(GetWorld()).data; }

void VeltranoMore::Load(engine::Fields& f) {
  f.Ref("CrossPromoPlayer", CrossPromoPlayer);
  f.Ref("VideoPlayerWindow", VideoPlayerWindow);
  f.Ref("GameTitle", GameTitle);
  f.Ref("ButtonTitle", ButtonTitle);
  f.Ref("_button", _button);
  f.Ref("_closeButton", _closeButton);
  _relaunchWhenOffline = f.Bool("_relaunchWhenOffline", _relaunchWhenOffline);
}

void VeltranoMore::OnCreate() {
  ReadSettings();
  if (engine::Button* button = _button.Get()) button->onClick.Subscribe(Lifetime(), [this] { Click(); });
  if (engine::Button* button = _closeButton.Get()) button->onClick.Subscribe(Lifetime(), [this] { Hide(); });
}

void VeltranoMore::ReadSettings() {
  const char* content = std::getenv("ISLAND_CONTENT_DIR");
  // The environment variable wins over the built-in folder; set but empty, it counts as unset.
  const std::filesystem::path file =
      std::filesystem::path(content && *content ? content : ISLAND_CONTENT_DIR) / "settings" / "promotion.json";
  std::ifstream in(file);
  if (!in) return;  // no settings: no promotion
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  if (!record.is_object()) {
    engine::Log::Error("settings/promotion.json is not a JSON object; no promotion is shown");
    return;
  }
  // A missing or non-text member leaves the field's present value, so a settings file may name
  // only what it changes.
  const auto text = [&record](const char* name, const std::string& fallback) {
    const auto found = record.find(name);
    return found != record.end() && found->is_string() ? found->get<std::string>() : fallback;
  };
  serverAddress = text("ServerAdress", serverAddress);
  geoUrl = text("GeoUrl", geoUrl);
  bundleId = text("BundleId", bundleId);
  // Keeps the wait between 1 and 60 seconds: 0 becomes 1 and 300 becomes 60. Without a number the
  // present value stays.
  if (const auto timeout = record.find("TimeoutSeconds"); timeout != record.end() && timeout->is_number())
    timeoutSeconds = std::clamp(timeout->get<double>(), 1.0, 60.0);
}

void VeltranoMore::OnEnable() {
  status_ = CrossPromoStatus::Offline;
  if (engine::SceneObject* window = VideoPlayerWindow.Get()) window->SetActive(false);
}

// Callbacks hold only a weak reference, which still locks between this call and the destructor;
// the false value turns them away in that gap as well.
void VeltranoMore::OnDestroy() { *alive_ = false; }

// ---- [play] --------------------------------------------------------------------------------

void VeltranoMore::Play(float closeTime) {
  // Calls during loading, showing or the closing animation are ignored, since status_ leaves
  // Offline in Launch and returns only when a failure or Hide has finished.
  if (status_ != CrossPromoStatus::Offline) return;
  if (engine::SceneObject* window = VideoPlayerWindow.Get(); window && window->ActiveSelf()) {
    engine::TweenManager::Of(GetWorld()).KillTarget(window);
    window->SetActive(false);
    video_.reset();
  }
  // A timer left from an earlier Play would otherwise close this showing too early.
  StopRoutine(hideRoutine_);
  Launch();
  // Launch may fail at once and leave Offline, in which case no timer is needed. With a closeTime
  // of 0 or less the window stays until something else calls Hide.
  if (closeTime > 0.0f && status_ != CrossPromoStatus::Offline) hideRoutine_ = StartRoutine(HideAfter(closeTime));
}

engine::Routine VeltranoMore::HideAfter(float seconds) {
  co_await engine::Seconds(seconds);
  Hide();
}

// Checks everything the chain relies on before leaving Offline. The later steps use the HTTP
// client without testing for null, so its check must stay ahead of them.
void VeltranoMore::Launch() {
  const engine::Device* device = GetWorld().FindService<engine::Device>();
  if (!device || !device->IsNetworkReachable()) return GoOffline("no network");
  if (serverAddress.empty()) return GoOffline("no promotion server is set");
  if (!AllowedEndpoint(serverAddress)) return GoOffline("the promotion server is neither https nor this machine");
  if (!GetWorld().FindService<engine::HttpClient>()) return GoOffline("no HTTP client");
  // Set before the lookup, because a known geo record makes GetGeoInformation go on to GetAd
  // within this same call.
  status_ = CrossPromoStatus::Loading;
  GetGeoInformation([this] { GetAd(); });
}

void VeltranoMore::GoOffline(std::string_view why) {
  // Stays silent only when already Offline with no reason given. Launch's early refusals happen
  // while still Offline, but they carry a reason and so are logged.
  if (status_ != CrossPromoStatus::Offline || !why.empty())
    engine::Log::Info(fmt::format("Promotion: nothing shown ({})", why));
  status_ = CrossPromoStatus::Offline;
}

// Calls done exactly where the record becomes known: at once if it is stored or can't be asked
// for, otherwise from the HTTP answer. A failed lookup also goes on, with the fallback values, so
// geo trouble never blocks a campaign.
void VeltranoMore::GetGeoInformation(std::function<void()> done) {
  PromotionGeo& geo = GeoOf(GetWorld());
  if (geo.data) return done();
  if (geoUrl.empty() || !AllowedEndpoint(geoUrl)) {
    if (!geoUrl.empty()) engine::Log::Error("Promotion: the geo endpoint is neither https nor this machine; not asked");
    geo.data = GeoData::Fallback();
    return done();
  }
  const std::weak_ptr<bool> alive = alive_;
  engine::World* world = &GetWorld();
  GetWorld().FindService<engine::HttpClient>()->Get(
      geoUrl, timeoutSeconds, [alive, world, done = std::move(done)](const engine::HttpResponse& response) {
        // The record belongs to the world, not to this window, so it is stored before the alive
        // test; a later window can use it even if this one has gone.
        PromotionGeo& geo = GeoOf(*world);
        std::optional<GeoData> parsed = response.ok ? ParseGeoData(response.body) : std::nullopt;
        // The answer holds the device's public address: only its status goes to the log.
        if (parsed) {
          engine::Log::Info(fmt::format("Promotion: geo lookup answered \"{}\"", PlainText(parsed->Status)));
          geo.data = std::move(parsed);
        } else {
          engine::Log::Error(fmt::format("Promotion: geo lookup failed ({}); requests carry no address",
                                         response.ok ? "not a geo record" : response.error));
          geo.data = GeoData::Fallback();
        }
        if (!alive.expired() && *alive.lock()) done();
      });
}

// Adds ip, geo and os after the caller's own pairs, then sends a GET. With branch "ad/" and bundle
// "game" the base is "<server>/ad/game". done also runs on failure, with ok false, and may be null
// when nobody needs the answer. Callers must have made sure that an HTTP client exists.
void VeltranoMore::Send(const std::string& branch, Pairs params,
                        std::function<void(bool ok, const std::string& body)> done) {
  const GeoData geo = GeoOf(GetWorld()).data.value_or(GeoData::Fallback());
  params.emplace_back("ip", geo.IpAddress);
  params.emplace_back("geo", geo.CountryCode);
  params.emplace_back("os", std::string(OsName()));
  const std::string base = WithoutTrailingSlash(serverAddress) + "/" + branch + PercentEncode(bundleId);
  lastRequestUrl_ = base + BuildQuery(params);
  // The query carries the device's address: the log names the branch only.
  engine::Log::Info(fmt::format("Server Request: {}", base));
  const std::weak_ptr<bool> alive = alive_;
  GetWorld().FindService<engine::HttpClient>()->Get(
      lastRequestUrl_, timeoutSeconds, [alive, done = std::move(done)](const engine::HttpResponse& response) {
        if (!response.ok) {
          engine::Log::Error(fmt::format("Promotion: the server did not answer well: {}", response.error));
        } else {
          engine::Log::Info(fmt::format("Server Responce: {} bytes", response.body.size()));
        }
        if (done && !alive.expired() && *alive.lock()) done(response.ok, response.body);
      });
}

void VeltranoMore::GetAd() {
  // Capturing this is possible because Send tests alive_ before it calls back.
  Send(std::string(kAdBranch), {}, [this](bool ok, const std::string& body) {
    if (ok) {
      if (std::optional<AdPreset> ad = ParseAdPreset(body)) {
        currentAd_ = std::move(ad);
      } else {
        engine::Log::Error("Promotion: the campaign answer is not a campaign record");
      }
    }
    // A well-formed answer can still say there is no campaign: its Success is false, and the road
    // ends in Offline.
    if (currentAd_ && currentAd_->Success) return PlayCampaign();
    engine::Log::Info("Ad for this app not find!");
    GoOffline("");
  });
}

// Needs currentAd_ to be set, as GetAd ensures. The cache name comes from the full address, so a
// changed path gives a new file and a new download, while a clip already on disk is shown without
// any request.
void VeltranoMore::PlayCampaign() {
  const std::string& path = currentAd_->Content.VideoURL;
  if (!IsAllowedVideoPath(path)) return GoOffline("the campaign's video path leaves the server");
  const std::string address = WithoutTrailingSlash(serverAddress) + path;
  const std::filesystem::path folder = CacheFolder();
  const std::filesystem::path file = folder / VideoFileName(address);
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) return ShowWindow(file.string());

  const std::weak_ptr<bool> alive = alive_;
  GetWorld().FindService<engine::HttpClient>()->Get(
      address, timeoutSeconds, [this, alive, folder, file](const engine::HttpResponse& response) {
        // Must come first: everything below uses members through this.
        if (alive.expired() || !*alive.lock()) return;
        // An empty body counts as a failure; stored, it would be found as a regular file next time
        // and taken for the clip.
        if (!response.ok || response.body.empty()) {
          engine::Log::Error(fmt::format("Promotion: the video download failed: {}",
                                         response.ok ? "empty answer" : response.error));
          return GoOffline("no video");
        }
        // Written beside its name and renamed, so a half file is never taken for the clip.
        std::error_code fileError;
        std::filesystem::create_directories(folder, fileError);
        const std::filesystem::path partial = file.string() + ".part";
        {
          // The inner block closes the stream before the rename, so buffered bytes are written out
          // and no open handle stands in the way.
          std::ofstream out(partial, std::ios::binary | std::ios::trunc);
          out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
          if (!out) fileError = std::make_error_code(std::errc::io_error);
        }
        if (!fileError) std::filesystem::rename(partial, file, fileError);
        if (fileError) {
          std::filesystem::remove(partial, fileError);
          engine::Log::Error(fmt::format("Promotion: the video could not be kept in {}", folder.string()));
          return GoOffline("no video");
        }
        // Hide may have been called during the download and set Offline. The clip stays in the
        // cache for next time, but the window isn't opened.
        if (status_ == CrossPromoStatus::Offline) return;
        ShowWindow(file.string());
      });
}

// Takes the set folder first, then a "promotion" folder beside the backups (backups in
// "saves/backups" give "saves/promotion"), and the system's temporary folder last.
std::string VeltranoMore::CacheFolder() const {
  if (!cacheFolder.empty()) return cacheFolder;
  if (const SaveBackups* backups = SaveBackups::Find(GetWorld())) return (backups->Folder().parent_path() / "promotion").string();
  return (std::filesystem::temp_directory_path() / "island-promotion").string();
}

void VeltranoMore::ShowWindow(const std::string& videoFile) {
  const AdDataPreset& content = currentAd_->Content;
  if (engine::Label* label = GameTitle.Get()) label->SetText(PlainText(content.GameTitle));
  if (engine::Label* label = ButtonTitle.Get()) label->SetText(PlainText(content.ButtonTitle));
  std::string error;
  // A null video isn't a failure: the window still opens and is reported, and OnFrame then has
  // nothing to do.
  video_ = engine::OpenPlatformVideo(videoFile, error);
  if (!video_) engine::Log::Info(fmt::format("Promotion: the clip is shown as a still picture ({})", error));
  videoClock_ = 0.0;
  if (engine::TextureImage* picture = CrossPromoPlayer.Get()) {
    engine::UiTexture& texture = picture->Texture();
    // Clears the pixels a previous clip may have left, so they aren't shown under the new title.
    texture.pixels.clear();
    if (video_ && video_->NextFrame(texture.pixels)) {
      texture.width = video_->Width();
      texture.height = video_->Height();
      ++texture.version;
    }
  }
  if (engine::SceneObject* window = VideoPlayerWindow.Get()) {
    engine::UiTransform& rect = engine::UiTransform::Of(*window);
    const glm::vec2 size = rect.SizeDelta();
    // The height goes to 0 before the window is activated; otherwise it could flash at its old
    // height before the tween takes over.
    rect.SetSizeDelta({size.x, 0.0f});
    window->SetActive(true);
    engine::TweenManager::Of(GetWorld())
        .Float(window, 0.0f, kOpenHeight, kOpenSeconds,
               [&rect](float height) { rect.SetSizeDelta({rect.SizeDelta().x, height}); })
        .SetOwner(Lifetime());
  }
  // From here on OnFrame advances the clip and Play is refused.
  status_ = CrossPromoStatus::Playing;
  EventCounters::Of(GetWorld()).Add("promotionsShown");
  SendImpression();
}

void VeltranoMore::OnFrame() {
  if (!video_ || status_ != CrossPromoStatus::Playing) return;
  engine::TextureImage* picture = CrossPromoPlayer.Get();
  if (!picture) return;
  videoClock_ += GetWorld().GetClock().RealDeltaTime();
  if (videoClock_ < video_->FrameSeconds()) return;
  // Shows at most one picture per game frame and keeps the remainder. With 0.04 s per picture, a
  // clock of 0.13 leaves 0.01: one picture is shown and the other two steps are dropped, so a slow
  // game slows the clip instead of making it catch up.
  videoClock_ = std::fmod(videoClock_, video_->FrameSeconds());
  engine::UiTexture& texture = picture->Texture();
  // The clip loops; one that can't go round again keeps its last picture.
  if (video_->NextFrame(texture.pixels) || (video_->Rewind() && video_->NextFrame(texture.pixels))) {
    texture.width = video_->Width();
    texture.height = video_->Height();
    ++texture.version;
  } else {
    // Later frames then return at the first test, while the window stays open and Playing.
    video_.reset();
  }
}

void VeltranoMore::Hide() {
  engine::SceneObject* window = VideoPlayerWindow.Get();
  // Runs at once or at the end of the tween, so it fetches the window again rather than trust the
  // earlier pointer. Offline comes last, which is why Play is ignored until the window has shut.
  const auto closed = [this] {
    video_.reset();
    if (engine::SceneObject* shown = VideoPlayerWindow.Get()) shown->SetActive(false);
    status_ = CrossPromoStatus::Offline;
  };
  // With no open window there is nothing to animate. This is also how Hide calls off a promotion
  // whose clip is still downloading.
  if (!window || !window->ActiveSelf()) return closed();
  engine::UiTransform& rect = engine::UiTransform::Of(*window);
  engine::TweenManager::Of(GetWorld())
      .Float(window, rect.SizeDelta().y, 0.0f, kOpenSeconds,
             [&rect](float height) { rect.SetSizeDelta({rect.SizeDelta().x, height}); })
      .SetOwner(Lifetime())
      .OnComplete(closed);
}

// ---- [reports] -----------------------------------------------------------------------------

void VeltranoMore::SendImpression() {
  Send(std::string(kImpressionBranch), {{"campaignId", currentAd_ ? currentAd_->CampaignID() : ""}}, nullptr);
}

void VeltranoMore::SendClick() {
  const std::string target = currentAd_ ? currentAd_->TargetAppURL() : std::string();
  Send(std::string(kClickBranch), {{"campaignId", currentAd_ ? currentAd_->CampaignID() : ""}, {"to", target}}, nullptr);
}

void VeltranoMore::Click() {
  EventCounters::Of(GetWorld()).Add("promotionClicks");
  const std::string target = currentAd_ ? currentAd_->TargetAppURL() : std::string();
  // Send uses the HTTP client unchecked, so the report is skipped when there is none or the server
  // address is refused; the store page can still open.
  if (!serverAddress.empty() && AllowedEndpoint(serverAddress) && GetWorld().FindService<engine::HttpClient>())
    SendClick();
  // The link is the decoded "to" value chosen by the server, so it is tested right before it
  // leaves the game. The press has been counted and reported by then, whether or not the link is
  // accepted.
  if (!IsAllowedTargetUrl(target)) {
    engine::Log::Error("Promotion: the campaign's store link is not an http or https address; not opened");
    return;
  }
  if (const engine::Device* device = GetWorld().FindService<engine::Device>()) device->OpenUrl(target);
}

// ---- [watchdog] ----------------------------------------------------------------------------

void VeltranoMore::CheckOfflineStatus() { StartRoutine(Watchdog()); }

engine::Routine VeltranoMore::Watchdog() {
  for (;;) {
    // Waits for Offline, then five seconds more, and tests again because a Play may have begun
    // meanwhile. If a relaunch fails at once, the next try comes after another five seconds.
    co_await engine::Until([this] { return status_ == CrossPromoStatus::Offline; });
    co_await engine::Seconds(kWatchdogSeconds);
    // Relaunching is a choice of the content: without it the watchdog only watches, so a
    // closed promotion doesn't come back every five seconds.
    if (_relaunchWhenOffline && status_ == CrossPromoStatus::Offline) Play(0);
    co_await engine::NextFrame();
  }
}

}  // namespace game

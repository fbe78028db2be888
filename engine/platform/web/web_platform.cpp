// The browser's answers of platform.h.
//
// There is no file system to keep anything in: the "save folder" is only a name, and what
// is kept under it lives in the page's local storage (see web_preference_store.cpp and the
// device id in web_device.cpp), so it survives reloads and closed tabs of the same site.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/platform.h"
#include "engine/video/video_source.h"
#include "engine/platform/web/web_device.h"
#include "engine/platform/web/web_http_client.h"
#include "engine/platform/web/web_preference_store.h"
#include "engine/prefs/preference_store.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, web_can_vibrate, (), {
  return (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') ? 1 : 0;
});
EM_JS(void, web_vibrate, (int milliseconds), {
  try { navigator.vibrate(milliseconds); } catch (e) {}
});
// clang-format on

// A phone's vibration motor has one strength: any pulse of some strength buzzes for its
// length, a weak one not at all (the browser gives no finer control).
class VibrationDevice final : public RumbleDevice {
 public:
  void Rumble(float low, float high, double seconds) override {
    if (std::max(low, high) < 0.1f) return;
    web_vibrate(static_cast<int>(std::clamp(std::lround(seconds * 1000.0), 1L, 5000L)));
  }
  void Stop() override { web_vibrate(0); }
};

}  // namespace

std::filesystem::path PlatformSaveFolder() { return "island"; }

std::unique_ptr<Device> MakePlatformDevice(const std::filesystem::path& saveFolder) {
  return std::make_unique<WebDevice>(saveFolder.string());
}

std::unique_ptr<HttpClient> MakePlatformHttpClient() { return std::make_unique<WebHttpClient>(); }

std::unique_ptr<PreferenceStore> OpenPlatformPreferenceStore(const std::filesystem::path& saveFolder) {
  return OpenWebPreferenceStore(saveFolder.string() + "/prefs");
}

std::unique_ptr<RumbleDevice> OpenPlatformRumbleDevice() {
  if (!web_can_vibrate()) {
    Log::Info("Haptics: this browser has no vibration; patterns are only recorded");
    return nullptr;
  }
  Log::Info("Haptics: vibration through the browser");
  return std::make_unique<VibrationDevice>();
}

// OpenPlatformVideo: the page's video element, in web_video_source.cpp.

}  // namespace engine

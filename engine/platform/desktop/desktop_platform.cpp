// The desktop answers of platform.h.
#include <cstdlib>

#include "engine/platform/desktop/curl_http_client.h"
#include "engine/platform/desktop/desktop_device.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"

namespace engine {

// An empty variable counts as unset. XDG_DATA_HOME=/data gives /data/island; with neither
// variable, the relative folder depends on the directory the game was started in. The path is only
// worked out here, not created.
std::filesystem::path PlatformSaveFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "island";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/island";
  return "island-save";
}

std::unique_ptr<Device> MakePlatformDevice(const std::filesystem::path& saveFolder) {
  return std::make_unique<DesktopDevice>(saveFolder.string());
}

std::unique_ptr<HttpClient> MakePlatformHttpClient() { return std::make_unique<CurlHttpClient>(); }

std::unique_ptr<PreferenceStore> OpenPlatformPreferenceStore(const std::filesystem::path& saveFolder) {
  // The database and its backups both live under the save folder, so moving that folder takes them
  // along.
  return OpenSqlitePreferenceStore((saveFolder / "prefs.sqlite").string(), (saveFolder / "backups").string());
}

}  // namespace engine

// device.h - facts about the machine the game runs on, and opening links outside the game.
//
//   engine::Device device(saveFolder);
//   device.IsNetworkReachable();   // false: skip ads and uploads this time
//   device.SystemLanguage();       // "ru", "en", ... (two or three letters, lower case)
//   device.DeviceId();             // the same text on every run for this machine and user
//   device.OpenUrl("https://example.com/privacy");
//
// Desktop behaviour:
// - Reachability: true when a default route goes through a non-loopback interface that is up
//   (read from /proc/net/route and /proc/net/ipv6_route). It is a cheap guess, not a promise
//   that a server answers; tests set an override instead.
// - Language: from LANGUAGE / LC_ALL / LC_MESSAGES / LANG; "C", "POSIX" or nothing gives "en".
// - Device id: a random 128-bit id (written like a UUID) made once and kept in the file
//   kDeviceIdFileName in the save folder. When that file can't be written, the id is derived
//   from the machine id (hashed with the user id; the raw machine id is never handed out).
// - Screen size: 1080 x 1920 until the window reports its real size through SetScreenSize().
// - OpenUrl: only http, https and mailto links; started as `xdg-open <url>` without a shell,
//   so the link is one argument whatever characters it holds. Tests replace the opener.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Device {
 public:
  static constexpr const char* kDeviceIdFileName = "device_id";
  static constexpr glm::ivec2 kDefaultScreenSize{1080, 1920};

  // Receives the whole argument list of the program to start, e.g. {"xdg-open", url}; returns
  // whether it could be started.
  using UrlOpener = std::function<bool(const std::vector<std::string>& arguments)>;
  // Answers whether a network interface (e.g. "eth0") is up.
  using InterfaceCheck = std::function<bool(std::string_view interfaceName)>;

  // `saveFolder` is where the device id file is kept (created when missing; empty means
  // "nowhere", so the id is derived). `machineIdPath` is the file holding the machine id used
  // for that derived id (tests point it elsewhere).
  explicit Device(std::string saveFolder, std::string machineIdPath = "/etc/machine-id");

  // --- network ---------------------------------------------------------------------------------
  // The override when one is set, else the route tables' answer. Reads two small kernel tables,
  // so ask when about to go online, not every frame.
  bool IsNetworkReachable() const;
  // std::nullopt returns to reading the system.
  void SetNetworkReachableOverride(std::optional<bool> reachable);
  // True when either table (in the /proc/net/route and /proc/net/ipv6_route formats) has an
  // active default route through a non-loopback interface that `interfaceUp` accepts.
  static bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table,
                              const InterfaceCheck& interfaceUp);

  // --- language --------------------------------------------------------------------------------
  std::string SystemLanguage() const;
  // The language from environment variables, read through `lookup` (returns null when unset).
  // LANGUAGE (a ':' list; its first usable entry) wins unless the locale (LC_ALL, LC_MESSAGES,
  // LANG: the first that is set) is explicitly "C" or "POSIX".
  static std::string LanguageFromEnvironment(const std::function<const char*(const char*)>& lookup);
  // "ru_RU.UTF-8" -> "ru", "pt_BR" -> "pt"; anything without a 2-3 letter language -> "en".
  static std::string LanguageFromLocale(std::string_view locale);

  // --- identity --------------------------------------------------------------------------------
  static std::string AppVersion();
  // Worked out on the first call and kept. A damaged id file is replaced (logged). When neither
  // the file nor the machine id can be used, a random id for this run only is given (logged).
  const std::string& DeviceId() const;

  // --- screen ----------------------------------------------------------------------------------
  glm::ivec2 ScreenSize() const { return screenSize_; }
  // Sizes that are not positive are ignored (logged).
  void SetScreenSize(glm::ivec2 size);

  // --- links -----------------------------------------------------------------------------------
  // Returns false (and logs) when the link is refused or the opener could not start.
  bool OpenUrl(std::string_view url) const;
  // http://..., https://... or mailto:... with something after the scheme, and no control
  // characters.
  static bool IsOpenableUrl(std::string_view url);
  // Replaces how links are opened; an empty function brings back xdg-open.
  void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

 private:
  std::string ReadOrCreateDeviceId() const;
  std::string DerivedDeviceId() const;

  std::string saveFolder_;
  std::string machineIdPath_;
  std::optional<bool> reachableOverride_;
  glm::ivec2 screenSize_ = kDefaultScreenSize;
  UrlOpener urlOpener_;               // empty: the desktop's xdg-open
  mutable std::string deviceId_;      // empty until DeviceId() is first called
};

}  // namespace engine

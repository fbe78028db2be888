// desktop_device.h - the Device of a Linux desktop.
//
//   engine::DesktopDevice device(saveFolder);
//
// - Reachability: true when a default route goes through a non-loopback interface that is up
//   (read from /proc/net/route and /proc/net/ipv6_route). It is a cheap guess, not a promise
//   that a server answers; tests set an override instead.
// - Language: from LANGUAGE / LC_ALL / LC_MESSAGES / LANG; "C", "POSIX" or nothing gives "en".
// - Number marks: the decimal and group marks of the C library's locale data for LC_ALL /
//   LC_NUMERIC / LANG (the first that is set); point and comma when that locale is the plain
//   C one, is not installed, or leaves a mark empty.
// - Device id: a random 128-bit id (written like a UUID) made once and kept in the file
//   kDeviceIdFileName in the save folder. When that file can't be written, the id is derived
//   from the machine id (hashed with the user id; the raw machine id is never handed out).
// - OpenUrl: started as `xdg-open <url>` without a shell, so the link is one argument whatever
//   characters it holds. Tests replace the opener.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/device.h"

namespace engine {

class DesktopDevice final : public Device {
 public:
  static constexpr const char* kDeviceIdFileName = "device_id";

  // Receives the whole argument list of the program to start, e.g. {"xdg-open", url}; returns
  // whether it could be started.
  using UrlOpener = std::function<bool(const std::vector<std::string>& arguments)>;
  // Answers whether a network interface (e.g. "eth0") is up.
  using InterfaceCheck = std::function<bool(std::string_view interfaceName)>;
  // Reads an environment variable; null when unset.
  using EnvironmentLookup = std::function<const char*(const char*)>;

  // `saveFolder` is where the device id file is kept (created when missing; empty means
  // "nowhere", so the id is derived). `machineIdPath` is the file holding the machine id used
  // for that derived id (tests point it elsewhere).
  explicit DesktopDevice(std::string saveFolder, std::string machineIdPath = "/etc/machine-id");

  std::string SystemLanguage() const override;
  NumberMarks NumberSeparators() const override;
  // Worked out on the first call and kept. A damaged id file is replaced (logged). When neither
  // the file nor the machine id can be used, a random id for this run only is given (logged).
  const std::string& DeviceId() const override;

  // True when either table (in the /proc/net/route and /proc/net/ipv6_route formats) has an
  // active default route through a non-loopback interface that `interfaceUp` accepts.
  static bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table,
                              const InterfaceCheck& interfaceUp);
  // The language from environment variables, read through `lookup`. LANGUAGE (a ':' list; its
  // first usable entry) wins unless the locale (LC_ALL, LC_MESSAGES, LANG: the first that is
  // set) is explicitly "C" or "POSIX".
  static std::string LanguageFromEnvironment(const EnvironmentLookup& lookup);
  // The name of the locale numbers are written in: LC_ALL, LC_NUMERIC, LANG (the first set).
  static std::string NumericLocaleName(const EnvironmentLookup& lookup);
  // The marks of an installed locale ("de_DE.UTF-8"); point and comma for "", "C", "POSIX", a
  // locale that is not installed, and for any mark the locale leaves empty.
  static NumberMarks NumberMarksOfLocale(const std::string& localeName);

  // The desktop's clipboard through SDL once a window is open; before that (headless runs)
  // the game's own clipboard.
  std::string ClipboardText() const override;
  bool SetClipboardText(std::string_view text) override;

  // Replaces how links are opened; an empty function brings back xdg-open.
  void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

 protected:
  bool PlatformNetworkReachable() const override;
  bool LaunchUrl(const std::string& url) const override;

 private:
  std::string ReadOrCreateDeviceId() const;
  std::string DerivedDeviceId() const;

  std::string saveFolder_;
  std::string machineIdPath_;
  UrlOpener urlOpener_;               // empty: the desktop's xdg-open
  mutable std::string deviceId_;      // empty until DeviceId() is first called
  // The last reading of the route tables, kept for a second.
  static constexpr std::chrono::seconds kReachableFor{1};
  mutable std::optional<std::chrono::steady_clock::time_point> reachableReadAt_;
  mutable bool reachable_ = false;
  mutable std::string routes4_, routes6_;  // the route tables' text, buffers kept between reads
};

}  // namespace engine

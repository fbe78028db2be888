// web_device.h - the Device of a browser page.
//
//   engine::WebDevice device("island");
//
// - Reachability: navigator.onLine (false only when the browser knows it is cut off).
// - Language: the first of navigator.languages (else navigator.language), as "pt-BR" -> "pt".
// - Number marks: what Intl.NumberFormat writes for that language (point and comma without it).
// - Device id: a random id written like a UUID, made once and kept in the page's local storage
//   under "<saveFolder>/device_id"; an id for this visit only when storage is refused (logged).
// - OpenUrl: window.open in a new tab, http and https only (a page can't hand mailto: on
//   reliably, and nothing else belongs in a new tab).
#pragma once

#include <string>

#include "engine/platform/device.h"

namespace engine {

class WebDevice final : public Device {
 public:
  explicit WebDevice(std::string saveFolder);

  std::string SystemLanguage() const override;
  NumberMarks NumberSeparators() const override;
  const std::string& DeviceId() const override;
  // Also hands the text to the page's clipboard (the browser asks nothing for a write made
  // from a press).
  bool SetClipboardText(std::string_view text) override;
  // Reading the page's clipboard needs the player's permission and an answer that comes
  // later: the request starts navigator.clipboard.readText, a later poll takes its text or
  // its refusal. A paste into the page (Ctrl+V, the browser's menu) answers with its text
  // too, asked for or not: the fallback where reading is refused or missing.
  void RequestClipboardText() override;
  ClipboardAnswer PollClipboardText() override;

 protected:
  bool PlatformNetworkReachable() const override;
  bool LaunchUrl(const std::string& url) const override;

 private:
  std::string saveFolder_;
  mutable std::string deviceId_;  // empty until DeviceId() is first called
};

}  // namespace engine

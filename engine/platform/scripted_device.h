// scripted_device.h - a Device whose every answer the test chooses.
//
//   engine::ScriptedDevice device;
//   device.reachable = false;                  // the game should skip going online
//   device.language = "ru";
//   device.numberMarks = {",", "."};           // a German-style locale
//   device.OpenUrl("https://example.com");     // recorded in openedUrls, nothing starts
//   device.openSucceeds = false;               // the next links fail to open (logged)
//   device.pasteAnswersLater = true;           // pastes wait, as in a browser, until
//   device.pasteAnswer = {Device::ClipboardState::Refused, "denied"};   // the test answers
//
// Links go through the same check as on every platform, so a refused link is never recorded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/device.h"

namespace engine {

class ScriptedDevice final : public Device {
 public:
  bool reachable = true;
  std::string language = "en";
  NumberMarks numberMarks;
  std::string deviceId = "00000000-0000-4000-8000-000000000000";
  bool openSucceeds = true;                // false: LaunchUrl fails, as a missing browser would
  mutable std::vector<std::string> openedUrls;  // every link handed to the system, in order
  bool pasteAnswersLater = false;  // a paste waits for pasteAnswer (a browser asking the player)
  ClipboardAnswer pasteAnswer;     // handed out once by the next poll; None: still waiting
  int pasteRequests = 0;

  void RequestClipboardText() override {
    ++pasteRequests;
    if (pasteAnswersLater)
      waiting_ = true;
    else
      Device::RequestClipboardText();
  }
  ClipboardAnswer PollClipboardText() override {
    if (!pasteAnswersLater) return Device::PollClipboardText();
    if (pasteAnswer.state == ClipboardState::None)
      return {waiting_ ? ClipboardState::Waiting : ClipboardState::None, {}};
    waiting_ = false;
    return std::exchange(pasteAnswer, {});
  }

  std::string SystemLanguage() const override { return language; }
  NumberMarks NumberSeparators() const override { return numberMarks; }
  const std::string& DeviceId() const override { return deviceId; }

 protected:
  bool PlatformNetworkReachable() const override { return reachable; }
  bool LaunchUrl(const std::string& url) const override {
    if (openSucceeds) openedUrls.push_back(url);
    return openSucceeds;
  }

 private:
  bool waiting_ = false;  // a paste was asked for and has no answer yet
};

}  // namespace engine

// panel_button.h - a button of a window or popup that calls the panel stack.
//
// Scene files can't bind a click to a call, so every button that closes, retries or opens
// something through the stack carries one of these next to its Button:
//   { "type": "PanelButton", "action": "CloseAllWindows" }
//   { "type": "PanelButton", "action": "ChangeWindow", "index": 1 }
//   { "type": "PanelButton", "action": "OpenURL", "url": "https://..." }
// Actions: "" (the click sound only), CloseAllWindows, ChangeWindow, ShowPopup, ClosePopup,
// ClosePopups, RefreshInternetConection, OpenURL, QuitApp. Every click plays the stack's
// click sound first unless "clickSound" is false. An unknown action fails the load.
// With no panel stack in the scene a click logs one error and does nothing else.
// The button answers the press at once: it shrinks to 0.95 in 60 ms and comes back in 120 ms
// ("pressScale": false leaves its scale alone, for buttons an animator already moves).
#pragma once

#include <string>

#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace game {

class PanelButton : public engine::Component {
 public:
  enum class Action { None, CloseAllWindows, ChangeWindow, ShowPopup, ClosePopup, ClosePopups,
                      RefreshInternetConection, OpenURL, QuitApp };

  Action action = Action::None;
  int index = 0;         // window or popup index
  std::string url;       // OpenURL
  bool clickSound = true;
  bool pressScale = true;

  // What a click does (also callable from code).
  void Run();

  void Load(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ScaleTo(float scale, float seconds);

  engine::SubscriptionId click_ = 0;
  engine::SubscriptionId press_ = 0;
  engine::SubscriptionId release_ = 0;
};

}  // namespace game

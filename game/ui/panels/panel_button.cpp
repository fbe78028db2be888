// panel_button.cpp - clicks of window and popup buttons into the panel stack.
#include "game/ui/panels/panel_button.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

// Turns the signals of the Button beside it into panel stack calls and a short scale tween. Load
// maps the action name through kActions, OnEnable subscribes to click, press and release, and
// OnDisable drops the subscriptions by their stored ids. A click lands in Run, which looks the
// stack up each time and switches on the action; press and release only reach ScaleTo.
constexpr float kPressedScale = 0.95f;
constexpr float kPressSeconds = 0.06f;
constexpr float kReleaseSeconds = 0.12f;

// The empty name has an entry too, so a button without an action loads as None instead of failing.
// A new Action needs an entry here, a larger array size and a case in Run.
constexpr std::array<std::pair<std::string_view, PanelButton::Action>, 9> kActions{{
    {"", PanelButton::Action::None},
    {"CloseAllWindows", PanelButton::Action::CloseAllWindows},
    {"ChangeWindow", PanelButton::Action::ChangeWindow},
    {"ShowPopup", PanelButton::Action::ShowPopup},
    {"ClosePopup", PanelButton::Action::ClosePopup},
    {"ClosePopups", PanelButton::Action::ClosePopups},
    {"RefreshInternetConection", PanelButton::Action::RefreshInternetConection},
    {"OpenURL", PanelButton::Action::OpenURL},
    {"QuitApp", PanelButton::Action::QuitApp},
}};

}  // namespace

void PanelButton::OnEnable() {
  engine::Button* button = Object().GetComponent<engine::Button>();
  if (!button) {
    engine::Log::Error("PanelButton on \"" + Object().Name() + "\" has no Button beside it");
    return;
  }
  click_ = button->onClick.Subscribe(Lifetime(), [this] { Run(); });
  press_ = button->onPress.Subscribe(Lifetime(), [this] { ScaleTo(kPressedScale, kPressSeconds); });
  release_ = button->onRelease.Subscribe(Lifetime(), [this] { ScaleTo(1.0f, kReleaseSeconds); });
}

void PanelButton::OnDisable() {
  if (engine::Button* button = Object().GetComponent<engine::Button>()) {
    button->onClick.Unsubscribe(click_);
    button->onPress.Unsubscribe(press_);
    button->onRelease.Unsubscribe(release_);
  }
  click_ = press_ = release_ = 0;
  if (pressScale) {
    // Killed before the scale is set, since a running tween would overwrite it.
    engine::TweenManager::Of(GetWorld()).KillTarget(&Object());
    Object().SetLocalScale(1.0f);  // shown again, it must not come back half pressed
  }
}

// Press and release tweens share the object as their target: a release 30 ms into the 60 ms press
// kills the shrink first, or both would write the scale at once.
void PanelButton::ScaleTo(float scale, float seconds) {
  if (!pressScale) return;
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  tweens.KillTarget(&Object());
  tweens.Scale(&Object(), scale, seconds).SetEase(engine::Easing::OutQuad).SetRealTime();
}

void PanelButton::Run() {
  UIPanelsController* panels = UIPanelsController::Instance();
  if (!panels) {
    engine::Log::Error("PanelButton \"" + Object().Name() + "\": no UIPanelsController in the scene");
    return;
  }
  if (clickSound) panels->ClickSound();
  switch (action) {
    case Action::None: break;
    case Action::CloseAllWindows: panels->CloseAllWindows(); break;
    // The index is passed on unchecked; the stack logs and refuses one that is out of range, here
    // and for the popup calls.
    case Action::ChangeWindow: panels->ChangeWindow(index); break;
    case Action::ShowPopup: panels->ShowPopup(index); break;
    case Action::ClosePopup: panels->ClosePopup(index); break;
    case Action::ClosePopups: panels->ClosePopups(); break;
    case Action::RefreshInternetConection: panels->RefreshInternetConection(); break;
    case Action::OpenURL: panels->OpenURL(url); break;
    case Action::QuitApp: panels->QuitApp(); break;
  }
}

void PanelButton::Load(engine::Fields& fields) {
  const std::string name = fields.String("action");
  bool known = false;
  for (const auto& [actionName, value] : kActions)
    if (name == actionName) {
      action = value;
      known = true;
    }
  // On an unknown name the action keeps the value it had, and the failure is reported against the
  // field.
  if (!known)
    fields.Fail("action", "expected CloseAllWindows, ChangeWindow, ShowPopup, ClosePopup, ClosePopups, "
                          "RefreshInternetConection, OpenURL, QuitApp or nothing");
  index = fields.Int("index", index);
  url = fields.String("url", url);
  clickSound = fields.Bool("clickSound", clickSound);
  pressScale = fields.Bool("pressScale", pressScale);
}

}  // namespace game

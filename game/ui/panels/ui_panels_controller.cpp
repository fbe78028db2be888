// ui_panels_controller.cpp - windows, popups, the black fade, click sound and links.
#include "game/ui/panels/ui_panels_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/scene/fields.h"
#include "engine/ui/opacity_group.h"
#include "game/core/event_handler.h"

namespace game {

// Holds two lists of scene objects, windows and popups, and switches them on and off, with the
// click sound, the black cover, links and quitting alongside. Windows replace one another by
// priority, and closing them all raises an event. Popups are independent of each other and close
// through a routine that waits for the Hide animation, so each keeps a count of showings and a
// closing flag that tell a late routine whether its popup was opened again. Load fills both lists
// and the fade settings.
UIPanelsController* UIPanelsController::Instance() {
  static engine::SingleInstance<UIPanelsController> instance;
  return instance.Get();
}

// ---- windows -----------------------------------------------------------------------------

bool UIPanelsController::WindowIndexValid(int id, const char* call) const {
  if (id >= 0 && id < static_cast<int>(_panels.size())) return true;
  engine::Log::Error(fmt::format("{}: window index {} is outside the {} windows", call, id, _panels.size()));
  return false;
}

// Opens a window unless a more important one is open: against an open priority of 5, a request
// with 3 is dropped without a log line, while 5 or more takes over.
void UIPanelsController::ChangeWindow(int id) {
  if (!WindowIndexValid(id, "ChangeWindow")) return;
  // A stale currentWindow (the list was shorter once) reads as the closed state.
  const int open = (currentWindow >= 0 && currentWindow < static_cast<int>(_panels.size())) ? currentWindow : 0;
  // After CloseAllWindows currentWindow is 0, so the priority of window 0 is the bar a window has
  // to reach even with nothing open.
  const int bar = _panels.empty() ? 0 : _panels[open].priorityID;
  if (_panels[id].priorityID < bar) return;
  currentWindow = id;
  ChangeWindow(id, -1);
}

// Shows one window, or two, and hides the others. It checks no priority and leaves currentWindow
// as it was; an id2 of -1 means no second window.
void UIPanelsController::ChangeWindow(int id, int id2) {
  if (!WindowIndexValid(id, "ChangeWindow")) return;
  if (id2 != -1 && !WindowIndexValid(id2, "ChangeWindow")) return;
  for (int i = 0; i < static_cast<int>(_panels.size()); ++i) {
    const bool shown = i == id || i == id2;
    // Set even when the panel's handle no longer resolves, so CloseAllWindows still resets the
    // state and raises its event.
    if (shown) isMenuActive = true;
    if (engine::SceneObject* object = _panels[i].panel.Get()) object->SetActive(shown);
  }
}

void UIPanelsController::CloseAllWindows() {
  // A second call in a row stops here and doesn't raise the close event again.
  if (!isMenuActive) return;
  for (Panel& window : _panels)
    if (engine::SceneObject* object = window.panel.Get()) object->SetActive(false);
  currentWindow = 0;
  isMenuActive = false;
  // Raised last, so a listener finds the closed state and may open another window without having
  // it reset afterwards.
  EventHandler::Of(GetWorld()).OnPanelCloseEvent();
}

// A bad index just answers false, without the error that WindowIndexValid logs.
bool UIPanelsController::IsWindowShown(int id) const {
  if (id < 0 || id >= static_cast<int>(_panels.size())) return false;
  const engine::SceneObject* object = _panels[id].panel.Get();
  return object && object->ActiveSelf();
}

// ---- popups ------------------------------------------------------------------------------

bool UIPanelsController::PopupIndexValid(int id) const {
  if (id >= 0 && id < static_cast<int>(_popups.size())) return true;
  engine::Log::Error(fmt::format("Popup index {} is outside the {} popups", id, _popups.size()));
  return false;
}

// Null for a bad index as well as for an entry whose object is gone, so callers need a single
// test.
engine::SceneObject* UIPanelsController::PopupObject(int id) const {
  if (!PopupIndexValid(id)) return nullptr;
  engine::SceneObject* object = _popups[id].panel.Get();
  if (!object) engine::Log::Info(fmt::format("Does't exits a dialog in the index {} of list", id));
  return object;
}

void UIPanelsController::ShowPopup(int id) {
  if (engine::SceneObject* object = PopupObject(id)) {
    // Counted even when the popup is already up: the closing routines compare the number they
    // noted with this one to learn that they are out of date.
    ++_popups[id].shows;
    // Caught while its Hide plays: shown afresh (its showing starts on enable), or it would
    // stay up faded out and still take the presses.
    if (_popups[id].closing && object->ActiveSelf()) object->SetActive(false);
    _popups[id].closing = false;
    object->SetActive(true);
  }
}

void UIPanelsController::ShowPopup(int id, std::string_view, std::string_view, int) { ShowPopup(id); }

engine::Routine UIPanelsController::ShowPopupTime(int id, float time) {
  engine::SceneObject* object = PopupObject(id);
  if (!object) co_return;
  ShowPopup(id);
  // If this is showing 5 and another ShowPopup comes during the wait, the count is 6 on waking and
  // this timer leaves the popup alone.
  const uint32_t shown = _popups[id].shows;
  co_await engine::Seconds(time);
  // Shown again meanwhile: that showing decides when it goes.
  if (id < static_cast<int>(_popups.size()) && _popups[id].shows == shown) StartRoutine(ClosePopup(id, kDefaultCloseTime));
}

void UIPanelsController::StartShowPopupTime(int id, float time) { StartRoutine(ShowPopupTime(id, time)); }

void UIPanelsController::ClosePopup(int id) { StartRoutine(ClosePopup(id, kDefaultCloseTime)); }

// With an animator on a popup active in the scene, plays Hide and waits before switching the
// object off; otherwise it is switched off without a wait.
engine::Routine UIPanelsController::ClosePopup(int id, float time) {
  if (!PopupIndexValid(id)) co_return;
  const uint32_t shown = _popups[id].shows;
  engine::Animator* animator = _popups[id].animator.Get();
  engine::SceneObject* object = _popups[id].panel.Get();
  if (animator && object && object->ActiveInHierarchy()) {
    _popups[id].closing = true;
    if (animator->HasState("Hide"))
      animator->Play("Hide");
    else
      animator->SetTrigger("Hide");  // a controller that reaches Hide by a trigger (logs if neither)
    // The list may change during the wait, so only the id and the noted count are carried across
    // it.
    co_await engine::Seconds(time);
  }
  // Shown again while "Hide" played (a preview left and opened at once): it stays.
  if (id >= static_cast<int>(_popups.size()) || _popups[id].shows != shown) co_return;
  _popups[id].closing = false;
  // Read again: the popup may have gone with its scene while "Hide" played.
  if (engine::SceneObject* popup = _popups[id].panel.Get()) popup->SetActive(false);
}

// Switches the popups off at once, without Hide. The counts stay as they are, so a close still
// waiting just switches off an object that is already inactive.
void UIPanelsController::ClosePopups() {
  for (Panel& popup : _popups)
    if (engine::SceneObject* object = popup.panel.Get()) object->SetActive(false);
}

// Also true while Hide plays, since the object goes inactive only afterwards.
bool UIPanelsController::IsPopupShown(int id) const {
  if (id < 0 || id >= static_cast<int>(_popups.size())) return false;
  const engine::SceneObject* object = _popups[id].panel.Get();
  return object && object->ActiveSelf();
}

// ---- sound -------------------------------------------------------------------------------

void UIPanelsController::ClickSound() {
  if (!_click.empty()) PlayAudioClip(_click, 1.0f);
}

void UIPanelsController::PlayAudioClip(std::string_view clip, float volume) {
  engine::AudioSystem* audio = GetWorld().FindService<engine::AudioSystem>();
  if (!audio) {
    engine::Log::Error("No AudioSource!");
    return;
  }
  if (clip.empty() || volume <= 0.0f) return;
  audio->PlayEffect(clip);
}

// ---- the black fade ----------------------------------------------------------------------

void UIPanelsController::DoBlackFade(bool fadeIn, float duration) {
  if (!blackScreen.Get()) {
    engine::Log::Error("DoBlackFade: the panel stack has no black screen");
    return;
  }
  StopRoutine(fadeRoutine_);  // a new fade takes over from one still running
  fadeRoutine_ = StartRoutine(BlackFade(fadeIn, duration));
}

engine::Routine UIPanelsController::BlackFade(bool fadeIn, float duration) {
  engine::OpacityGroup* cover = blackScreen.Get();
  if (!cover) co_return;
  cover->Object().SetActive(true);
  // Progress runs from 0 to 1 fading in and back from 1 to 0 fading out: with a duration of 2 s, a
  // frame of 0.5 s moves it by 0.25.
  float progress = fadeIn ? 0.0f : 1.0f;
  const float sign = fadeIn ? 1.0f : -1.0f;
  auto step = [&] {
    const float dt = GetWorld().GetClock().DeltaTime();
    // A zero duration jumps to the end instead of dividing by it.
    progress += duration > 0.0f ? sign * dt / duration : sign;
    // Looked up at each step, as the cover may go while the routine waits. The clamp brings an
    // overshoot such as 1.1 back to the end of the curve.
    if (engine::OpacityGroup* group = blackScreen.Get())
      group->SetAlpha(fadeCurve.Evaluate(std::clamp(progress, 0.0f, 1.0f)));
  };
  // Taken before the first wait, so the cover isn't shown for a frame with the alpha an earlier
  // fade left.
  step();
  for (;;) {
    co_await engine::NextFrame();
    // Tested after the wait, so the final alpha gets a frame of its own before the routine ends.
    if (fadeIn ? progress >= 1.0f : progress <= 0.0f) break;
    step();
  }
  // A cover left at opacity 0 would still swallow every touch: hide it once it is clear.
  if (!fadeIn)
    if (engine::OpacityGroup* group = blackScreen.Get()) group->Object().SetActive(false);
}

// ---- links and the application -----------------------------------------------------------

void UIPanelsController::RefreshInternetConection() { EventHandler::Of(GetWorld()).OnRefreshInternetConectionEvent(); }

void UIPanelsController::OpenURL(std::string_view url) {
  const engine::Device* device = GetWorld().FindService<engine::Device>();
  if (!device) {
    engine::Log::Error("OpenURL: no device to open links with");
    return;
  }
  device->OpenUrl(url);
}

void UIPanelsController::QuitApp() {
  engine::Log::Info("Quit requested from the interface");
  GetWorld().NotifyQuit();
}

// ---- loading -----------------------------------------------------------------------------

void UIPanelsController::ReadPanels(engine::Fields& fields, std::string_view name, std::vector<Panel>& out) {
  std::vector<engine::Fields> records = fields.Records(name);
  // Sized before any reference is asked for: the loader writes into these entries later.
  out.assign(records.size(), Panel{});
  for (size_t i = 0; i < records.size(); ++i) {
    engine::Fields& record = records[i];
    out[i].panelName = record.String("panelName", "Panel Name");
    out[i].priorityID = record.Int("priorityID", 0);
    record.Ref("panel", out[i].panel);
    record.Ref("animator", out[i].animator);
  }
}

// Replaces both lists outright, which also puts the showing counts and closing flags back to their
// defaults. The vectors must not be resized until the loader has written the references ReadPanels
// asked for.
void UIPanelsController::Load(engine::Fields& fields) {
  ReadPanels(fields, "_panels", _panels);
  ReadPanels(fields, "_popups", _popups);
  fields.Ref("blackScreen", blackScreen);
  fadeCurve.Load(fields, "fadeCurve");
  _click = fields.String("_click", _click);
}

}  // namespace game

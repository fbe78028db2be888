// ui_panels_controller.h - the one owner of the location's windows and popups.
//
//   UIPanelsController* panels = UIPanelsController::Instance();
//   panels->ChangeWindow(1);              // opens window 1 if its priority reaches the open one's
//   panels->CloseAllWindows();            // back to nothing open; onPanelClose if a menu was open
//   panels->ShowPopup(4);                 // popups are independent of windows and of each other
//   panels->StartShowPopupTime(22, 12);   // shown for 12 s, then closed with its "Hide"
//   panels->ClosePopup(4);                // "Hide" on its animator, hidden 0.3 s later
//   panels->DoBlackFade(false, 2);        // the black cover fades away over 2 s
//
// Windows: one open at a time, by index. Entry 0 is "nothing open": its priorityID is the bar a
// window must reach to open from the closed state. Shown means the entry's object is active.
// Popups: opened and closed by index; an entry may be empty (logged when asked for).
//
// An index outside a list is logged ("Window index 9 is outside the 3 windows") and the call
// does nothing, so a feature authored against a longer list can't crash a shorter scene.
//
// Scene fields (component "UIPanelsController"):
//   _panels, _popups   lists of {"panelName", "priorityID", "panel": <object id>,
//                      "animator": <object id with an Animator, or null>}
//   blackScreen        object id of the full-screen cover (an OpacityGroup)
//   fadeCurve          [[progress, opacity], ...] (default: straight 0 -> 1)
//   _click             the sound effect of every button (default "click"; "" for none)
//
// Sound goes through the world's AudioSystem service; a world without one is a stack with no
// sound source ("No AudioSource!"). Links open through the Device service's URL opener.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "game/ui/widgets/curve.h"

namespace engine {
class Animator;
class ComponentRegistry;
class OpacityGroup;
class SceneObject;
}  // namespace engine

namespace game {

class UIPanelsController : public engine::Component {
 public:
  static constexpr float kDefaultCloseTime = 0.3f;  // how long a popup's "Hide" plays

  // One entry of either list.
  struct Panel {
    std::string panelName = "Panel Name";  // for authors only
    int priorityID = 0;                    // windows only
    engine::Handle<engine::SceneObject> panel;
    engine::Handle<engine::Animator> animator;  // may be empty: the popup hides at once
    uint32_t shows = 0;    // popups: times shown, so a close that waits doesn't hide a newer showing
    bool closing = false;  // popups: its Hide is playing
  };

  // The scene's stack (found on first use, re-found after a scene change); null when none.
  static UIPanelsController* Instance();

  int currentWindow = 0;      // the open window; 0 when all are closed
  bool isMenuActive = false;  // a window was opened and CloseAllWindows has not run since

  // ---- windows ----
  // Opens window `id` when its priority is at least the open window's; otherwise nothing.
  void ChangeWindow(int id);
  // Shows windows `id` and `id2` (-1: none), hides every other; priority and currentWindow stay.
  void ChangeWindow(int id, int id2);
  // Hides every window and raises onPanelClose, only when a menu was active.
  void CloseAllWindows();

  // ---- popups ----
  void ShowPopup(int id);
  // As ShowPopup(id); the texts and button index are not used by the stack.
  void ShowPopup(int id, std::string_view titleText, std::string_view descText, int indexBtn);
  // A routine for the caller to start on this component: shows the popup, waits `time`
  // seconds, then closes it as ClosePopup(id) does.
  engine::Routine ShowPopupTime(int id, float time);
  // Starts ShowPopupTime on this component.
  void StartShowPopupTime(int id, float time);
  // Starts the close routine with the default close time.
  void ClosePopup(int id);
  // "Hide" on the popup's animator, then hidden after `time`; hidden at once without one.
  engine::Routine ClosePopup(int id, float time);
  // Hides every popup at once, without animation.
  void ClosePopups();
  bool IsPopupShown(int id) const;
  bool IsWindowShown(int id) const;

  // ---- sound, fade, links ----
  void ClickSound();
  // Without a sound source logs "No AudioSource!". The effect plays at its own loudness: the
  // mixer has no per-sound volume, so a volume of 0 or less is silence and anything else plays.
  void PlayAudioClip(std::string_view clip, float volume);
  // Fades the black cover in (to black) or out over `duration` seconds, one step a frame.
  // After a fade-out the cover is hidden, so it no longer takes touches.
  void DoBlackFade(bool fadeIn, float duration);
  // Raises onRefreshInternetConection (retry buttons).
  void RefreshInternetConection();
  void OpenURL(std::string_view url);
  void QuitApp();

  const std::vector<Panel>& Windows() const { return _panels; }
  const std::vector<Panel>& Popups() const { return _popups; }
  engine::OpacityGroup* BlackScreen() const { return blackScreen.Get(); }

  void Load(engine::Fields& fields) override;

 private:
  engine::Routine BlackFade(bool fadeIn, float duration);
  bool WindowIndexValid(int id, const char* call) const;
  bool PopupIndexValid(int id) const;
  // The popup's object, or null (logged) for an empty entry.
  engine::SceneObject* PopupObject(int id) const;
  static void ReadPanels(engine::Fields& fields, std::string_view name, std::vector<Panel>& out);

  std::vector<Panel> _panels;
  std::vector<Panel> _popups;
  engine::Handle<engine::OpacityGroup> blackScreen;
  Curve fadeCurve = Curve::Linear();
  std::string _click = "click";
  engine::RoutineHandle fadeRoutine_;
};

}  // namespace game

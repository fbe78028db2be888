// settings_manager.h - the player's settings window (window 9) and the device-level settings
// it keeps: language, graphics quality, resolution, decoration set, music theme, sound,
// haptics, reminders, larger text, reduced motion and the number style.
//
//   SettingsManager* settings = SettingsManager::Instance();
//   settings->ChangeQualityPreset(0);                 // the window's buttons call these
//   settings->Changed().Subscribe(Lifetime(), [](std::string_view key) { ... });
//   settings->GetLastVersionID();                     // the version of the previous run
//
// At creation the saved values are read (settings_keys.h has the keys and defaults) and put
// in force at once: the language, the renderer's quality and resolution share, the day and
// night cycle and its dial (only above preset 1), fog (above preset 0), the camera's widest
// zoom (40, 60, 90 degrees by preset), the master volume (0 dB on, -80 dB off), the haptics
// switch, the reminders switch, the season's decoration set and music theme (through
// SeasonOptions, when the battle pass is there), the text scale (x1.25 for larger text) and
// the tween length and the windows' show and hide clips (both twice as quick for reduced
// motion; the camera controller reads the key itself and makes no flights).
//
// Every change is written to the store at once; the frame's end commits it and the loss of
// focus flushes (GameApp does both), so nothing here flushes in the middle of a frame. A
// change the player makes in the window counts as "settingsChanged" and raises Changed()
// with the key; what is put in force at creation raises nothing.
//
// Versions: the previous run's version is read from "uq.game.versionid" before anything
// writes it, and kept for the whole run (a world service, so a travel to another location
// keeps it). This run's version goes in at the end of the first frame, when every level part
// and line has read its saved price terms against the old one. Nothing else writes the key.
//
// Window: option buttons in groups (button i selects option i; decoration and music count
// from 1), the selected one not interactable with a white label and a tick, the others with
// a dark label on a light face; toggles show "Settings.On" or "Settings.Off" on orange or grey.
// Decoration and music buttons beyond what the season offers are hidden (only set 1 and
// theme 1 without a battle pass); locked ones show a lock and don't take presses.
// "SettingsSavesButton" and "SettingsStatsButton" open windows 19 and 20 and show only when
// the panel stack has those windows. The link buttons open content/settings/links.json's
// addresses through the links opener.
//
// Authored fields: "_autoSave" (true), "_autoSaveTime" (60), "_targetFrameRate" (60),
// "_languagesButtons", "_qualityPresetButtons", "_screenResolutionButtons",
// "_decorationButtons", "_musicThemeButtons", "_numbersButtons" (lists of button objects,
// each with a child "Label" and optional children "Tick" and "Lock"), "_soundChangeButton",
// "_tapticChangeButton", "_pushChangeButton", "_largeTextButton", "_reducedMotionButton"
// (toggle objects with a child "Label"), "_currentVersionText" (a Label), "_savesButton",
// "_statsButton", "_termsButton", "_privacyButton", "_storeButton", "_timeOfDayPanel" (the
// HUD's dial; found by name "DayDial" when not authored).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/signal/signal.h"
#include "game/features/settings/settings_keys.h"

namespace engine {
class Animator;
class Label;
class SceneObject;
}  // namespace engine

namespace game {

class SettingsManager final : public engine::Component {
 public:
  static constexpr int kSettingsWindow = 9;
  static constexpr int kSavesWindow = 19;
  static constexpr int kStatsWindow = 20;

  // ---- authored ----
  bool _autoSave = true;
  float _autoSaveTime = 60.0f;
  int32_t _targetFrameRate = 60;

  // ---- in force ----
  bool _isSound = true, _isTaptic = true, _isPush = true;
  bool _isLargeText = false, _isReducedMotion = false;
  int32_t _currentLanguage = 0, _currentQualityPreset = SettingsDefaults::QualityPreset,
          _currentScreenResolution = SettingsDefaults::ScreenResolution,
          _currentDecoration = SettingsDefaults::Decoration, _currentMusicTheme = SettingsDefaults::MusicTheme,
          _currentNumbers = 0;
  float _width = 0.0f, _height = 0.0f;  // the screen, read once at load
  std::string _currentVersionID;

  static SettingsManager* Instance();

  // ---- the window's controls ----
  void SetLocalization(int32_t id);
  void ChangeQualityPreset(int32_t id);
  void ChangeScreenResolution(int32_t id);
  void ChangeDecoration(int32_t id);
  void ChangeMusicTheme(int32_t id);
  void ChangeNumbers(int32_t id);
  void SetSound();
  void SetTaptic();
  void SetPush();
  void SetLargeText();
  void SetReducedMotion();
  // The store commits at every frame's end and flushes when focus goes: nothing to do here
  // beyond what the frame loop does already (kept for the Part's button and timer).
  void SaveAllData();

  // ---- versions ----
  // The version of the previous run ("0" on a first run); the same answer all run long.
  std::string GetLastVersionID();
  // Reads this run's version into _currentVersionID and saves it.
  void GetVersionID();

  // Raised with the key after the player changed a setting.
  engine::Signal<std::string_view>& Changed() { return changed_; }

  // The 3D picture's size for the current resolution option (the window keeps its size).
  glm::ivec2 RenderResolution() const;
  bool IsOpen();
  void Refresh();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFocus(bool focused) override;

 private:
  // Puts a setting in force without saving it (creation and every change).
  void ApplyLanguage(int32_t id);
  void ApplyQuality(int32_t id);
  void ApplyResolution(int32_t id);
  void ApplySound();
  void ApplyHaptics();
  void ApplyPush();
  void ApplyTextScale();
  void ApplyMotion();
  // Saves a changed value, counts it and raises Changed.
  void Store(std::string_view key, int32_t value);
  void BindButtons();
  void BindGroup(const std::vector<engine::Handle<engine::SceneObject>>& group, int32_t first,
                 void (SettingsManager::*select)(int32_t));
  void BindToggle(const engine::Handle<engine::SceneObject>& toggle, void (SettingsManager::*flip)());
  void BindLink(const engine::Handle<engine::SceneObject>& button, std::string url);
  void RefreshGroup(const std::vector<engine::Handle<engine::SceneObject>>& group, int32_t first, int32_t selected,
                    int32_t shown, const std::function<bool(int32_t)>& unlocked);
  void RefreshToggle(const engine::Handle<engine::SceneObject>& toggle, bool on);
  void RefreshLanguageNames();
  void RefreshWindowButtons();
  int32_t LanguageCount();

  std::vector<engine::Handle<engine::SceneObject>> _languagesButtons, _qualityPresetButtons,
      _screenResolutionButtons, _decorationButtons, _musicThemeButtons, _numbersButtons;
  engine::Handle<engine::SceneObject> _soundChangeButton, _tapticChangeButton, _pushChangeButton,
      _largeTextButton, _reducedMotionButton;
  engine::Handle<engine::Label> _currentVersionText;
  engine::Handle<engine::SceneObject> _savesButton, _statsButton, _termsButton, _privacyButton, _storeButton;
  engine::Handle<engine::SceneObject> _timeOfDayPanel;

  // The panel stack's animators with their authored speeds, found on first use.
  struct PanelClip {
    engine::Handle<engine::Animator> animator;
    float authoredSpeed = 1.0f;
  };
  std::vector<PanelClip> _panelClips;

  engine::Signal<std::string_view> changed_;
  bool _applying = false;  // putting saved values in force: count nothing, raise nothing
};

}  // namespace game

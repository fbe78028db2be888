// device.h - facts about the machine the game runs on, and opening links outside the game.
//
//   engine::Device& device = *world.FindService<engine::Device>();
//   device.IsNetworkReachable();   // false: skip ads and uploads this time
//   device.SystemLanguage();       // "ru", "en", ... (two or three letters, lower case)
//   device.DeviceId();             // the same text on every run for this machine and user
//   device.NumberSeparators();     // {".", ","}: how the player's locale writes 1,234.5
//   device.OpenUrl("https://example.com/privacy");
//
// Device is the small interface each platform answers: DesktopDevice
// (engine/platform/desktop/) on a desktop, ScriptedDevice in tests. What every platform shares
// lives here: the link check, the screen size the window reports, and the reachability
// override tests and the developer panel set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

// How the player's locale writes numbers. Short UTF-8 texts: a French locale groups with a
// narrow no-break space (three bytes); a group mark may be empty (no grouping).
struct NumberMarks {
  std::string decimal = ".";
  std::string group = ",";
};

class Device {
 public:
  static constexpr glm::ivec2 kDefaultScreenSize{1080, 1920};

  virtual ~Device() = default;

  // --- network ---------------------------------------------------------------------------------
  // The override when one is set, else the platform's answer (which may read system tables, so
  // ask when about to go online, not every frame).
  bool IsNetworkReachable() const {
    return reachableOverride_ ? *reachableOverride_ : PlatformNetworkReachable();
  }
  // std::nullopt returns to asking the platform.
  void SetNetworkReachableOverride(std::optional<bool> reachable) { reachableOverride_ = reachable; }

  // --- language and numbers --------------------------------------------------------------------
  virtual std::string SystemLanguage() const = 0;
  virtual NumberMarks NumberSeparators() const = 0;
  // "ru_RU.UTF-8" -> "ru", "pt_BR" -> "pt"; anything without a 2-3 letter language -> "en".
  static std::string LanguageFromLocale(std::string_view locale);

  // --- identity --------------------------------------------------------------------------------
  static std::string AppVersion();
  // The same text on every run for this machine and user (see the platform for how).
  virtual const std::string& DeviceId() const = 0;

  // --- screen ----------------------------------------------------------------------------------
  glm::ivec2 ScreenSize() const { return screenSize_; }
  // Sizes that are not positive are ignored (logged).
  void SetScreenSize(glm::ivec2 size);

  // --- links -----------------------------------------------------------------------------------
  // Returns false (and logs) when the link is refused or the platform could not open it.
  bool OpenUrl(std::string_view url) const;
  // http://..., https://... or mailto:... with something after the scheme, and no control
  // characters.
  static bool IsOpenableUrl(std::string_view url);

  // --- clipboard -------------------------------------------------------------------------------
  // The text on the system's clipboard where the platform lets the game read it, else the
  // last text the game put there itself (headless runs, tests). Empty when there is none.
  virtual std::string ClipboardText() const { return clipboard_; }
  // Puts the text on the clipboard; false when the platform refused it.
  virtual bool SetClipboardText(std::string_view text) {
    clipboard_ = std::string(text);
    return true;
  }

  // A paste the player asked for. Where reading the clipboard needs the player's leave and
  // answers later (a browser page), the press asks and a later frame gets the answer:
  //   device.RequestClipboardText();                         // on the player's press
  //   const ClipboardAnswer answer = device.PollClipboardText();   // each frame, on the main loop
  // Text is handed out once; Refused (the player or the browser said no) also once. A page
  // may also hand in a paste nobody asked for (the player pasted into the page): it comes
  // as Text too. Platforms that read the clipboard at once answer the first poll.
  enum class ClipboardState { None, Waiting, Text, Refused };
  struct ClipboardAnswer {
    ClipboardState state = ClipboardState::None;
    std::string text;  // the pasted text (Text) or why not (Refused)
  };
  virtual void RequestClipboardText() { pasteAsked_ = true; }
  virtual ClipboardAnswer PollClipboardText() {
    if (!pasteAsked_) return {};
    pasteAsked_ = false;
    return {ClipboardState::Text, ClipboardText()};
  }

 protected:
  virtual bool PlatformNetworkReachable() const = 0;
  // Hands an already checked link to the system; false when that could not start.
  virtual bool LaunchUrl(const std::string& url) const = 0;

 private:
  std::optional<bool> reachableOverride_;
  std::string clipboard_;  // the game's own clipboard where the system's can't be reached
  bool pasteAsked_ = false;  // RequestClipboardText came, PollClipboardText has not answered
  glm::ivec2 screenSize_ = kDefaultScreenSize;
};

}  // namespace engine

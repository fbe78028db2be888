// notifier.h - shows a reminder to the player outside the game's window.
//
//   std::unique_ptr<engine::Notifier> notifier = engine::MakePlatformNotifier();
//   notifier->Show("Island", "Your workers miss you");
//
// Desktop: the desktop's notification service (libnotify over the D-Bus session bus) when a
// session bus exists, else a log line. Browser: a log line. Tests: RecordingNotifier. A reminder
// that can't be shown is never an error the game has to handle; Show says whether it went out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // True when the system took the reminder (a log line counts as shown).
  virtual bool Show(std::string_view title, std::string_view text) = 0;
};

// Writes the reminder to the log (information level).
class LogNotifier final : public Notifier {
 public:
  bool Show(std::string_view title, std::string_view text) override;
};

// Keeps what it was asked to show.
class RecordingNotifier final : public Notifier {
 public:
  bool Show(std::string_view title, std::string_view text) override {
    shown.emplace_back(std::string(title), std::string(text));
    return true;
  }
  std::vector<std::pair<std::string, std::string>> shown;
};

// The platform's notifier (see above). Never null.
std::unique_ptr<Notifier> MakePlatformNotifier();

}  // namespace engine

// desktop_notifier.cpp - reminders through the desktop's notification service.
//
// libnotify speaks to the notification daemon over the D-Bus session bus. Without a session
// bus (a headless run, a test machine) there is nobody to show anything to, so the reminder
// goes to the log instead; the same when the daemon refuses it.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <libnotify/notify.h>

#include "engine/log/log.h"
#include "engine/platform/notifier.h"

namespace engine {
namespace {

bool SessionBusExists() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

class DesktopNotifier final : public Notifier {
 public:
  ~DesktopNotifier() override {
    if (initialised_) notify_uninit();
  }

  bool Show(std::string_view title, std::string_view text) override {
    if (!Ready()) return fallback_.Show(title, text);
    const std::string titleText(title);
    const std::string bodyText(text);
    NotifyNotification* notification = notify_notification_new(titleText.c_str(), bodyText.c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(notification, &error);
    if (error) g_error_free(error);
    g_object_unref(G_OBJECT(notification));
    if (!shown) {
      Log::Error("The desktop's notification service did not take a reminder; it goes to the log");
      return fallback_.Show(title, text);
    }
    return true;
  }

 private:
  // Asked once, on the first reminder: most runs never show one.
  bool Ready() {
    if (!asked_) {
      asked_ = true;
      initialised_ = SessionBusExists() && notify_init("island");
      if (!initialised_) Log::Info("No desktop notification service; reminders go to the log");
    }
    return initialised_;
  }

  bool asked_ = false;
  bool initialised_ = false;
  LogNotifier fallback_;
};

}  // namespace

std::unique_ptr<Notifier> MakePlatformNotifier() { return std::make_unique<DesktopNotifier>(); }

}  // namespace engine

// notifier.cpp - the log-line notifier every platform can fall back on.
#include "engine/platform/notifier.h"

#include <string>

#include "engine/log/log.h"

namespace engine {

bool LogNotifier::Show(std::string_view title, std::string_view text) {
  Log::Info("Reminder: " + std::string(title) + ": " + std::string(text));
  return true;
}

}  // namespace engine

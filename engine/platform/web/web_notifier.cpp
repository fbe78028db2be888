// web_notifier.cpp - the page has no reminders of its own yet: they go to the log.
#include <memory>

#include "engine/platform/notifier.h"

namespace engine {

std::unique_ptr<Notifier> MakePlatformNotifier() { return std::make_unique<LogNotifier>(); }

}  // namespace engine

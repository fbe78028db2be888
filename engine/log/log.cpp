/*
 * Passes each message to standard error and to the registered captures. A capture joins the shared
 * list when constructed and leaves it when destroyed, so Write finds only live ones there. One
 * mutex guards that list, the output switch and the writing itself.
 */
#include "engine/log/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Built on first use, so logging from another file's static initialiser finds it ready.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

bool& StandardErrorEnabled() {
  static bool enabled = true;
  return enabled;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message) {
  std::lock_guard<std::mutex> lock(LogMutex());
  if (StandardErrorEnabled()) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Info ? "info" : "error",
                 static_cast<int>(message.size()), message.data());
  }
  // Runs even with standard error off, so captures still receive the line.
  for (LogCapture* capture : Captures()) capture->lines_.push_back({level, std::string(message)});
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void SetStandardErrorEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(LogMutex());
  StandardErrorEnabled() = enabled;
}

}  // namespace Log

LogCapture::LogCapture() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(LogMutex());
  auto& captures = Captures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
    return line.level == level && line.text.find(fragment) != std::string::npos;
  });
}

// Counts lines, not occurrences: a line holding the fragment twice adds one.
size_t LogCapture::Count(std::string_view fragment) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
    return line.text.find(fragment) != std::string::npos;
  }));
}

}  // namespace engine

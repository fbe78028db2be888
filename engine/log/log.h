// log.h - the game's two-level log.
//
// Every line goes to standard error as "[info] text" or "[error] text" and to any capture
// sinks (tests install one to read what was said). Lines are plain messages; callers
// format them with fmt before handing them in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

namespace Log {

void Info(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Standard error output can be switched off (benchmarks, the bot's quiet mode).
void SetStandardErrorEnabled(bool enabled);

}  // namespace Log

// Collects every line written while it lives. Used by tests:
//   LogCapture capture;  ...;  EXPECT_TRUE(capture.Contains("Missing key"));
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  // True when any captured line contains the fragment (at the given level, if one is given).
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<Line> lines_;
};

}  // namespace engine

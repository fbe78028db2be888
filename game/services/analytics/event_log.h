// event_log.h - the local record of analytics and attribution events: JSON lines in
// <save folder>/analytics.jsonl, bounded in size.
//
//   EventLog log(saveFolder, 256 * 1024);
//   log.Append(R"({"kind":"design","name":"part2"})");
//
// When the file would grow past `maxBytes` it becomes analytics.1.jsonl (replacing the older
// one) and a fresh file starts, so the two together never hold much more than twice the bound.
// An empty folder keeps no file. A file that can't be written is logged once; the game plays on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace game {

class EventLog {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";
  static constexpr std::string_view kRotatedName = "analytics.1.jsonl";

  EventLog(std::filesystem::path folder, size_t maxBytes);

  // One event, one line (`line` has no line break of its own).
  void Append(const std::string& line);

  std::filesystem::path FilePath() const { return folder_.empty() ? std::filesystem::path() : folder_ / kFileName; }

 private:
  void Rotate();

  std::filesystem::path folder_;
  size_t maxBytes_;
  size_t fileBytes_ = 0;      // size of analytics.jsonl as we know it
  bool writeFailed_ = false;  // logged once
};

}  // namespace game

// event_log.cpp - appending and rotating.
#include "game/services/analytics/event_log.h"

#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace game {

// Appends event lines to one file and keeps its size in memory, so the disk is asked once, here,
// and Append decides on rotation by arithmetic. A size that can't be read counts as zero.
EventLog::EventLog(std::filesystem::path folder, size_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {
  if (folder_.empty()) return;
  std::error_code error;
  const auto size = std::filesystem::file_size(folder_ / kFileName, error);
  fileBytes_ = error ? 0 : static_cast<size_t>(size);
}

void EventLog::Append(const std::string& line) {
  if (folder_.empty() || writeFailed_) return;
  // With maxBytes_ at 100 and 90 bytes stored, a 9-byte line and its break still fit, while a
  // 10-byte line rotates first. An empty file takes a line of any length.
  if (fileBytes_ > 0 && fileBytes_ + line.size() + 1 > maxBytes_) Rotate();
  std::ofstream out(folder_ / kFileName, std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  if (!out) {
    writeFailed_ = true;
    engine::Log::Error(fmt::format("{} can't be written; events are kept for upload only", kFileName));
    return;
  }
  fileBytes_ += line.size() + 1;
}

void EventLog::Rotate() {
  std::error_code error;
  std::filesystem::rename(folder_ / kFileName, folder_ / kRotatedName, error);
  if (error) std::filesystem::remove(folder_ / kFileName, error);
  fileBytes_ = 0;
}

}  // namespace game

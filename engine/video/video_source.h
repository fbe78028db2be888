// video_source.h - a video file decoded frame by frame into RGBA pixels.
//
//   std::string error;
//   std::unique_ptr<engine::VideoSource> video = engine::OpenPlatformVideo(file, error);
//   if (!video) ... error says why (no such file, not a video, no decoder on this platform)
//   std::vector<uint8_t> pixels;
//   while (video->NextFrame(pixels)) ... Width() * Height() * 4 bytes, top row first
//   video->Rewind();                     // from the first frame again (a looping clip)
//
// The desktop decodes with FFmpeg's libraries (engine/platform/desktop/); the browser build
// plays the file in the page's video element and copies its current picture (no pixels until
// the first one has come; the element loops the clip itself). Null with a reason when the file
// can't be opened, so callers show their still picture.
// Decoding runs on the caller's thread, one frame per call: callers pace it by the clip's
// FrameSeconds(). Sizes are scaled down (never up) to at most kMaxSide on the longer side so a
// huge clip can't take the frame's time or a texture's worth of memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class VideoSource {
 public:
  static constexpr int kMaxSide = 1024;

  virtual ~VideoSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Seconds between two frames (1/25 when the file doesn't say).
  virtual double FrameSeconds() const = 0;
  // The next frame into `rgba` (resized to Width() * Height() * 4). False at the end of the
  // clip or when it can't be decoded further (logged once).
  virtual bool NextFrame(std::vector<uint8_t>& rgba) = 0;
  // Back to the start; false when the file can't be read again.
  virtual bool Rewind() = 0;
};

// The platform's decoder for `file`; null with `error` set when it can't be opened.
std::unique_ptr<VideoSource> OpenPlatformVideo(const std::filesystem::path& file, std::string& error);

}  // namespace engine

// web_video_source.cpp - the campaign clip through the page's own video element.
//
// The browser decodes: the file (written by the game into the in-memory file system) becomes
// a blob the element plays muted, inline and looped, which is what a page may start without
// a tap. Each NextFrame copies the element's current picture, drawn at most kMaxSide on the
// longer side into a small 2D canvas, into the caller's pixels, and the renderer uploads them
// into the window's texture as it does any video frame. Until the first picture has come the
// frames are empty (the still picture shows); an element that reports an error ends the clip.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/video/video_source.h"

namespace engine {
namespace {

// clang-format off
// A new element for the file at `path`: its id (0 when the file can't be read).
EM_JS(int, web_video_open, (const char* pathText), {
  const path = UTF8ToString(pathText);
  let bytes;
  try { bytes = FS.readFile(path); } catch (e) { return 0; }
  const videos = Module.islandVideos || (Module.islandVideos = { next: 1, all: {} });
  const video = document.createElement('video');
  const url = URL.createObjectURL(new Blob([bytes], { type: 'video/mp4' }));
  video.muted = true;
  video.defaultMuted = true;
  video.loop = true;
  video.autoplay = true;
  video.playsInline = true;
  video.setAttribute('muted', '');
  video.setAttribute('playsinline', '');
  video.setAttribute('aria-hidden', 'true');
  // In the page (some browsers stop decoding a detached element) but out of sight.
  video.style.cssText = 'position:fixed;left:0;top:0;width:2px;height:2px;opacity:0;pointer-events:none;';
  const id = videos.next++;
  const entry = { video: video, url: url, failed: false, canvas: null, context: null };
  video.addEventListener('error', function() { entry.failed = true; });
  video.src = url;
  document.body.appendChild(video);
  const started = video.play();
  if (started && started.catch) started.catch(function() {});
  videos.all[id] = entry;
  return id;
});
// The picture's size at most `maxSide` on the longer side, into size[0], size[1]; both 0
// until the element knows it. Returns -1 once the element failed.
EM_JS(int, web_video_size, (int id, int maxSide, int* size), {
  const entry = Module.islandVideos && Module.islandVideos.all[id];
  if (!entry || entry.failed) return -1;
  const w = entry.video.videoWidth, h = entry.video.videoHeight;
  let outW = 0, outH = 0;
  if (w > 0 && h > 0) {
    const scale = Math.min(1, maxSide / Math.max(w, h));
    outW = Math.max(1, Math.round(w * scale));
    outH = Math.max(1, Math.round(h * scale));
  }
  HEAP32[size >> 2] = outW;
  HEAP32[(size >> 2) + 1] = outH;
  return 0;
});
// The current picture as RGBA into `pixels` (width * height * 4 bytes); 0 when there is none
// yet, -1 when the element failed.
EM_JS(int, web_video_frame, (int id, int width, int height, uint8_t* pixels), {
  const entry = Module.islandVideos && Module.islandVideos.all[id];
  if (!entry || entry.failed) return -1;
  const video = entry.video;
  if (video.paused && !video.ended) {
    const started = video.play();
    if (started && started.catch) started.catch(function() {});
  }
  if (video.readyState < 2) return 0;
  if (!entry.canvas || entry.canvas.width !== width || entry.canvas.height !== height) {
    entry.canvas = document.createElement('canvas');
    entry.canvas.width = width;
    entry.canvas.height = height;
    entry.context = entry.canvas.getContext('2d', { willReadFrequently: true });
  }
  if (!entry.context) return -1;
  entry.context.drawImage(video, 0, 0, width, height);
  const data = entry.context.getImageData(0, 0, width, height).data;
  HEAPU8.set(data, pixels);
  return 1;
});
EM_JS(void, web_video_rewind, (int id), {
  const entry = Module.islandVideos && Module.islandVideos.all[id];
  if (entry && !entry.failed) entry.video.currentTime = 0;
});
EM_JS(void, web_video_close, (int id), {
  const videos = Module.islandVideos;
  const entry = videos && videos.all[id];
  if (!entry) return;
  entry.video.pause();
  entry.video.removeAttribute('src');
  entry.video.load();
  entry.video.remove();
  URL.revokeObjectURL(entry.url);
  delete videos.all[id];
});
// clang-format on

class WebVideoSource final : public VideoSource {
 public:
  WebVideoSource(int id, std::string name) : id_(id), name_(std::move(name)) {}
  ~WebVideoSource() override { web_video_close(id_); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // The element plays in real time; the window samples it this often.
  double FrameSeconds() const override { return 1.0 / 30.0; }

  bool NextFrame(std::vector<uint8_t>& rgba) override {
    int size[2] = {0, 0};
    if (web_video_size(id_, kMaxSide, size) < 0) return Failed();
    if (size[0] > 0) {
      width_ = size[0];
      height_ = size[1];
    }
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    const int got = web_video_frame(id_, width_, height_, rgba.data());
    if (got < 0) return Failed();
    if (got > 0) shown_ = true;
    // Nothing decoded yet: no pixels, so the window's still picture shows until the first.
    if (!shown_) rgba.clear();
    return true;
  }

  bool Rewind() override {
    web_video_rewind(id_);
    return true;
  }

 private:
  bool Failed() {
    if (!reported_) Log::Error(fmt::format("Video: the browser can't play {}", name_));
    reported_ = true;
    return false;
  }

  int id_;
  std::string name_;    // the file's name, for the log
  int width_ = 16;      // until the element knows its picture (no pixels are given then)
  int height_ = 9;
  bool shown_ = false;  // a real picture has been copied
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<VideoSource> OpenPlatformVideo(const std::filesystem::path& file, std::string& error) {
  const int id = web_video_open(file.string().c_str());
  if (id == 0) {
    error = "can't read " + file.filename().string();
    return nullptr;
  }
  return std::make_unique<WebVideoSource>(id, file.filename().string());
}

}  // namespace engine

// ffmpeg_video_source.cpp - the desktop's VideoSource: libavformat reads the file,
// libavcodec decodes its best video stream, libswscale turns each frame into RGBA.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/log/log.h"
#include "engine/video/video_source.h"

namespace engine {
namespace {

// Turns an FFmpeg error code into text; for a code it doesn't know, av_strerror still writes a
// generic message.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// Open must succeed before NextFrame or Rewind is called, as both use the contexts without
// checking them. The object owns the FFmpeg pointers below, and one packet and one frame are
// reused for the whole film.
class FfmpegVideoSource final : public VideoSource {
 public:
  // Also runs after an Open that stopped halfway: these functions accept pointers that are still
  // null.
  ~FfmpegVideoSource() override {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
  }

  bool Open(const std::filesystem::path& file, std::string& error) {
    int result = avformat_open_input(&format_, file.string().c_str(), nullptr, nullptr);
    if (result < 0) return Fail(error, "can't be opened", result);
    result = avformat_find_stream_info(format_, nullptr);
    if (result < 0) return Fail(error, "has no readable streams", result);
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) return Fail(error, "has no video this build can decode", stream_);
    decoder_ = avcodec_alloc_context3(codec);
    if (decoder_ == nullptr) return Fail(error, "out of memory", AVERROR(ENOMEM));
    // The stream's parameters, such as size and codec data, must be in the decoder before it is
    // opened. If copying them fails, opening is skipped and the check below reports either
    // failure.
    result = avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar);
    if (result >= 0) result = avcodec_open2(decoder_, codec, nullptr);
    if (result < 0) return Fail(error, "its decoder didn't start", result);
    if (decoder_->width <= 0 || decoder_->height <= 0) return Fail(error, "has no picture size", AVERROR_INVALIDDATA);
    // Shrinks the longer side to kMaxSide and keeps the proportions; the 1.0 prevents enlarging. A
    // picture twice as wide as kMaxSide gets 0.5. The lower bound of 1 below saves very thin
    // pictures from rounding to no width or height.
    const double scale = std::min(1.0, static_cast<double>(kMaxSide) / std::max(decoder_->width, decoder_->height));
    width_ = std::max(1, static_cast<int>(decoder_->width * scale));
    height_ = std::max(1, static_cast<int>(decoder_->height * scale));
    const AVRational rate = av_guess_frame_rate(format_, format_->streams[stream_], nullptr);
    // Seconds per frame are the inverse of the rate: 30000/1001 gives about 0.0334. An unknown
    // rate leaves the default of 1/25.
    if (rate.num > 0 && rate.den > 0) frameSeconds_ = static_cast<double>(rate.den) / rate.num;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (frame_ == nullptr || packet_ == nullptr) return Fail(error, "out of memory", AVERROR(ENOMEM));
    return true;
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  double FrameSeconds() const override { return frameSeconds_; }

  bool NextFrame(std::vector<uint8_t>& rgba) override {
    if (!ReceiveFrame()) return false;
    // Keeps the scaler while the frame's size and format stay the same and builds a new one when
    // they change, so the output keeps width_ by height_ even if the film changes midway.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return Broken("the picture format can't be converted");
    // Four bytes per pixel with no padding between rows, matching the stride of width_ * 4. The
    // cast comes first so the product is computed in size_t.
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    av_frame_unref(frame_);
    return true;
  }

  bool Rewind() override {
    const int result = av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD);
    if (result < 0) return Broken(fmt::format("can't go back to the start: {}", AvError(result)));
    // Flushing drops frames from before the jump and lets a decoder that was drained to its end
    // take packets again; draining_ has to be reset with it, or ReceiveFrame would stop instead of
    // reading on.
    avcodec_flush_buffers(decoder_);
    draining_ = false;
    return true;
  }

 private:
  // Returns false so that Open can report and leave in one statement. `what` continues the
  // sentence "the video ...", as in "the video can't be opened: ...".
  bool Fail(std::string& error, std::string_view what, int code) {
    error = fmt::format("the video {}: {}", what, AvError(code));
    return false;
  }
  // Logs the first problem of this source and stays silent about later ones, even after a Rewind,
  // so a broken film doesn't fill the log.
  bool Broken(std::string_view why) {
    if (!reported_) Log::Error(fmt::format("Video: {}", why));
    reported_ = true;
    return false;
  }

  // Feeds packets until the decoder gives a frame; false at the end.
  bool ReceiveFrame() {
    // The bound ends the search with an error when packet after packet yields no picture. Packets
    // of other streams, such as sound, use up rounds too.
    for (int guard = 0; guard < 10000; ++guard) {
      // The decoder is asked before it is fed, because one packet may yield several frames and a
      // decoder with frames waiting can refuse new input.
      const int received = avcodec_receive_frame(decoder_, frame_);
      if (received == 0) return true;
      if (received == AVERROR_EOF) return false;
      if (received != AVERROR(EAGAIN)) return Broken(fmt::format("decoding failed: {}", AvError(received)));
      // The decoder wants more input, but there is none left to give.
      if (draining_) return false;
      const int read = av_read_frame(format_, packet_);
      if (read < 0) {
        draining_ = true;
        avcodec_send_packet(decoder_, nullptr);  // hands out the frames still held
        continue;
      }
      // Packets of other streams are read and dropped. The unref below is needed for both kinds,
      // since packet_ is reused for the next read.
      if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
      av_packet_unref(packet_);
    }
    return Broken("the decoder gave no frame");
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  int width_ = 0, height_ = 0;
  double frameSeconds_ = 1.0 / 25.0;
  bool draining_ = false;  // the file is read to its end; only held frames are left
  bool reported_ = false;  // a decoding problem was logged
};

}  // namespace

// On failure the result is null and `error` holds the reason; whatever Open had set up by then is
// released with the object.
std::unique_ptr<VideoSource> OpenPlatformVideo(const std::filesystem::path& file, std::string& error) {
  // FFmpeg's own chatter ("estimating duration...") is not the game's log; its errors come
  // back to us as codes and are logged by us.
  av_log_set_level(AV_LOG_QUIET);
  auto video = std::make_unique<FfmpegVideoSource>();
  if (!video->Open(file, error)) return nullptr;
  return video;
}

}  // namespace engine

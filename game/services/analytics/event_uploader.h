// event_uploader.h - sends queued event lines to a collector in batches, never waiting.
//
//   EventUploader uploader({.settingName = "collectorUrl", .url = url, .batchSize = 20});
//   uploader.Queue(line);
//   uploader.Poll(http, now, reachable);   // every frame
//
// A batch is one POST of {"events": [<line>, ...]} (application/json). It goes when the queue
// holds a batch, or `period` seconds after the last send when anything waits. One request is
// in flight at a time. A failure keeps the lines and waits before the next try, twice as long
// each time (from `retryDelay` up to ten minutes); a success sends again at once if a batch is
// still waiting. An empty address keeps nothing (the service stays local). Log lines name
// the setting and the host, never the whole address or a header (a key may ride in one).
// The queue holds at most kMaxQueued lines; the oldest go first (they stay in the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

namespace game {

class EventUploader {
 public:
  static constexpr size_t kMaxQueued = 1000;
  static constexpr double kMaxRetryDelay = 600.0;

  struct Options {
    std::string settingName;           // how log lines name the address
    std::string url;                   // empty: nothing is queued or sent
    std::vector<std::string> headers;  // whole header lines, never logged
    size_t batchSize = 20;
    double period = 60.0;              // seconds a short batch waits
    double retryDelay = 30.0;
    double timeout = 10.0;
  };

  explicit EventUploader(Options options);
  ~EventUploader();
  EventUploader(const EventUploader&) = delete;
  EventUploader& operator=(const EventUploader&) = delete;

  bool Active() const { return !options_.url.empty(); }
  void Queue(std::string line);
  // `now`: real seconds; `reachable`: the device is online (else nothing starts).
  void Poll(engine::HttpClient& http, double now, bool reachable);

  size_t QueuedCount() const { return queue_.size(); }
  bool InFlight() const { return inFlight_ != 0; }
  int64_t SentCount() const { return sent_; }

 private:
  void Send(engine::HttpClient& http, double now);

  Options options_;
  std::deque<std::string> queue_;
  uint64_t frontSequence_ = 0;  // number of the oldest queued line
  engine::HttpRequestId inFlight_ = 0;
  engine::HttpClient* inFlightClient_ = nullptr;
  double lastSend_ = 0.0;
  double nextTry_ = 0.0;        // no send before this (after a failure)
  double retryDelay_ = 0.0;     // the current wait after a failure
  int64_t sent_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game

// event_uploader.cpp - batches and retries.
#include "game/services/analytics/event_uploader.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "game/services/service_endpoints.h"

namespace game {

// Holds event lines in a queue and posts them from the front in batches. Queue adds at the back,
// Poll decides when a send may start, and the callback in Send removes what was delivered or sets
// the next try. Lines stay queued during a request, and frontSequence_ numbers the oldest, so the
// callback can tell which still belong to its batch.
EventUploader::EventUploader(Options options) : options_(std::move(options)) {
  options_.batchSize = std::max<size_t>(1, options_.batchSize);
  retryDelay_ = options_.retryDelay;
}

EventUploader::~EventUploader() {
  if (inFlight_ && inFlightClient_) inFlightClient_->Cancel(inFlight_);
}

void EventUploader::Queue(std::string line) {
  if (!Active()) return;
  if (queue_.size() >= kMaxQueued) {
    queue_.pop_front();
    // The number moves on with each dropped line, so a response still to come doesn't take newer
    // lines for its own.
    ++frontSequence_;
  }
  queue_.push_back(std::move(line));
}

void EventUploader::Poll(engine::HttpClient& http, double now, bool reachable) {
  if (!Active() || inFlight_ || queue_.empty() || !reachable || now < nextTry_) return;
  if (queue_.size() < options_.batchSize && now - lastSend_ < options_.period) return;
  Send(http, now);
}

void EventUploader::Send(engine::HttpClient& http, double now) {
  const size_t count = std::min(options_.batchSize, queue_.size());
  std::string body = "{\"events\":[";
  for (size_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += queue_[i];
  }
  body += "]}";
  const uint64_t first = frontSequence_;
  lastSend_ = now;
  // The weak copy expires with the uploader, so a late response returns before it touches any
  // member.
  const std::weak_ptr<bool> alive = alive_;
  inFlightClient_ = &http;
  inFlight_ = http.Post(
      options_.url, std::move(body), "application/json", options_.timeout,
      [this, alive, first, count, now](const engine::HttpResponse& response) {
        if (alive.expired()) return;
        inFlight_ = 0;
        if (!response.ok) {
          engine::Log::Error(fmt::format("Events to {} ({}) not sent: {}; kept for a later try", options_.settingName,
                                         EndpointHost(options_.url),
                                         response.statusCode ? fmt::format("HTTP {}", response.statusCode) : "no answer"));
          // The wait starts at the response: sent at 100, failed after 10 s with a 30 s delay, the
          // next try is at 140 and the following wait is 60 s.
          nextTry_ = now + response.elapsedSeconds + retryDelay_;
          retryDelay_ = std::min(retryDelay_ * 2.0, kMaxRetryDelay);
          return;
        }
        retryDelay_ = options_.retryDelay;
        nextTry_ = 0.0;
        // Only the lines of this batch that are still queued: a full queue may have let
        // some of them go meanwhile.
        while (!queue_.empty() && frontSequence_ < first + count) {
          queue_.pop_front();
          ++frontSequence_;
          ++sent_;
        }
        // A batch still waiting goes at the next poll.
        if (queue_.size() >= options_.batchSize) lastSend_ = -options_.period;
      },
      options_.headers);
}

}  // namespace game

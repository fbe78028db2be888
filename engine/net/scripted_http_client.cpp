/*
 * Plays back scripted answers to HTTP requests against a clock the test controls. Get and Post
 * both go through Start, which has Respond settle the answer and its delay at once, then queues it
 * with a due time. Poll moves the due entries from open_ to answering_ and runs their callbacks
 * from there. Cancel only flags an entry in either list, so the flag has to be checked wherever
 * entries are answered or counted.
 */
#include "engine/net/scripted_http_client.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

ScriptedHttpClient::ScriptedHttpClient(TimeSource now) : now_(std::move(now)) {}

double ScriptedHttpClient::Now() const { return now_ ? now_() : ownTime_; }

void ScriptedHttpClient::Answer(std::string urlPrefix, ScriptedAnswer answer) {
  rules_.push_back({std::move(urlPrefix), std::move(answer), false});
}

void ScriptedHttpClient::AnswerOnce(std::string urlPrefix, ScriptedAnswer answer) {
  rules_.push_back({std::move(urlPrefix), std::move(answer), true});
}

void ScriptedHttpClient::Advance(double seconds) {
  // This moves only the built-in clock, which Now ignores when a time source was given. Negative
  // steps are dropped, so time cannot run backwards here.
  if (seconds > 0.0) ownTime_ += seconds;
}

HttpRequestId ScriptedHttpClient::Get(std::string_view url, double timeoutSeconds,
                                      HttpCallback callback,
                                      const std::vector<std::string>& extraHeaders) {
  return Start({0, "GET", std::string(url), {}, {}, timeoutSeconds, extraHeaders},
               std::move(callback));
}

HttpRequestId ScriptedHttpClient::Post(std::string_view url, std::string body,
                                       std::string_view contentType, double timeoutSeconds,
                                       HttpCallback callback,
                                       const std::vector<std::string>& extraHeaders) {
  return Start({0, "POST", std::string(url), std::move(body), std::string(contentType),
                timeoutSeconds, extraHeaders},
               std::move(callback));
}

// Picks the rule and works out the answer and when it is due (`delay`, from the request).
HttpResponse ScriptedHttpClient::Respond(const ScriptedRequest& request, double& delay) {
  auto matches = [&](const Rule& rule) { return request.url.rfind(rule.urlPrefix, 0) == 0; };
  // One-time rules win over standing ones and are used up in the order they were added. Standing
  // rules are searched from the back, so a later one overrides an earlier one with a matching
  // prefix.
  auto rule = std::find_if(rules_.begin(), rules_.end(),
                           [&](const Rule& r) { return r.once && matches(r); });
  if (rule == rules_.end()) {
    auto standing = std::find_if(rules_.rbegin(), rules_.rend(),
                                 [&](const Rule& r) { return !r.once && matches(r); });
    // base() points one past the element found, so stepping back gives the forward iterator to
    // that same rule.
    if (standing != rules_.rend()) rule = std::prev(standing.base());
  }

  HttpResponse response;
  delay = 0.0;
  if (rule == rules_.end()) {
    Log::Error(fmt::format("HTTP (scripted): no scripted answer for {} {}", request.method,
                           request.url));
    response.error = fmt::format("connection refused: no scripted answer for {}", request.url);
    return response;
  }
  // A copy, because erasing a one-time rule on the next line would destroy the answer still being
  // read.
  const ScriptedAnswer answer = rule->answer;
  if (rule->once) rules_.erase(rule);

  double timeout = request.timeoutSeconds;
  // Written as a negation so that NaN, which fails every comparison, also gets the default.
  if (!(timeout > 0.0) || !std::isfinite(timeout)) timeout = kDefaultTimeoutSeconds;
  delay = std::max(0.0, answer.delaySeconds);
  // With a 10 s timeout, a 12 s delay fails at 10 s, while a delay of exactly 10 s is still
  // answered.
  if (answer.failure == ScriptedFailure::Timeout || delay > timeout) {
    delay = timeout;
    response.error = fmt::format("timeout: no answer within {:g} s", timeout);
    return response;
  }
  if (answer.failure == ScriptedFailure::Transport) {
    response.error = answer.transportError;
    return response;
  }
  response.statusCode = answer.status;
  response.body = answer.body;
  response.ok = answer.status >= 200 && answer.status < 300;
  if (!response.ok) response.error = fmt::format("HTTP {}", answer.status);
  return response;
}

HttpRequestId ScriptedHttpClient::Start(ScriptedRequest request, HttpCallback callback) {
  request.id = nextId_++;
  double delay = 0.0;
  Open open;
  // The answer is fixed here, so rules added after the request do not change it.
  open.response = Respond(request, delay);
  open.id = request.id;
  open.started = Now();
  open.due = open.started + delay;
  open.callback = std::move(callback);
  open_.push_back(std::move(open));
  requests_.push_back(std::move(request));
  return requests_.back().id;
}

bool ScriptedHttpClient::Cancel(HttpRequestId id) {
  for (std::vector<Open>* list : {&open_, &answering_}) {
    for (Open& open : *list) {
      if (open.id == id && !open.dropped) {
        // The entry stays in its list, because Poll may be looping over answering_ while a
        // callback cancels.
        open.dropped = true;
        open.callback = nullptr;
        return true;
      }
    }
  }
  return false;
}

void ScriptedHttpClient::Poll() {
  if (polling_ || open_.empty()) return;
  polling_ = true;
  // The destructor resets the state on every way out, including a callback that throws; otherwise
  // polling_ would stay set and later polls would return at once.
  struct PollScope {
    ScriptedHttpClient& client;
    ~PollScope() {
      client.answering_.clear();
      client.polling_ = false;
    }
  } scope{*this};

  const double now = Now();
  // Due answers leave `open_` before any callback runs, so requests made by callbacks wait
  // for the next Poll, as real transfers would.
  auto notDue = std::stable_partition(open_.begin(), open_.end(),
                                      [now](const Open& open) { return open.due <= now; });
  std::move(open_.begin(), notDue, std::back_inserter(answering_));
  open_.erase(open_.begin(), notDue);
  // Answers due at 3 s and 1 s, both collected by a poll at 5 s, go out 1 s first. Equal due times
  // keep request order.
  std::stable_sort(answering_.begin(), answering_.end(),
                   [](const Open& a, const Open& b) { return a.due < b.due; });
  for (Open& answer : answering_) {
    if (answer.dropped) continue;
    // Set before the callback runs, so a callback that cancels its own request gets false and
    // PendingCount no longer includes it.
    answer.dropped = true;
    answer.response.elapsedSeconds = answer.due - answer.started;
    HttpCallback callback = std::move(answer.callback);
    if (callback) callback(answer.response);
  }
}

size_t ScriptedHttpClient::PendingCount() const {
  // During a Poll, answers collected but not yet delivered still count as pending.
  auto live = [](const Open& open) { return !open.dropped; };
  return static_cast<size_t>(std::count_if(open_.begin(), open_.end(), live) +
                             std::count_if(answering_.begin(), answering_.end(), live));
}

}  // namespace engine

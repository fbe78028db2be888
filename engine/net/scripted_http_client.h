// scripted_http_client.h - an HttpClient whose answers, failures and delays the test picks.
//
//   engine::ScriptedHttpClient http;                       // its own clock, moved by Advance()
//   engine::ScriptedAnswer fill;                             // 200 "{}" after two seconds
//   fill.body = "{}";
//   fill.delaySeconds = 2.0;
//   http.Answer("https://ads.example/fill", fill);
//   engine::ScriptedAnswer silent;
//   silent.failure = engine::ScriptedFailure::Timeout;
//   http.AnswerOnce("https://ads.example/fill", silent);
//   http.Get("https://ads.example/fill?slot=1", 5.0, callback);  // the once-rule: times out
//   http.Advance(5.0);
//   http.Poll();                                             // the callback runs here
//
// Requests are matched by URL prefix: the oldest unused once-rule first, then the newest
// standing rule. A request nothing matches is answered as refused ("no scripted answer ...",
// logged), so a forgotten rule shows up instead of hanging. Answers keep every rule of
// http_client.h: only Poll() calls back, in the order the answers became due, cancelled
// requests are never answered, a callback may start or cancel requests.
//
// Time: real seconds from the function given to the constructor (e.g. the world clock's
// RealTime, so answers arrive as frames pass), else the client's own clock moved by Advance().
// A delay longer than the request's timeout ends as a timeout at the timeout.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

namespace engine {

enum class ScriptedFailure {
  None,       // the server answers with `status` and `body`
  Transport,  // no answer: `transportError` (status 0)
  Timeout,    // the server never answers: the request times out at its own timeout
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  double delaySeconds = 0.0;  // real seconds from the request until the answer is due
  ScriptedFailure failure = ScriptedFailure::None;
  std::string transportError = "connection refused";
};

// What the client was asked to send, for the test to check.
struct ScriptedRequest {
  HttpRequestId id = 0;
  std::string method;  // "GET" or "POST"
  std::string url;
  std::string body;
  std::string contentType;
  double timeoutSeconds = 0.0;
  std::vector<std::string> headers;
};

class ScriptedHttpClient final : public HttpClient {
 public:
  using TimeSource = std::function<double()>;

  explicit ScriptedHttpClient(TimeSource now = {});

  // Every later request whose URL starts with `urlPrefix` gets `answer` (a newer rule for an
  // overlapping prefix wins).
  void Answer(std::string urlPrefix, ScriptedAnswer answer);
  // Only the next such request gets `answer`; it is used before any standing rule.
  void AnswerOnce(std::string urlPrefix, ScriptedAnswer answer);
  // Moves the client's own clock (only when no time source was given).
  void Advance(double seconds);

  const std::vector<ScriptedRequest>& Requests() const { return requests_; }

  HttpRequestId Get(std::string_view url, double timeoutSeconds, HttpCallback callback,
                    const std::vector<std::string>& extraHeaders = {}) override;
  HttpRequestId Post(std::string_view url, std::string body, std::string_view contentType,
                     double timeoutSeconds, HttpCallback callback,
                     const std::vector<std::string>& extraHeaders = {}) override;
  bool Cancel(HttpRequestId id) override;
  void Poll() override;
  size_t PendingCount() const override;

 private:
  struct Rule {
    std::string urlPrefix;
    ScriptedAnswer answer;
    bool once = false;
  };
  struct Open {
    HttpRequestId id = 0;
    double started = 0.0;
    double due = 0.0;
    HttpResponse response;  // all but elapsedSeconds, filled when the request is made
    HttpCallback callback;
    bool dropped = false;   // cancelled, or answered during this Poll
  };

  double Now() const;
  HttpRequestId Start(ScriptedRequest request, HttpCallback callback);
  HttpResponse Respond(const ScriptedRequest& request, double& delay);

  TimeSource now_;
  double ownTime_ = 0.0;
  HttpRequestId nextId_ = 1;
  std::vector<Rule> rules_;
  std::vector<ScriptedRequest> requests_;
  std::vector<Open> open_;       // not yet due, in request order
  std::vector<Open> answering_;  // the answers of the Poll in progress
  bool polling_ = false;
};

}  // namespace engine

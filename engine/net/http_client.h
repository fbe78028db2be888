// http_client.h - asynchronous HTTP requests, answered on the main thread.
//
// HttpClient is the small interface each platform answers: CurlHttpClient
// (engine/platform/desktop/) on a desktop, ScriptedHttpClient (engine/net/) in tests, where
// the test picks every answer, failure and delay. The rules below hold for all of them.
//
// The client never blocks the frame. Get() and Post() only queue a request and hand back its id;
// the frame loop calls Poll() once per frame, which moves every transfer forward without waiting
// and then calls the callbacks of the requests that finished, on the thread that called Poll():
//
//   engine::HttpClient& http = *world.FindService<engine::HttpClient>();
//   http.Get("https://example.com/offers.json", 10.0, [](const engine::HttpResponse& response) {
//     nlohmann::json offers;
//     if (!engine::ParseJsonBody(response, offers)) return;  // already logged
//     ...
//   });
//   // every frame:
//   http.Poll();
//
// Every request gets exactly one callback (success or failure), unless it is cancelled first.
// A callback is never called from inside Get(), Post() or Cancel(); even a request that fails at
// once (a bad argument, curl out of memory) is answered by the next Poll().
//
// Callbacks may start new requests and cancel others (including ones that finished in the same
// Poll and have not been answered yet: they are then never answered). A Poll() called from inside
// a callback does nothing. Destroying the client from inside one of its own callbacks is not
// allowed.
//
// One client is used from one thread (the main one); it has no locks.
//
// Desktop transfers: http and https only (also for redirects, at most kMaxRedirects of them); https
// certificates and host names are verified; the user agent is "island/<version>"; an answer body
// larger than kMaxBodyBytes fails the request rather than eating memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// What a finished request produced.
struct HttpResponse {
  bool ok = false;              // the transfer succeeded AND the status is 2xx
  int statusCode = 0;           // HTTP status; 0 when no answer arrived (timeout, refused, ...)
  std::string body;             // the whole answer body (also for 4xx/5xx answers); empty when
                                // the transfer itself failed, so half an answer is never seen
  std::string error;            // empty when ok; else e.g. "timeout: ...", "connection refused: ...",
                                // "HTTP 404"
  double elapsedSeconds = 0.0;  // from Get()/Post() to the end of the transfer
};

using HttpCallback = std::function<void(const HttpResponse& response)>;

// Ids start at 1; 0 is never a request.
using HttpRequestId = uint64_t;

class HttpClient {
 public:
  static constexpr int kMaxRedirects = 5;
  static constexpr size_t kMaxBodyBytes = 16u * 1024u * 1024u;
  // Used when a caller passes a timeout that is not a positive number (logged).
  static constexpr double kDefaultTimeoutSeconds = 30.0;

  HttpClient() = default;
  // Cancels every request still open; no callback is called.
  virtual ~HttpClient() = default;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a GET. `timeoutSeconds` bounds the whole transfer (connecting included).
  // `extraHeaders` are whole header lines, e.g. "Authorization: Bearer abc".
  virtual HttpRequestId Get(std::string_view url, double timeoutSeconds, HttpCallback callback,
                            const std::vector<std::string>& extraHeaders = {}) = 0;

  // Queues a POST of `body` with the given Content-Type (e.g. "application/json").
  virtual HttpRequestId Post(std::string_view url, std::string body, std::string_view contentType,
                             double timeoutSeconds, HttpCallback callback,
                             const std::vector<std::string>& extraHeaders = {}) = 0;

  // Drops a request; its callback will not be called. Returns false when the id is unknown,
  // already answered or already cancelled.
  virtual bool Cancel(HttpRequestId id) = 0;

  // Moves all transfers forward without waiting, then answers the finished ones in the order
  // they finished. Call once per frame from the main thread.
  virtual void Poll() = 0;

  // Requests queued or in flight and not yet answered.
  virtual size_t PendingCount() const = 0;
};

// Parses the body of a successful response as JSON into `out`. Returns false, logs an error and
// (when `error` is given) writes the reason when the request failed or the body is not JSON;
// `out` is then left untouched.
bool ParseJsonBody(const HttpResponse& response, nlohmann::json& out, std::string* error = nullptr);

}  // namespace engine

// web_http_client.h - the browser's HttpClient: emscripten's fetch (an XMLHttpRequest).
//
//   auto http = std::make_unique<engine::WebHttpClient>();
//
// The browser does the transfer between frames and tells us when it is over; the answer is
// held until the next Poll(), so callbacks come on the frame loop as on the desktop. The
// rules of http_client.h hold, with what a page can't change: the browser picks the user
// agent, follows redirects itself and checks certificates. Failures read like the desktop's
// where the browser tells them apart ("timeout: ...", "HTTP 404"); anything else it hides
// from pages (refused, no route, a blocked cross-site answer) is "network error: ...".
// Timeouts are also kept by Poll(), so a request never outlives its time by more than a frame.
#pragma once

#include <memory>

#include "engine/net/http_client.h"

namespace engine {

class WebHttpClient final : public HttpClient {
 public:
  WebHttpClient();
  ~WebHttpClient() override;

  HttpRequestId Get(std::string_view url, double timeoutSeconds, HttpCallback callback,
                    const std::vector<std::string>& extraHeaders = {}) override;
  HttpRequestId Post(std::string_view url, std::string body, std::string_view contentType,
                     double timeoutSeconds, HttpCallback callback,
                     const std::vector<std::string>& extraHeaders = {}) override;
  bool Cancel(HttpRequestId id) override;
  void Poll() override;
  size_t PendingCount() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

// curl_http_client.h - the desktop HttpClient: libcurl's multi interface, stepped by Poll().
//
//   auto http = std::make_unique<engine::CurlHttpClient>();
//
// http and https only (also for redirects, at most kMaxRedirects of them); https certificates
// and host names are verified; the user agent is "island/<version>"; an answer body larger
// than kMaxBodyBytes fails the request rather than eating memory.
#pragma once

#include <memory>

#include "engine/net/http_client.h"

namespace engine {

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;

  HttpRequestId Get(std::string_view url, double timeoutSeconds, HttpCallback callback,
                    const std::vector<std::string>& extraHeaders = {}) override;
  HttpRequestId Post(std::string_view url, std::string body, std::string_view contentType,
                     double timeoutSeconds, HttpCallback callback,
                     const std::vector<std::string>& extraHeaders = {}) override;
  bool Cancel(HttpRequestId id) override;
  void Poll() override;
  size_t PendingCount() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

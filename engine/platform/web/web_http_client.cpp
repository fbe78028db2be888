/*
 * Runs HTTP requests through emscripten's fetch and hands their answers to callbacks from Poll.
 * Start records a Request in the open map and begins the transfer; the browser's callback, or
 * Fail, fills in the response, marks it done and queues its id in finishOrder. Poll fails requests
 * past their time, then takes the queued ones out of the map and calls their callbacks. A FetchTag
 * ties a browser callback to its request, and EndFetch cuts that tie before closing the fetch. No
 * lock guards this shared state, so calls must come from one thread.
 */
#include "engine/platform/web/web_http_client.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {
namespace {

// Holds what the browser may still read during a transfer, so it sits behind a unique_ptr and
// keeps its address while the map changes.
struct Request {
  HttpRequestId id = 0;
  std::string method;
  std::string url;
  HttpCallback callback;
  double startedMs = 0.0;
  double timeoutMs = 0.0;
  std::string postBody;                    // fetch reads it until the transfer ends
  std::vector<std::string> headerTexts;    // name, value, name, value...
  std::vector<const char*> headerPointers; // into headerTexts, null-terminated
  emscripten_fetch_t* fetch = nullptr;     // null once the browser is done with it
  bool done = false;                       // answered by the browser (or failed at start)
  HttpResponse response;
};

bool IsHttpUrl(std::string_view url) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

// "Name: value" -> {"Name", "value"}; false for a line that is not a header (no name, a line
// break, a control character).
bool SplitHeader(std::string_view line, std::string& name, std::string& value) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and refused as
  // control characters.
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  }
  // Only the first colon splits: "X-Time: 10:30" gives "X-Time" and "10:30", and "X-Empty:" gives
  // an empty value.
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  name = std::string(line.substr(0, colon));
  if (name.find_first_of(" \t") != std::string::npos) return false;
  std::string_view rest = line.substr(colon + 1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  value = std::string(rest);
  return true;
}

// Keeps query values out of log and error texts; without a '?', find gives npos and the whole url
// comes back.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

struct WebHttpClient::Impl {
  HttpRequestId nextId = 1;
  std::map<HttpRequestId, std::unique_ptr<Request>> open;  // queued, in flight or done
  std::vector<HttpRequestId> finishOrder;                  // done requests, as they finished
  bool polling = false;

  static void OnSuccess(emscripten_fetch_t* fetch) { Finished(fetch, true); }
  static void OnError(emscripten_fetch_t* fetch) { Finished(fetch, false); }
  static void Finished(emscripten_fetch_t* fetch, bool transferOk);

  HttpRequestId Start(std::string method, std::string_view url, std::string body,
                      std::string_view contentType, double timeoutSeconds, HttpCallback callback,
                      const std::vector<std::string>& extraHeaders);
  void Fail(Request& request, std::string error);
  void EndFetch(Request& request);
};

namespace {
// The browser's callbacks carry only a pointer: the client it belongs to and the request id.
struct FetchTag {
  // Not owned: the client's destructor ends the open fetches, so no tag outlives it.
  WebHttpClient::Impl* client;
  HttpRequestId id;
};
}  // namespace

void WebHttpClient::Impl::Finished(emscripten_fetch_t* fetch, bool transferOk) {
  auto* tag = static_cast<FetchTag*>(fetch->userData);
  if (!tag) return;  // our own close of a running fetch reports it as an error: already handled
  Impl& client = *tag->client;
  const auto found = client.open.find(tag->id);
  // Cancelled or timed out by us: that path closes the fetch and answers (or not) itself.
  if (found == client.open.end() || found->second->fetch != fetch) return;
  Request& request = *found->second;
  HttpResponse& response = request.response;
  response.elapsedSeconds = (emscripten_get_now() - request.startedMs) / 1000.0;
  response.statusCode = fetch->status;
  // Status 0 means no HTTP answer came. A 404 also arrives through OnError, but has a status and
  // goes on to the branches below.
  if (!transferOk && fetch->status == 0) {
    // The 1 ms of slack covers a timeout reported slightly early: with 5000 ms allowed, a failure
    // at 4999.5 ms reads as a timeout, one at 1200 ms as a network error.
    const bool timedOut = emscripten_get_now() - request.startedMs >= request.timeoutMs - 1.0;
    response.error = timedOut ? fmt::format("timeout: no answer within {:.0f} ms", request.timeoutMs)
                              : fmt::format("network error: {}", fetch->statusText);
  } else if (fetch->numBytes > kMaxBodyBytes) {
    response.statusCode = fetch->status;
    response.error = "answer too large";
  } else {
    // The body is kept for failing statuses too, so a 404 page reaches the callback along with the
    // error "HTTP 404".
    response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    response.ok = fetch->status >= 200 && fetch->status <= 299;
    if (!response.ok) response.error = fmt::format("HTTP {}", fetch->status);
  }
  if (!response.ok)
    Log::Info(fmt::format("HTTP {} {} failed: {}", request.method, WithoutQuery(request.url),
                          response.error));
  // Must follow the copying above, since closing the fetch frees its data.
  client.EndFetch(request);
  request.done = true;
  client.finishOrder.push_back(request.id);
}

void WebHttpClient::Impl::EndFetch(Request& request) {
  if (!request.fetch) return;
  emscripten_fetch_t* fetch = request.fetch;
  request.fetch = nullptr;  // first: closing a running fetch may call OnError at once
  delete static_cast<FetchTag*>(fetch->userData);
  // Cleared before the close, so an OnError raised by it finds no tag and returns instead of
  // reading the deleted one.
  fetch->userData = nullptr;
  emscripten_fetch_close(fetch);
}

void WebHttpClient::Impl::Fail(Request& request, std::string error) {
  EndFetch(request);
  request.response = {};
  request.response.error = std::move(error);
  request.response.elapsedSeconds = (emscripten_get_now() - request.startedMs) / 1000.0;
  request.done = true;
  finishOrder.push_back(request.id);
}

// Returns an id even when the request fails at once; the error then reaches the callback through a
// Poll, never from inside this call.
HttpRequestId WebHttpClient::Impl::Start(std::string method, std::string_view url, std::string body,
                                         std::string_view contentType, double timeoutSeconds,
                                         HttpCallback callback,
                                         const std::vector<std::string>& extraHeaders) {
  auto owned = std::make_unique<Request>();
  Request& request = *owned;
  request.id = nextId++;
  request.method = std::move(method);
  request.url = std::string(url);
  request.callback = std::move(callback);
  request.startedMs = emscripten_get_now();
  request.postBody = std::move(body);
  // Written as a negation so that NaN, which fails every comparison, takes the default too;
  // infinity passes the first test and needs the second.
  if (!(timeoutSeconds > 0.0) || !std::isfinite(timeoutSeconds)) {
    Log::Error(fmt::format("HTTP: timeout {} for {} is not a positive number; using {} s",
                           timeoutSeconds, WithoutQuery(request.url), kDefaultTimeoutSeconds));
    timeoutSeconds = kDefaultTimeoutSeconds;
  }
  request.timeoutMs = timeoutSeconds * 1000.0;
  // Only the pointer moves, so the request reference stays valid.
  open.emplace(request.id, std::move(owned));

  if (!IsHttpUrl(request.url)) {
    Fail(request, fmt::format("not an http or https address: {}", WithoutQuery(request.url)));
    return request.id;
  }
  if (request.method == "POST") {
    request.headerTexts.push_back("Content-Type");
    request.headerTexts.push_back(std::string(contentType));
  }
  for (const std::string& line : extraHeaders) {
    std::string name, value;
    if (!SplitHeader(line, name, value)) {
      Log::Error(fmt::format("HTTP: dropped a malformed header line for {}", WithoutQuery(request.url)));
      continue;
    }
    request.headerTexts.push_back(std::move(name));
    request.headerTexts.push_back(std::move(value));
  }
  // Only once headerTexts is complete: a later push_back could move the strings, and short ones
  // hold their characters inside themselves, so earlier pointers would dangle.
  for (const std::string& text : request.headerTexts) request.headerPointers.push_back(text.c_str());
  request.headerPointers.push_back(nullptr);

  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  // The init call zeroed the struct, so leaving the last byte untouched keeps the name terminated.
  std::strncpy(attributes.requestMethod, request.method.c_str(), sizeof(attributes.requestMethod) - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.timeoutMSecs = static_cast<unsigned long>(request.timeoutMs);
  attributes.requestHeaders = request.headerPointers.data();
  if (request.method == "POST") {
    attributes.requestData = request.postBody.data();
    attributes.requestDataSize = request.postBody.size();
  }
  // EndFetch deletes the tag with its fetch; if no fetch was made, the branch below does.
  attributes.userData = new FetchTag{this, request.id};
  attributes.onsuccess = &Impl::OnSuccess;
  attributes.onerror = &Impl::OnError;
  request.fetch = emscripten_fetch(&attributes, request.url.c_str());
  if (!request.fetch) {
    delete static_cast<FetchTag*>(attributes.userData);
    Fail(request, "HTTP client could not start a transfer");
  }
  return request.id;
}

WebHttpClient::WebHttpClient() : impl_(std::make_unique<Impl>()) {}

WebHttpClient::~WebHttpClient() {
  // Callbacks of requests still open are dropped, not called.
  for (auto& [id, request] : impl_->open) impl_->EndFetch(*request);
}

HttpRequestId WebHttpClient::Get(std::string_view url, double timeoutSeconds, HttpCallback callback,
                                 const std::vector<std::string>& extraHeaders) {
  return impl_->Start("GET", url, {}, {}, timeoutSeconds, std::move(callback), extraHeaders);
}

HttpRequestId WebHttpClient::Post(std::string_view url, std::string body, std::string_view contentType,
                                  double timeoutSeconds, HttpCallback callback,
                                  const std::vector<std::string>& extraHeaders) {
  return impl_->Start("POST", url, std::move(body), contentType, timeoutSeconds, std::move(callback),
                      extraHeaders);
}

// True means the callback won't run, even if the answer already waits for Poll.
bool WebHttpClient::Cancel(HttpRequestId id) {
  const auto found = impl_->open.find(id);
  if (found == impl_->open.end()) return false;
  impl_->EndFetch(*found->second);
  impl_->open.erase(found);  // a finishOrder entry left behind is skipped by Poll
  return true;
}

void WebHttpClient::Poll() {
  Impl& impl = *impl_;
  // A callback that calls Poll returns here at once, so callbacks don't nest.
  if (impl.polling) return;
  impl.polling = true;
  const double now = emscripten_get_now();
  // Fail adds to finishOrder but leaves the map alone, so the loop stays valid, and requests timed
  // out here are answered in this same Poll.
  for (auto& [id, request] : impl.open) {
    if (!request->done && now - request->startedMs >= request->timeoutMs)
      impl.Fail(*request, fmt::format("timeout: no answer within {:.0f} ms", request->timeoutMs));
  }
  // Answers are taken out before any callback runs: a callback may start, cancel or finish
  // others, and what finishes meanwhile waits for the next Poll.
  std::vector<HttpRequestId> order;
  order.swap(impl.finishOrder);
  for (const HttpRequestId id : order) {
    const auto found = impl.open.find(id);
    if (found == impl.open.end()) continue;  // cancelled
    // Owned locally while the callback runs; being out of the map, its own id can no longer be
    // cancelled.
    std::unique_ptr<Request> request = std::move(found->second);
    impl.open.erase(found);
    if (request->callback) request->callback(request->response);
  }
  impl.polling = false;
}

// Finished requests count too, until Poll takes them out.
size_t WebHttpClient::PendingCount() const { return impl_->open.size(); }

}  // namespace engine

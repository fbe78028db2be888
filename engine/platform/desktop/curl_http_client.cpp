#include "engine/platform/desktop/curl_http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/log/log.h"

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Longest timeout we hand to curl; anything above is surely a mistake and a day is plenty.
constexpr double kMaxTimeoutSeconds = 24.0 * 60.0 * 60.0;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
      Log::Error(fmt::format("HTTP: curl could not start: {}", curl_easy_strerror(result)));
    }
  });
}

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A header line with a line break in it would let a caller's text write extra headers.
bool IsSafeHeaderLine(std::string_view line) {
  return !line.empty() && line.find_first_of("\r\n") == std::string_view::npos &&
         line.find(':') != std::string_view::npos;
}

}  // namespace

// ============================================================================================
// [SECTION] Request
// ============================================================================================

namespace {

struct Request {
  HttpRequestId id = 0;
  std::string method;  // "GET" or "POST", for log lines
  std::string url;
  HttpCallback callback;
  SteadyClock::time_point started;

  CURL* easy = nullptr;             // owned; null when the request failed before starting
  curl_slist* headers = nullptr;    // owned; must live as long as the transfer
  std::string postBody;             // curl reads the POST body from here, without copying
  std::string body;                 // the answer, as it arrives
  bool bodyTooLarge = false;        // the write callback stopped the transfer on purpose
  std::string startError;           // set when the request could not even be started
  char errorBuffer[CURL_ERROR_SIZE] = {};  // curl's own detail about a failure

  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const size_t bytes = size * count;
  if (request->body.size() + bytes > CurlHttpClient::kMaxBodyBytes) {
    request->bodyTooLarge = true;
    return 0;  // anything but `bytes` makes curl stop with CURLE_WRITE_ERROR
  }
  request->body.append(data, bytes);
  return bytes;
}

long TimeoutMilliseconds(double timeoutSeconds, std::string_view url) {
  if (!(timeoutSeconds > 0.0)) {  // also catches NaN
    Log::Error(fmt::format("HTTP: timeout {} for {} is not a positive number; using {} s",
                           timeoutSeconds, url, CurlHttpClient::kDefaultTimeoutSeconds));
    timeoutSeconds = CurlHttpClient::kDefaultTimeoutSeconds;
  }
  timeoutSeconds = std::min(timeoutSeconds, kMaxTimeoutSeconds);
  // Zero means "no timeout" to curl, so a tiny timeout must stay at least one millisecond.
  return std::max(1L, std::lround(timeoutSeconds * 1000.0));
}

// Sets everything that does not depend on the method. Returns false when curl refused an option
// that the client's promises depend on (protocols, verification).
bool ConfigureEasy(Request& request, long timeoutMs) {
  CURL* easy = request.easy;
  static const std::string userAgent = std::string("island/") + ISLAND_VERSION;
  bool ok = true;
  ok &= curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_PRIVATE, &request) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request) == CURLE_OK;
  // Signals would be raised on the main thread at odd moments; the threaded resolver needs none.
  ok &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(CurlHttpClient::kMaxRedirects)) ==
        CURLE_OK;
  // These are curl's defaults; set anyway so nobody "simplifies" them away.
  ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK;
  // Empty string: accept every encoding this curl can decode; the body arrives decoded.
  ok &= curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
  return ok;
}

// Turns curl's result into the short reason a caller can show or log, with curl's detail after.
std::string DescribeFailure(const Request& request, CURLcode result) {
  std::string reason;
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT: reason = "timeout"; break;
    case CURLE_COULDNT_CONNECT: {
      long osErrno = 0;
      curl_easy_getinfo(request.easy, CURLINFO_OS_ERRNO, &osErrno);
      reason = osErrno == ECONNREFUSED ? "connection refused" : "could not connect";
      break;
    }
    case CURLE_COULDNT_RESOLVE_HOST: reason = "host not found"; break;
    case CURLE_COULDNT_RESOLVE_PROXY: reason = "proxy not found"; break;
    case CURLE_PEER_FAILED_VERIFICATION: reason = "certificate not trusted"; break;
    case CURLE_SSL_CONNECT_ERROR: reason = "secure connection failed"; break;
    case CURLE_TOO_MANY_REDIRECTS: reason = "too many redirects"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: reason = "protocol not allowed"; break;
    case CURLE_URL_MALFORMAT: reason = "bad URL"; break;
    case CURLE_GOT_NOTHING: reason = "empty answer"; break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: reason = "connection lost"; break;
    case CURLE_WRITE_ERROR:
      reason = request.bodyTooLarge ? "answer too large" : curl_easy_strerror(result);
      break;
    default: reason = curl_easy_strerror(result); break;
  }
  if (request.bodyTooLarge) {
    return fmt::format("{}: more than {} bytes", reason, CurlHttpClient::kMaxBodyBytes);
  }
  if (request.errorBuffer[0] != '\0') return fmt::format("{}: {}", reason, request.errorBuffer);
  return reason;
}

HttpResponse MakeResponse(Request& request, CURLcode result) {
  HttpResponse response;
  response.elapsedSeconds = SecondsSince(request.started);
  long status = 0;
  curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
  response.statusCode = static_cast<int>(status);
  if (result != CURLE_OK) {
    // A cut-off body is worse than none: nobody should parse half an answer.
    response.error = DescribeFailure(request, result);
  } else {
    response.body = std::move(request.body);
    response.ok = status >= 200 && status <= 299;
    if (!response.ok) response.error = fmt::format("HTTP {}", status);
  }
  return response;
}

}  // namespace

// ============================================================================================
// [SECTION] Client state
// ============================================================================================

struct CurlHttpClient::Impl {
  // A finished request waiting for (or getting) its callback during one Poll().
  struct Answer {
    HttpRequestId id = 0;
    HttpCallback callback;
    HttpResponse response;
    bool dropped = false;  // cancelled by an earlier callback of the same Poll, or answered
  };

  CURLM* multi = nullptr;
  HttpRequestId nextId = 1;
  // Every request that is queued or in flight, by id.
  std::map<HttpRequestId, std::unique_ptr<Request>> open;
  // Requests in `open` that failed before reaching curl; answered by the next Poll().
  std::vector<HttpRequestId> failedAtStart;
  // The answers of the Poll() in progress (empty outside Poll()).
  std::vector<Answer> answering;
  bool polling = false;

  HttpRequestId Start(std::string method, std::string_view url, std::string postBody,
                      std::string_view contentType, double timeoutSeconds, HttpCallback callback,
                      const std::vector<std::string>& extraHeaders);
  bool BuildHeaders(Request& request, std::string_view contentType,
                    const std::vector<std::string>& extraHeaders);
  void CollectFinished();
  void DeliverAnswers();
};

bool CurlHttpClient::Impl::BuildHeaders(Request& request, std::string_view contentType,
                                    const std::vector<std::string>& extraHeaders) {
  std::vector<std::string> lines;
  if (request.method == "POST") {
    lines.push_back(fmt::format("Content-Type: {}", contentType));
    // Without this curl waits up to a second for "100 Continue" before sending bigger bodies.
    lines.push_back("Expect:");
  }
  for (const std::string& line : extraHeaders) {
    if (IsSafeHeaderLine(line)) {
      lines.push_back(line);
    } else {
      Log::Error(fmt::format("HTTP: dropped a malformed header line for {}", request.url));
    }
  }
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(request.headers, line.c_str());
    if (!grown) return false;
    request.headers = grown;
  }
  return !request.headers ||
         curl_easy_setopt(request.easy, CURLOPT_HTTPHEADER, request.headers) == CURLE_OK;
}

HttpRequestId CurlHttpClient::Impl::Start(std::string method, std::string_view url,
                                      std::string postBody, std::string_view contentType,
                                      double timeoutSeconds, HttpCallback callback,
                                      const std::vector<std::string>& extraHeaders) {
  auto request = std::make_unique<Request>();
  request->id = nextId++;
  request->method = std::move(method);
  request->url = std::string(url);
  request->callback = std::move(callback);
  request->started = SteadyClock::now();
  request->postBody = std::move(postBody);

  const long timeoutMs = TimeoutMilliseconds(timeoutSeconds, url);
  request->easy = multi ? curl_easy_init() : nullptr;
  if (!request->easy) {
    request->startError = "HTTP client could not start a transfer";
  } else if (!ConfigureEasy(*request, timeoutMs) ||
             !BuildHeaders(*request, contentType, extraHeaders)) {
    request->startError = "HTTP client could not set up the transfer";
  } else if (request->method == "POST" &&
             (curl_easy_setopt(request->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request->postBody.size())) != CURLE_OK ||
              curl_easy_setopt(request->easy, CURLOPT_POSTFIELDS, request->postBody.data()) !=
                  CURLE_OK)) {
    request->startError = "HTTP client could not set up the POST body";
  } else if (curl_multi_add_handle(multi, request->easy) != CURLM_OK) {
    request->startError = "HTTP client could not queue the transfer";
  }

  const HttpRequestId id = request->id;
  if (!request->startError.empty()) failedAtStart.push_back(id);
  open.emplace(id, std::move(request));
  return id;
}

// Takes every transfer curl reports as done out of the multi handle and out of `open`, into
// `answering`, in the order they finished. No caller code runs here.
void CurlHttpClient::Impl::CollectFinished() {
  for (const HttpRequestId id : failedAtStart) {
    auto found = open.find(id);
    if (found == open.end()) continue;  // cancelled meanwhile
    Request& request = *found->second;
    HttpResponse response;
    response.error = request.startError;
    response.elapsedSeconds = SecondsSince(request.started);
    answering.push_back({id, std::move(request.callback), std::move(response), false});
    open.erase(found);
  }
  failedAtStart.clear();

  int messagesLeft = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &messagesLeft)) {
    if (message->msg != CURLMSG_DONE) continue;
    Request* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    if (!request) continue;
    HttpResponse response = MakeResponse(*request, message->data.result);
    curl_multi_remove_handle(multi, request->easy);
    if (!response.ok) {
      // Without the query: it may carry tokens, which have no place in a log.
      const std::string_view url = std::string_view(request->url).substr(0, request->url.find('?'));
      Log::Info(fmt::format("HTTP {} {} failed: {}", request->method, url, response.error));
    }
    answering.push_back({request->id, std::move(request->callback), std::move(response), false});
    open.erase(request->id);
  }
}

// Calls the callbacks collected by CollectFinished(). A callback may call Get/Post (touches only
// `open`) or Cancel (may mark a later answer dropped); `answering` never grows here, so the
// references stay valid.
void CurlHttpClient::Impl::DeliverAnswers() {
  for (Answer& answer : answering) {
    if (answer.dropped) continue;
    answer.dropped = true;
    HttpCallback callback = std::move(answer.callback);
    if (callback) callback(answer.response);
  }
}

// ============================================================================================
// [SECTION] Public calls
// ============================================================================================

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {
  InitCurlOnce();
  impl_->multi = curl_multi_init();
  if (!impl_->multi) Log::Error("HTTP: curl could not create its transfer set; requests will fail");
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& [id, request] : impl_->open) {
    if (request->easy && impl_->multi && request->startError.empty()) {
      curl_multi_remove_handle(impl_->multi, request->easy);
    }
  }
  impl_->open.clear();  // frees the easy handles after they left the multi handle
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpRequestId CurlHttpClient::Get(std::string_view url, double timeoutSeconds, HttpCallback callback,
                              const std::vector<std::string>& extraHeaders) {
  return impl_->Start("GET", url, {}, {}, timeoutSeconds, std::move(callback), extraHeaders);
}

HttpRequestId CurlHttpClient::Post(std::string_view url, std::string body, std::string_view contentType,
                               double timeoutSeconds, HttpCallback callback,
                               const std::vector<std::string>& extraHeaders) {
  return impl_->Start("POST", url, std::move(body), contentType, timeoutSeconds,
                      std::move(callback), extraHeaders);
}

bool CurlHttpClient::Cancel(HttpRequestId id) {
  auto found = impl_->open.find(id);
  if (found != impl_->open.end()) {
    Request& request = *found->second;
    if (request.startError.empty()) curl_multi_remove_handle(impl_->multi, request.easy);
    impl_->open.erase(found);  // a stale entry in failedAtStart is skipped by the next Poll
    return true;
  }
  for (Impl::Answer& answer : impl_->answering) {
    if (answer.id == id && !answer.dropped) {
      answer.dropped = true;
      answer.callback = nullptr;
      return true;
    }
  }
  return false;
}

void CurlHttpClient::Poll() {
  // Nothing open: an idle frame does no work at all.
  if (impl_->polling || !impl_->multi || impl_->open.empty()) return;
  impl_->polling = true;
  // Reset even if a callback throws, so the client keeps working afterwards.
  struct PollScope {
    Impl& impl;
    ~PollScope() {
      impl.answering.clear();
      impl.polling = false;
    }
  } scope{*impl_};

  int running = 0;
  const CURLMcode result = curl_multi_perform(impl_->multi, &running);
  if (result != CURLM_OK) {
    Log::Error(fmt::format("HTTP: transfer step failed: {}", curl_multi_strerror(result)));
  }
  impl_->CollectFinished();
  impl_->DeliverAnswers();
}

size_t CurlHttpClient::PendingCount() const {
  const auto waiting = std::count_if(impl_->answering.begin(), impl_->answering.end(),
                                     [](const Impl::Answer& answer) { return !answer.dropped; });
  return impl_->open.size() + static_cast<size_t>(waiting);
}

}  // namespace engine

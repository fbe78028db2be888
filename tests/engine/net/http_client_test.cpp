// Tests for engine::CurlHttpClient against a small HTTP server started on 127.0.0.1 by each test.
#include "engine/platform/desktop/curl_http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/log/log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// A local server with a few fixed routes. "/slow" waits for `slowDelay` (or until the server
// stops, so stopping never waits for a sleeping handler).
// ---------------------------------------------------------------------------------------------
class LocalServer {
 public:
  // The /slow handler reads this when a request arrives, so a test sets it before sending one.
  std::chrono::milliseconds slowDelay{2000};

  LocalServer() {
    server_.set_tcp_nodelay(true);
    // The unit is seconds. An idle connection that a client keeps open holds a server worker for
    // about a second at most, which also bounds how long stopping can take.
    server_.set_keep_alive_timeout(1);
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello world", "text/plain");
    });
    server_.Get("/json", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"coins": 5, "name": "island"})", "application/json");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Waiting releases mutex_, so several slow requests can wait at once and the destructor can
      // still take the lock. The predicate is checked before sleeping and after every wakeup: a
      // stop that came first ends the wait at once, and a spurious wakeup does not cut the delay
      // short.
      wake_.wait_for(lock, slowDelay, [this] { return stopping_; });
      response.set_content("slow answer", "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/hello");
    });
    server_.Get("/redirect-loop", [](const httplib::Request&, httplib::Response& response) {
      // Points at itself, so the chain ends only when the client gives up.
      response.set_redirect("/redirect-loop");
    });
    server_.Get("/redirect-ftp", [](const httplib::Request&, httplib::Response& response) {
      // The first hop is plain HTTP and the second is not, which checks that the protocol limit
      // also covers redirect targets.
      response.set_redirect("ftp://127.0.0.1/file");
    });
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
      // One byte over the limit, the smallest body that has to be refused.
      response.set_content(std::string(HttpClient::kMaxBodyBytes + 1, 'x'), "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      // Sends back what arrived on the wire, so a test can check the request from the receiving
      // side. "injected" turns true if X-Injected was parsed as a header of its own.
      nlohmann::json echo = {
          {"body", request.body},
          {"contentType", request.get_header_value("Content-Type")},
          {"userAgent", request.get_header_value("User-Agent")},
          {"token", request.get_header_value("X-Token")},
          {"injected", request.has_header("X-Injected")},
      };
      response.set_content(echo.dump(), "application/json");
    });
    // Binding happens here, before the thread starts, so port_ is already set when the thread and
    // the tests read it. The system picks a free port; a failed bind gives a negative number.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Returns once the server accepts requests. If it never does, the wait ends after 5 s and
    // Running() stays false, which the tests assert before sending anything.
    const auto deadline = SteadyClock::now() + 5s;
    while (!server_.is_running() && SteadyClock::now() < deadline) std::this_thread::sleep_for(1ms);
  }

  ~LocalServer() {
    {
      // Changing the flag under the mutex closes the gap between a handler's check of stopping_
      // and its sleep; without the lock the notification could fall into that gap and be missed.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    // Handlers are woken before the server stops, because the join below has to wait for running
    // handlers and would otherwise last up to slowDelay.
    wake_.notify_all();
    server_.stop();
    // The thread uses server_, so it must end before the members go. Destroying a std::thread that
    // is still joinable would also terminate the program.
    if (thread_.joinable()) thread_.join();
  }

  bool Running() const { return port_ > 0 && server_.is_running(); }
  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_; once true it stays true.
  bool stopping_ = false;
};

// A port where a connection is refused for sure: bound by us but never listening, so no other
// program can take it while the test runs.
class RefusingPort {
 public:
  RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for any free port; getsockname below reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // A failure at any of the three steps leaves port_ at 0, so callers check Port() > 0 before
    // using it.
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~RefusingPort() {
    // The port stays reserved only while this socket is open, so the object has to outlive the
    // request that uses it.
    if (socket_ >= 0) ::close(socket_);
  }
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// Polls until `done` says so, with a hard bound so a broken client can't hang the test.
template <typename Done>
bool PollUntil(HttpClient& client, Done done, std::chrono::milliseconds bound = 5000ms) {
  const auto deadline = SteadyClock::now() + bound;
  // The condition is tested before the first Poll, so one that already holds returns true without
  // polling at all.
  while (!done()) {
    if (SteadyClock::now() > deadline) return false;
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs one GET to completion and returns its answer (empty when none came in time).
std::optional<HttpResponse> Fetch(HttpClient& client, const std::string& url,
                                  double timeoutSeconds) {
  std::optional<HttpResponse> answer;
  // The callback runs from a Poll inside PollUntil, while the local it writes to is still alive.
  client.Get(url, timeoutSeconds, [&](const HttpResponse& response) { answer = response; });
  PollUntil(client, [&] { return answer.has_value(); });
  return answer;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a server
  // that did not start.
  void SetUp() override { ASSERT_TRUE(server.Running()); }

  LocalServer server;
  CurlHttpClient client;  // declared after the server: gone first, so its connections close first
};

// ---------------------------------------------------------------------------------------------
// Answers and failures
// ---------------------------------------------------------------------------------------------

struct AnswerCase {
  const char* path;
  double timeoutSeconds;
  bool ok;
  // Checked for failures too: it is the status of the last response received, or 0 when there was
  // none.
  int statusCode;
  const char* body;           // expected body when ok
  const char* errorFragment;  // expected in the error when not ok
};

// A failed answer can still carry a status. Both broken redirects report 302, the last response
// that arrived, and /huge reports 200 because the status line came before the body passed the
// limit.
TEST_F(HttpClientTest, AnswersCarryStatusBodyAndReason) {
  const AnswerCase cases[] = {
      {"/hello", 5.0, true, 200, "hello world", ""},
      {"/redirect", 5.0, true, 200, "hello world", ""},
      {"/missing", 5.0, false, 404, "", "HTTP 404"},
      {"/redirect-loop", 5.0, false, 302, "", "too many redirects"},
      {"/redirect-ftp", 5.0, false, 302, "", "protocol not allowed"},
      {"/huge", 5.0, false, 200, "", "answer too large"},
  };
  for (const AnswerCase& test : cases) {
    SCOPED_TRACE(test.path);
    const std::optional<HttpResponse> answer = Fetch(client, server.Url(test.path),
                                                     test.timeoutSeconds);
    // Guards the dereferences below. Being fatal, it also ends the loop, so later cases do not run
    // after a missing answer.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->ok, test.ok);
    EXPECT_EQ(answer->statusCode, test.statusCode);
    if (test.ok) {
      EXPECT_EQ(answer->body, test.body);
      EXPECT_EQ(answer->error, "");
    } else {
      // Looks for a fragment, so the rest of the message may change freely; a mismatch prints the
      // whole text.
      EXPECT_NE(answer->error.find(test.errorFragment), std::string::npos) << answer->error;
    }
  }
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, TimeoutEndsNearItsLimitNotAtTheServersPace) {
  // Ten times the client's limit of 0.3 s, so the elapsed time shows which side ended the request:
  // about 0.3 s for the client, about 3 s for the server.
  server.slowDelay = 3000ms;
  const std::optional<HttpResponse> answer = Fetch(client, server.Url("/slow"), 0.3);
  ASSERT_TRUE(answer.has_value());
  // rfind with position 0 can match only at the start, so this means "begins with timeout".
  EXPECT_EQ(answer->error.rfind("timeout", 0), 0u) << answer->error;
  // Leaves 10 ms below the limit for rounding; the upper bound of 2 s tolerates a busy machine and
  // is still well short of the server's 3 s.
  EXPECT_GE(answer->elapsedSeconds, 0.29);
  EXPECT_LT(answer->elapsedSeconds, 2.0);
}

TEST_F(HttpClientTest, RefusedConnectionSaysSo) {
  RefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  const std::optional<HttpResponse> answer =
      Fetch(client, "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", 5.0);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);
  // No response came back, so there is no HTTP status to report.
  EXPECT_EQ(answer->statusCode, 0);
  EXPECT_EQ(answer->error.rfind("connection refused", 0), 0u) << answer->error;
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/file", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(url);
    // A refused URL is reported like any other failure: Get accepts the call and the callback
    // receives the reason during a Poll.
    const std::optional<HttpResponse> answer = Fetch(client, url, 5.0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body, "");
    EXPECT_NE(answer->error.find("protocol not allowed"), std::string::npos) << answer->error;
  }
}

TEST_F(HttpClientTest, PostSendsBodyTypeHeadersAndUserAgent) {
  std::optional<HttpResponse> answer;
  // Created before Post, so the header error is captured whether it is logged on sending or while
  // polling.
  LogCapture log;
  // The second header hides a line break. Sent as it is, it would reach the server as two headers,
  // X-Bad and X-Injected.
  client.Post(server.Url("/echo"), R"({"score": 12})", "application/json", 5.0,
              [&](const HttpResponse& response) { answer = response; },
              {"X-Token: abc", "X-Bad: 1\r\nX-Injected: yes"});
  ASSERT_TRUE(PollUntil(client, [&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->ok) << answer->error;

  nlohmann::json echo;
  ASSERT_TRUE(ParseJsonBody(*answer, echo));
  // Compared as text, not as parsed JSON, so even a change of spacing in the body would show.
  EXPECT_EQ(echo["body"], R"({"score": 12})");
  EXPECT_EQ(echo["contentType"], "application/json");
  EXPECT_EQ(echo["userAgent"], std::string("island/") + ISLAND_VERSION);
  // The good header arrives although its neighbour was refused: a malformed header is dropped and
  // logged, and the request goes on without it.
  EXPECT_EQ(echo["token"], "abc");
  EXPECT_EQ(echo["injected"], false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "malformed header"));
}

// ---------------------------------------------------------------------------------------------
// JSON bodies
// ---------------------------------------------------------------------------------------------

TEST_F(HttpClientTest, ParseJsonBodyAcceptsJsonAndExplainsEverythingElse) {
  const std::optional<HttpResponse> json = Fetch(client, server.Url("/json"), 5.0);
  const std::optional<HttpResponse> text = Fetch(client, server.Url("/hello"), 5.0);
  const std::optional<HttpResponse> missing = Fetch(client, server.Url("/missing"), 5.0);
  ASSERT_TRUE(json && text && missing);

  nlohmann::json value;
  std::string error;
  ASSERT_TRUE(ParseJsonBody(*json, value, &error));
  EXPECT_EQ(value["coins"], 5);

  LogCapture log;
  // A marker value: if a failed parse wrote to its output, "before" would be gone.
  nlohmann::json untouched = "before";
  // This answer succeeded with status 200, so the failure comes from the body "hello world" alone.
  EXPECT_FALSE(ParseJsonBody(*text, untouched, &error));
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  EXPECT_EQ(untouched, "before");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not JSON"));

  // For a failed request the message gives the HTTP failure, so the caller learns the real cause
  // and not just that the body was unreadable.
  EXPECT_FALSE(ParseJsonBody(*missing, untouched, &error));
  EXPECT_NE(error.find("HTTP 404"), std::string::npos) << error;
  EXPECT_EQ(untouched, "before");
}

// ---------------------------------------------------------------------------------------------
// Never blocking the frame
// ---------------------------------------------------------------------------------------------

TEST_F(HttpClientTest, PollReturnsAtOnceWhileASlowRequestIsInFlight) {
  server.slowDelay = 500ms;
  std::optional<HttpResponse> answer;
  client.Get(server.Url("/slow"), 5.0, [&](const HttpResponse& response) { answer = response; });

  auto longestPoll = SteadyClock::duration::zero();
  int polls = 0;
  const auto deadline = SteadyClock::now() + 5s;
  while (!answer && SteadyClock::now() < deadline) {
    // Times the Poll alone; the 1 ms sleep stays out of the measurement.
    const auto before = SteadyClock::now();
    client.Poll();
    longestPoll = std::max(longestPoll, SteadyClock::now() - before);
    ++polls;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(answer->body, "slow answer");
  EXPECT_GE(answer->elapsedSeconds, 0.45);
  // With 1 ms sleeps, 500 ms allows a few hundred polls, so 50 still passes when sleeps run
  // several times too long.
  EXPECT_GT(polls, 50);  // the answer took many frames, not one long Poll
  // A tenth of the server's delay: a Poll that waited for the answer would take about 500 ms.
  EXPECT_LT(longestPoll, 50ms);
}

// ---------------------------------------------------------------------------------------------
// Cancelling, and callbacks that start or cancel requests
// ---------------------------------------------------------------------------------------------

TEST_F(HttpClientTest, CancelledRequestIsNeverAnswered) {
  // The slow callback adds 1 and the fast one 10, so a final 10 means the fast one ran once and
  // the slow one not at all; 11 would mean both ran.
  int answers = 0;
  const HttpRequestId slow =
      client.Get(server.Url("/slow"), 5.0, [&](const HttpResponse&) { ++answers; });
  const HttpRequestId fast =
      client.Get(server.Url("/hello"), 5.0, [&](const HttpResponse&) { answers += 10; });
  EXPECT_NE(slow, fast);
  // Gives the client a chance to start both transfers before one is cancelled.
  client.Poll();
  EXPECT_TRUE(client.Cancel(slow));
  // Cancel reports whether it removed a request, so repeating it gives false, as does the id 0.
  EXPECT_FALSE(client.Cancel(slow));
  EXPECT_FALSE(client.Cancel(0));
  ASSERT_TRUE(PollUntil(client, [&] { return client.PendingCount() == 0; }));
  EXPECT_EQ(answers, 10);
  EXPECT_FALSE(client.Cancel(fast));  // already answered
}

TEST_F(HttpClientTest, CallbackCanStartTheNextRequest) {
  std::vector<std::string> bodies;
  client.Get(server.Url("/hello"), 5.0, [&](const HttpResponse& first) {
    bodies.push_back(first.body);
    // The inner callback refers to the test's own vector, not to anything held by the outer
    // callback, so it stays valid after the outer one has returned.
    client.Get(server.Url("/json"), 5.0,
               [&](const HttpResponse& second) { bodies.push_back(second.body); });
    client.Poll();  // a nested Poll does nothing rather than re-entering the answer loop
  });
  ASSERT_TRUE(PollUntil(client, [&] { return bodies.size() == 2; }));
  EXPECT_EQ(bodies[0], "hello world");
  EXPECT_NE(bodies[1].find("coins"), std::string::npos);
}

TEST_F(HttpClientTest, CallbackCanCancelARequestThatFinishedInTheSamePoll) {
  // Refused protocols fail inside the first Poll, so both answers are collected together.
  int answers = 0;
  // The callbacks capture both ids by reference because second is unknown when the first request
  // is made. Callbacks wait for Poll, so both ids are set by the time one runs.
  HttpRequestId first = 0;
  HttpRequestId second = 0;
  bool cancelled = false;
  first = client.Get("ftp://127.0.0.1/a", 5.0, [&](const HttpResponse&) {
    ++answers;
    cancelled = client.Cancel(second);
  });
  second = client.Get("ftp://127.0.0.1/b", 5.0, [&](const HttpResponse&) {
    ++answers;
    cancelled = client.Cancel(first);
  });
  client.Poll();
  // Either request may be answered first: whichever it is cancels the other, so the count is 1 in
  // both orders.
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(client.PendingCount(), 0u);
  // Shows that the cancelled answer was dropped and not merely held back for the next Poll.
  client.Poll();
  EXPECT_EQ(answers, 1);
}

TEST(HttpClientLifetime, DestroyingTheClientDropsOpenRequestsSilently) {
  LocalServer server;
  ASSERT_TRUE(server.Running());
  // Lives outside the inner block, so it can still be read after the client is gone.
  int answers = 0;
  {
    CurlHttpClient client;
    client.Get(server.Url("/slow"), 5.0, [&](const HttpResponse&) { ++answers; });
    client.Poll();  // the slow one is now in flight
    // This one would fail in the next Poll, which never comes.
    client.Get("ftp://127.0.0.1/never-polled", 5.0, [&](const HttpResponse&) { ++answers; });
    // Requests count as pending from the call to Get, whether or not a Poll has started them.
    EXPECT_EQ(client.PendingCount(), 2u);
  }
  EXPECT_EQ(answers, 0);
}

TEST(HttpClientArguments, NonPositiveTimeoutFallsBackToTheDefault) {
  LocalServer server;
  ASSERT_TRUE(server.Running());
  CurlHttpClient client;
  LogCapture log;
  // The bad timeout is logged as an error, but the request still runs and succeeds. libcurl itself
  // takes a timeout of 0 to mean no limit.
  std::optional<HttpResponse> answer = Fetch(client, server.Url("/hello"), 0.0);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a positive number"));
}

}  // namespace
}  // namespace engine

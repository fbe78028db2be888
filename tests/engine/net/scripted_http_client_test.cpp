// Tests for engine::ScriptedHttpClient: the answers, failures and delays a test picks reach
// the callbacks by the same rules as real transfers (only from Poll, in the order they became
// due, never after a cancel).
#include "engine/net/scripted_http_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"

namespace engine {
namespace {

ScriptedAnswer Reply(std::string body, double delaySeconds = 0.0, int status = 200) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.delaySeconds = delaySeconds;
  return answer;
}

// The error text matters for Transport failures. A Timeout leaves it at its default, and the table
// below expects an error that starts with "timeout" instead.
ScriptedAnswer Failing(ScriptedFailure failure, std::string transportError = "connection refused") {
  ScriptedAnswer answer;
  answer.failure = failure;
  answer.transportError = std::move(transportError);
  return answer;
}

TEST(ScriptedHttpClient, EachKindOfAnswerLooksLikeTheRealOne) {
  struct Case {
    const char* name;
    ScriptedAnswer answer;
    bool ok;
    int status;
    const char* body;
    const char* errorStart;  // empty: no error
    // The time the request itself took, not the 10 s the clock moves: 0.5 for a reply delayed by
    // 0.5 s, and 4.0 for timeouts, the limit passed to Get.
    double elapsed;
  };
  const Case cases[] = {
      {"success", Reply("{}", 0.5), true, 200, "{}", "", 0.5},
      {"server error keeps its body", Reply("busy", 0.0, 503), false, 503, "busy", "HTTP 503", 0.0},
      {"transport failure",
       Failing(ScriptedFailure::Transport, "connection refused: port 1"),
       false, 0, "", "connection refused", 0.0},
      {"timeout ends at the request's own timeout", Failing(ScriptedFailure::Timeout),
       false, 0, "", "timeout", 4.0},
      {"a delay past the timeout is a timeout", Reply("late", 9.0),
       false, 0, "", "timeout", 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client for each case, so no rule or clock time carries over.
    ScriptedHttpClient http;
    http.Answer("https://api.example/", c.answer);
    std::optional<HttpResponse> got;
    http.Get("https://api.example/offers", 4.0, [&](const HttpResponse& r) { got = r; });
    // Goes past the longest delay, 9 s, and the 4 s timeout, so a single Poll delivers whichever
    // outcome applies.
    http.Advance(10.0);
    http.Poll();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->ok, c.ok);
    EXPECT_EQ(got->statusCode, c.status);
    EXPECT_EQ(got->body, c.body);
    EXPECT_EQ(got->error.rfind(c.errorStart, 0), 0u) << got->error;
    // An empty prefix matches any string, so the check above proves nothing for a success; this
    // one does.
    if (*c.errorStart == '\0') {
      EXPECT_TRUE(got->error.empty());
    }
    EXPECT_DOUBLE_EQ(got->elapsedSeconds, c.elapsed);
  }
}

TEST(ScriptedHttpClient, AnswersWaitForTheirDelayAndComeInTheOrderTheyBecameDue) {
  double now = 0.0;
  // The client reads its time through this function, so assigning to now moves its clock.
  ScriptedHttpClient http([&] { return now; });
  // Two one-time rules with the same prefix are used up in the order they were added: /1 gets
  // "slow", due at 3.0, and /2 gets "quick", due at 1.0.
  http.AnswerOnce("https://a/", Reply("slow", 3.0));
  http.AnswerOnce("https://a/", Reply("quick", 1.0));
  std::vector<std::string> answered;
  const auto record = [&](const HttpResponse& r) { answered.push_back(r.body); };
  http.Get("https://a/1", 10.0, record);
  http.Get("https://a/2", 10.0, record);
  EXPECT_TRUE(answered.empty());  // never from inside Get

  // Just short of the earlier due time of 1.0, so neither answer may arrive yet.
  now = 0.99;
  http.Poll();
  EXPECT_TRUE(answered.empty());
  EXPECT_EQ(http.PendingCount(), 2u);
  now = 3.0;  // both due in one Poll: the quick one became due first
  http.Poll();
  EXPECT_EQ(answered, (std::vector<std::string>{"quick", "slow"}));
  EXPECT_EQ(http.PendingCount(), 0u);
}

TEST(ScriptedHttpClient, RulesMatchOncePrefixesFirstThenTheNewestStandingOne) {
  ScriptedHttpClient http;
  http.Answer("https://a/", Reply("old"));
  http.Answer("https://a/ads", Reply("new"));
  http.AnswerOnce("https://a/ads/fill", Reply("once"));
  std::vector<std::string> bodies;
  const auto record = [&](const HttpResponse& r) { bodies.push_back(r.ok ? r.body : r.error); };
  for (const char* url : {"https://a/ads/fill", "https://a/ads/fill", "https://a/config"}) {
    http.Get(url, 5.0, record);
  }
  LogCapture log;
  // No rule covers this address. The request still gets an answer, a refused connection, and the
  // log names the method and URL so the gap in the script is easy to find.
  http.Post("https://elsewhere/events", "[]", "application/json", 5.0, record);
  http.Poll();
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[0], "once");
  EXPECT_EQ(bodies[1], "new");
  EXPECT_EQ(bodies[2], "old");
  EXPECT_EQ(bodies[3].rfind("connection refused", 0), 0u) << bodies[3];
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no scripted answer for POST https://elsewhere/events"));

  // Requests without a matching rule are recorded too, in the order they were made.
  ASSERT_EQ(http.Requests().size(), 4u);
  EXPECT_EQ(http.Requests()[3].method, "POST");
  EXPECT_EQ(http.Requests()[3].body, "[]");
  EXPECT_EQ(http.Requests()[3].contentType, "application/json");
}

TEST(ScriptedHttpClient, CallbacksMayCancelAndStartRequests) {
  ScriptedHttpClient http;
  http.Answer("https://a/", Reply("x"));
  std::vector<std::string> answered;
  // Filled in after the first request is made; its callback reads the value later, during Poll.
  HttpRequestId second = 0;
  http.Get("https://a/first", 5.0, [&](const HttpResponse&) {
    answered.push_back("first");
    EXPECT_TRUE(http.Cancel(second));  // finished in this same Poll, not yet answered
    http.Get("https://a/third", 5.0, [&](const HttpResponse&) { answered.push_back("third"); });
  });
  second = http.Get("https://a/second", 5.0, [&](const HttpResponse&) { answered.push_back("second"); });
  const HttpRequestId cancelled =
      http.Get("https://a/never", 5.0, [&](const HttpResponse&) { answered.push_back("never"); });
  EXPECT_TRUE(http.Cancel(cancelled));
  EXPECT_FALSE(http.Cancel(cancelled));

  http.Poll();
  EXPECT_EQ(answered, (std::vector<std::string>{"first"}));  // a new request waits a Poll
  http.Poll();
  EXPECT_EQ(answered, (std::vector<std::string>{"first", "third"}));
  // The first callback already cancelled it, so there is nothing left to remove.
  EXPECT_FALSE(http.Cancel(second));
}

TEST(ScriptedHttpClient, OnTheWorldClockAnAnswerArrivesInTheFrameItIsDue) {
  World world;
  auto* http = world.SetService<HttpClient>(
      std::make_unique<ScriptedHttpClient>([&world] { return world.GetClock().RealTime(); }));
  // The hook polls once a frame, so an answer can arrive no later than the first EarlyFrame stage
  // at which it is due.
  world.AddFrameHook(FrameStage::EarlyFrame, [http] { http->Poll(); });
  // SetService returns the interface type; the cast gets back to the scripting calls.
  static_cast<ScriptedHttpClient*>(http)->Answer("https://ads/", Reply("", 1.0));

  // Stays negative until the callback runs, and the loop below uses that to stop.
  int answeredInFrame = -1;
  int frame = 0;
  http->Get("https://ads/fill", 5.0, [&](const HttpResponse& r) {
    EXPECT_TRUE(r.ok);
    answeredInFrame = frame;
  });
  // 0.25 is exact in binary, so four steps add up to exactly 1.0 and the due time is not missed by
  // rounding. The limit of 6 frames ends the loop if no answer comes.
  for (frame = 1; frame <= 6 && answeredInFrame < 0; ++frame) world.Step(0.25);
  EXPECT_EQ(answeredInFrame, 4);  // 4 x 0.25 s of real time
}

}  // namespace
}  // namespace engine

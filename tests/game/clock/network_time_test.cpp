// The clock's one network request: what it accepts, what it refuses, and that every failure
// leaves the device's UTC clock in charge with one error line and no second try. Answers come
// from the scripted client and from a server this test starts on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/log/log.h"
#include "engine/net/scripted_http_client.h"
#include "engine/object/world.h"
#include "engine/platform/desktop/curl_http_client.h"
#include "game/features/clock/time_manager.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

using namespace std::chrono_literals;
using game::TimeManager;

namespace {

constexpr int64_t kDevice = 1798164000;   // 2026-12-25T02:00:00Z
constexpr int64_t kNetwork = 1798167600;  // an hour later
// Both fields name the same instant, but their clock readings differ: 04:00 local against 03:00
// UTC. Code that took "datetime" and ignored its offset would land an hour past kNetwork. The half
// second must not show either, since the tests expect 03:00:00Z.
constexpr const char* kGoodBody = R"({"datetime": "2026-12-25T04:00:00+01:00", "utc_datetime": "2026-12-25T03:00:00.5+00:00"})";

TimeManager::TimePoint At(int64_t seconds) { return TimeManager::TimePoint(std::chrono::seconds(seconds)); }

// A world whose device clock reads kDevice, with its clock made.
struct ClockWorld {
  ClockWorld() {
    // The device clock is replaced before TimeManager::Of makes the clock, so a reading taken
    // while it is made already gives kDevice. The replacement never moves by itself; in these
    // tests time passes only through World::Step.
    world.GetClock().SetWallClock([] { return At(kDevice); });
    clock = &TimeManager::Of(world);
  }
  engine::World world;
  // Borrowed from the world and gone with it, so it must not be used once this struct is
  // destroyed.
  TimeManager* clock = nullptr;
};

// ---- the address ---------------------------------------------------------------------------

TEST(NetworkTimeAddress, OnlyHttpsOrThisMachineMayMoveTheClock) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://time.example.com/api/ip", true},
      {"http://127.0.0.1:8080/api/ip", true},
      {"http://127.0.0.1/api/ip", true},
      {"http://time.example.com/api/ip", false},     // anyone on the way could answer
      {"http://127.0.0.1.example.com/api/ip", false},  // someone else's host
      {"ftp://127.0.0.1/api/ip", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"HTTPS://time.example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeManager::AllowedTimeUrl(c.url), c.allowed) << c.url;
}

TEST(NetworkTimeAddress, AnEmptyAddressAsksNothingAndARefusedOneSaysWhy) {
  ClockWorld w;
  engine::ScriptedHttpClient http;
  engine::LogCapture capture;
  w.clock->RequestNetworkTime(http, "");
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_TRUE(capture.Lines().empty()) << "an empty setting is the normal case";

  // The same clock is used again, so this also shows that an empty address does not silence the
  // error for a later refused one.
  w.clock->RequestNetworkTime(http, "http://time.example.com/api/ip");
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "http://time.example.com/api/ip"));
  EXPECT_FALSE(w.clock->IsTimeLoaded());
}

TEST(NetworkTimeAddress, TheSettingIsReadFromTheClockRecord) {
  test::TempFolder folder("clock-settings");
  ASSERT_FALSE(folder.Path().empty());
  const std::string dir = folder.Path().string();
  // Each call opens the file anew, which empties it, and the temporary stream closes at the end of
  // the statement. The text is therefore on disk before the next read.
  const auto write = [&dir](const char* text) { std::ofstream(dir + "/clock.json") << text; };
  engine::LogCapture capture;

  // Nothing has been written yet, so this is the missing-file case: an empty setting, plus an
  // error naming the file.
  EXPECT_EQ(TimeManager::ReadTimeUrlSetting(dir), "");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "clock.json"));
  write(R"({"API_URL": "https://time.example.com/api/ip"})");
  EXPECT_EQ(TimeManager::ReadTimeUrlSetting(dir), "https://time.example.com/api/ip");
  // Drops the missing-file error, so the check below can only match a line logged for the number
  // in API_URL.
  capture.Clear();
  write(R"({"API_URL": 5})");
  EXPECT_EQ(TimeManager::ReadTimeUrlSetting(dir), "");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "API_URL"));
  // The game ships with none: the device clock.
  EXPECT_EQ(TimeManager::ReadTimeUrlSetting(std::string(ISLAND_SOURCE_DIR) + "/content/settings"), "");
}

// ---- answers, scripted ---------------------------------------------------------------------

TEST(NetworkTimeScripted, AGoodAnswerRulesFromItsArrival) {
  ClockWorld w;
  // The scripted client reads its time from the world, so World::Step also runs down the answer's
  // delay. The lambda holds w by reference, which is why w is declared first and outlives the
  // client.
  engine::ScriptedHttpClient http([&w] { return w.world.GetClock().RealTime(); });
  engine::ScriptedAnswer answer;
  answer.body = kGoodBody;
  answer.delaySeconds = 2.0;
  http.Answer("https://time.example.com/", answer);
  engine::LogCapture capture;

  w.clock->RequestNetworkTime(http, "https://time.example.com/api/ip");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "getting real datetime..."));
  ASSERT_EQ(http.Requests().size(), 1u);
  // No time limit was passed to the request, so the default must reach the client.
  EXPECT_EQ(http.Requests()[0].timeoutSeconds, TimeManager::kRequestTimeoutSeconds);
  // Real time reads 1, 2 and 3 at the three polls. The answer is due at 2, so the last step leaves
  // the clock one second past kNetwork, at 1798167601.
  for (int frame = 0; frame < 3; ++frame) {
    w.world.Step(1.0);
    http.Poll();
  }
  ASSERT_TRUE(w.clock->IsTimeLoaded());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Success: 2026-12-25T03:00:00Z"));
  // The answer arrived two seconds in; a second later the clock reads the answer plus one.
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(w.clock->GetCurrentDateTime()), At(kNetwork + 1));

  // The first request has already succeeded; asking the same clock again must not reach the
  // client.
  w.clock->RequestNetworkTime(http, "https://time.example.com/api/ip");
  EXPECT_EQ(http.Requests().size(), 1u) << "one request a run";
}

TEST(NetworkTimeScripted, EveryFailureKeepsTheDeviceClockWithOneErrorLine) {
  struct Case {
    const char* name;
    engine::ScriptedAnswer answer;
  };
  const auto status = [](int code, const char* body) {
    engine::ScriptedAnswer a;
    a.status = code;
    a.body = body;
    return a;
  };
  const auto failure = [](engine::ScriptedFailure kind) {
    engine::ScriptedAnswer a;
    a.failure = kind;
    return a;
  };
  // The 404 row carries a good body, so the status alone has to refuse it. "no field" holds a
  // valid local time, which must not stand in for utc_datetime. "field not a text" holds kNetwork
  // itself as a number, and is still refused.
  const Case cases[] = {
      {"404", status(404, kGoodBody)},
      {"500", status(500, "")},
      {"garbage", status(200, "<html>not json</html>")},
      {"no field", status(200, R"({"datetime": "2026-12-25T04:00:00+01:00"})")},
      {"unreadable field", status(200, R"({"utc_datetime": "Christmas morning"})")},
      {"field not a text", status(200, R"({"utc_datetime": 1798167600})")},
      {"refused", failure(engine::ScriptedFailure::Transport)},
      {"too slow", failure(engine::ScriptedFailure::Timeout)},
  };
  // Each case gets a new world and client, because a clock sends one request a run and an earlier
  // case would use it up.
  for (const Case& c : cases) {
    ClockWorld w;
    engine::ScriptedHttpClient http([&w] { return w.world.GetClock().RealTime(); });
    http.Answer("https://time.example.com/", c.answer);
    engine::LogCapture capture;
    w.clock->RequestNetworkTime(http, "https://time.example.com/api/ip");
    // Eight steps at most, so a request that never ends fails the pending check below instead of
    // hanging the test.
    for (int frame = 0; frame < 8 && http.PendingCount() > 0; ++frame) {
      w.world.Step(1.0);
      http.Poll();
    }
    EXPECT_EQ(http.PendingCount(), 0u) << c.name;
    EXPECT_FALSE(w.clock->IsTimeLoaded()) << c.name;
    EXPECT_EQ(capture.Count("Error: "), 1u) << c.name;
    EXPECT_EQ(http.Requests().size(), 1u) << c.name << ": no retry";
    // The device clock stands still at kDevice, so the expected time is kDevice plus the seconds
    // stepped: after two steps, 1798164002.
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(w.clock->GetCurrentDateTime()),
              At(kDevice + static_cast<int64_t>(w.world.GetClock().RealTime())))
        << c.name;
  }
}

TEST(NetworkTimeScripted, AnAnswerAfterTheClockIsGoneIsDropped) {
  // The client is declared outside the block, so it outlives the world and still holds the pending
  // request. It has no time source here; Advance moves its time by hand.
  engine::ScriptedHttpClient http;
  engine::ScriptedAnswer answer;
  answer.body = kGoodBody;
  answer.delaySeconds = 1.0;
  http.Answer("https://time.example.com/", answer);
  {
    ClockWorld w;
    w.clock->RequestNetworkTime(http, "https://time.example.com/api/ip");
  }
  // Two seconds is past the one-second delay, so the answer is due at the next poll.
  http.Advance(2.0);
  http.Poll();  // must not reach the dead clock (the sanitizers would say so)
  EXPECT_EQ(http.PendingCount(), 0u);
}

// ---- answers from a local server -----------------------------------------------------------

// Polls the client until nothing is pending, for at most `bound` of real time.
void PollUntilAnswered(engine::HttpClient& http, std::chrono::milliseconds bound = 5000ms) {
  // A steady clock keeps the bound true even if the machine's time is changed meanwhile. When the
  // bound runs out the function just returns, so callers must check PendingCount themselves.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (http.PendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    http.Poll();
    std::this_thread::yield();
  }
}

TEST(NetworkTimeServer, TheRealClientTakesAGoodAnswerAndSurvivesEveryBadOne) {
  engine::Log::SetStandardErrorEnabled(false);
  test::LocalHttpServer server;  // /good, /missing (404), /broken (500), /garbage, /slow
  ASSERT_TRUE(server.Running());
  server.SetBody(kGoodBody);
  struct Case {
    std::string url;
    bool loaded;
  } cases[] = {
      {server.Url("/good"), true},
      {server.Url("/missing"), false},
      {server.Url("/broken"), false},
      {server.Url("/garbage"), false},
      {server.Url("/slow"), false},
      {test::LocalHttpServer::RefusedUrl(), false},  // a port nobody listens on
  };
  for (const Case& c : cases) {
    ClockWorld w;
    engine::CurlHttpClient http;
    engine::LogCapture capture;
    // Half a second replaces the default limit, so /slow gives up soon and well inside the
    // five-second polling bound.
    w.clock->RequestNetworkTime(http, c.url, 0.5);
    PollUntilAnswered(http);
    EXPECT_EQ(http.PendingCount(), 0u) << c.url;
    EXPECT_EQ(w.clock->IsTimeLoaded(), c.loaded) << c.url;
    EXPECT_EQ(capture.Count("Error: "), c.loaded ? 0u : 1u) << c.url;
    // The world is never stepped here, so real waiting does not move the clock: it reads exactly
    // kNetwork after a good answer and kDevice otherwise.
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(w.clock->GetCurrentDateTime()), At(c.loaded ? kNetwork : kDevice))
        << c.url;
  }
}

}  // namespace

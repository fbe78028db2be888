// Design and attribution events: the local log in the save folder, the consent that gates it,
// the collectors on a server this test starts, the ad and play-time milestones, and the
// sign-in flows through the scripted provider.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/desktop/curl_http_client.h"
#include "engine/prefs/preference_store.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/save_folder.h"
#include "game/core/watched_ads.h"
#include "game/services/analytics/analytics_handler.h"
#include "game/services/analytics/event_log.h"
#include "game/services/analytics/sign_in.h"
#include "game/services/service_endpoints.h"
#include "tests/support/forwarding_store.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using game::AnalyticsHandler;

// Tests search request bodies and captured log lines for this exact text, so it must be something
// that would not turn up there by chance.
constexpr const char* kKey = "Q7W8E9R0T1Y2U3I4O5P6A7S8D9F0G1H2";  // 32 capitals and digits

// A missing file gives an empty list, since the stream fails on the first read. A line that is not
// JSON becomes a discarded value instead of an exception, and it still counts towards the size.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

// Counts how often each name occurs among the lines of one kind. Discarded lines are skipped by
// the is_object test, and asking the result for a name that never came gives 0.
std::map<std::string, int> NamesOf(const std::vector<nlohmann::json>& lines, const std::string& kind) {
  std::map<std::string, int> names;
  for (const auto& line : lines)
    if (line.is_object() && line.value("kind", "") == kind) ++names[line.value("name", "")];
  return names;
}

// One run of the game's services on a store that outlives it (a restart reuses the store).
class ServicesRun {
 public:
  ServicesRun(std::shared_ptr<engine::PreferenceStore> store, const std::filesystem::path& folder,
              const nlohmann::json& settings, std::unique_ptr<game::SignInProvider> signIn = nullptr) {
    engine::Log::SetStandardErrorEnabled(false);
    // The wall clock stands still at a fixed moment, so the time written into an event can be
    // compared as text: 1798167600 s is 2026-12-25T03:00:00Z.
    world.GetClock().SetWallClock([] { return std::chrono::system_clock::time_point(1798167600s); });
    // The world owns its preference service, so it gets a wrapper of its own around the shared
    // store. The values stay alive when this world goes.
    world.SetService<engine::PreferenceStore>(std::make_unique<support::ForwardingStore>(std::move(store)));
    world.SetService(std::make_unique<game::SaveFolder>(game::SaveFolder{folder}));
    const std::filesystem::path settingsDir = folder / "settings";
    std::filesystem::create_directories(settingsDir);
    // The temporary stream closes at the end of the statement, so the settings are completely on
    // disk before the handler is made. A second run on the same folder writes the file anew.
    std::ofstream(settingsDir / "analytics.json") << settings.dump();
    world.SetService(std::make_unique<game::ServiceSettingsDir>(game::ServiceSettingsDir{settingsDir.string()}));
    http = world.SetService<engine::HttpClient>(std::make_unique<engine::CurlHttpClient>());
    // Transfers move on only when the client is polled, and this hook does it once per frame. A
    // test that stops stepping the world therefore sees no answers. The hook holds this, so a
    // ServicesRun must not be moved.
    world.AddFrameHook(engine::FrameStage::EarlyFrame, [this] { http->Poll(); });
    // Without a provider the service is left unregistered, which is how the last test gets a
    // machine that has no sign-in.
    if (signIn) world.SetService<game::SignInProvider>(std::move(signIn));
  }

  AnalyticsHandler* Make(std::vector<int> milestones = {}) {
    engine::SceneObject* object = world.CreateObject("AnalyticsHandler");
    // The object stays inactive while the milestones are filled in, so the handler comes alive
    // with its list complete. Each entry starts as not yet reported. The step at the end gives the
    // handler its first frame and adds a sixtieth of a second of play time.
    object->SetActive(false);
    handler = object->AddComponent<AnalyticsHandler>();
    for (const int time : milestones) handler->_timeTrackEvents.push_back({time, false});
    object->SetActive(true);
    world.Step(1.0 / 60);
    return handler;
  }

  // Frames of no game time until the collectors have nothing in flight, for at most `bound`
  // of real time (spinning frames of 1/60 s would run the game's clock far ahead of the
  // transfer's and bring retries due).
  void RunUntilIdle(std::chrono::milliseconds bound = 5000ms) {
    // The limit is in real time because the transfers are real. The loop steps once before it
    // looks at the pending count, so an event queued just before gets a frame in which to go out.
    // Running into the limit is not reported, so callers check the outcome themselves.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    do {
      world.Step(0.0);
      std::this_thread::yield();
    } while (http->PendingCount() > 0 && std::chrono::steady_clock::now() < deadline);
  }

  engine::World world;
  engine::HttpClient* http = nullptr;
  AnalyticsHandler* handler = nullptr;
};

class Analytics : public ::testing::Test {
 protected:
  std::filesystem::path Folder() const { return folder.Path(); }
  std::filesystem::path LogFile() const { return folder.Path() / "analytics.jsonl"; }

  test::TempFolder folder{"island-analytics"};
  // Two ServicesRun objects given this store and the same folder act as a game and its restart:
  // preferences and log file carry over while the world is new.
  std::shared_ptr<engine::PreferenceStore> store = engine::MakeMemoryPreferenceStore();
};

// ---- the local log and the consent ---------------------------------------------------------

TEST_F(Analytics, DesignEventsGoToTheLogInTheSaveFolderAndTheCoreFindsTheHandler) {
  ServicesRun run(store, Folder(), nlohmann::json::object());
  run.Make();
  game::AnalyticsEvents* events = game::FindFeature<game::AnalyticsEvents>(run.world);
  // The lookup by interface has to give the very component Make added, since core code reaches
  // analytics through AnalyticsEvents without knowing the handler's class.
  ASSERT_EQ(events, run.handler);
  events->DesignEvent("part2");
  events->DesignEvent("ad_spine1");
  // No frame runs between the events and this read, so each event must be in the file by the time
  // DesignEvent returns.
  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "part2");
  EXPECT_EQ(lines[0]["time"], "2026-12-25T03:00:00Z");
  EXPECT_EQ(game::EventCounters::Of(run.world).Get("analyticsEvents"), 2);
  EXPECT_EQ(run.handler->DesignUploader()->QueuedCount(), 0u) << "no collector set: nothing waits to go out";
}

TEST_F(Analytics, WithoutTheStoredConsentNothingIsLoggedCountedOrSent) {
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  // The refusal is stored before the services exist. Other tests leave this key unset and their
  // events are logged, so a missing value counts as consent and only a stored one can withhold it.
  store->SetInt("GPDR_AnalyticsAllowed", 0);
  // Both collectors are valid and a batch is a single event, so anything that got past the consent
  // would be sent straight away and show up at the server.
  ServicesRun run(store, Folder(),
                  {{"collectorUrl", server.Url("/good")}, {"attributionUrl", server.Url("/good")},
                   {"attributionKey", kKey}, {"batchSize", 1}});
  // A milestone at 0 s is due from the start, so the play-time route is put to the test along with
  // the direct events.
  run.Make({0});
  run.handler->DesignEvent("part2");
  run.handler->AttributionEvent("ads_1");
  game::WatchedAds::Of(run.world).Add();
  // One check period makes the handler look at the watched-ads counter, and the loss of focus
  // makes it account play time. Both would normally produce attribution events.
  run.world.Step(AnalyticsHandler::kCheckPeriod);
  run.world.NotifyFocus(false);
  run.RunUntilIdle(300ms);
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(game::EventCounters::Of(run.world).Get("analyticsEvents"), 0);
  EXPECT_EQ(game::EventCounters::Of(run.world).Get("attributionEvents"), 0);
}

TEST(AnalyticsLog, TheFileStaysBoundedByRotatingAndKeepsTheNewestLines) {
  test::TempFolder folder("island-analytics-log");
  game::EventLog log(folder.Path(), 4096);
  // With its newline each line takes 100 bytes, so at most 40 fit under 4096: a 41st would make
  // 4100. The 200 lines therefore force several rotations.
  const std::string line(99, 'a');
  for (int i = 0; i < 200; ++i) log.Append(line);
  log.Append("last");
  const auto size = std::filesystem::file_size(folder.Path() / "analytics.jsonl");
  EXPECT_LE(size, 4096u);
  // The rotated file obeys the same bound, so the two files together stay within 8192 bytes.
  EXPECT_LE(std::filesystem::file_size(folder.Path() / "analytics.1.jsonl"), 4096u);
  std::ifstream in(folder.Path() / "analytics.jsonl");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.ends_with("last\n"));
  // A fresh log on the same folder picks up the size and still rotates in time.
  game::EventLog again(folder.Path(), 4096);
  // Fifty lines are 5000 bytes, more than one file may hold, so this log has to rotate as well. If
  // it counted from zero and ignored what the file already held, the file could grow past the
  // bound before its first rotation.
  for (int i = 0; i < 50; ++i) again.Append(line);
  EXPECT_LE(std::filesystem::file_size(folder.Path() / "analytics.jsonl"), 4096u);
}

// ---- collectors ------------------------------------------------------------------------------

TEST_F(Analytics, BatchesReachTheCollectorAndEveryFailureKeepsTheEventsForLater) {
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  struct Case {
    std::string path;
    bool delivered;
  } cases[] = {{"/good", true},     {"/missing", false}, {"/broken", false}, {"/huge", true},
               {"/garbage", true},  // a 2xx answer is taken whatever it says
               {"/slow", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case gets its own folder and store, so no queue, log or setting from the case before
    // can affect the counts.
    test::TempFolder runFolder("island-analytics-run");
    ServicesRun run(engine::MakeMemoryPreferenceStore(), runFolder.Path(),
                    {{"collectorUrl", server.Url(c.path)}, {"batchSize", 3}, {"batchPeriod", 86400}, {"requestTimeout", 0.5}});
    run.Make();
    // The server is shared by all cases and its list keeps growing, so the check below compares
    // with the count taken here.
    const size_t before = server.Requests().size();
    for (const char* name : {"part2", "part3", "ad_shop1", "ad_levelup1"}) run.handler->DesignEvent(name);
    run.world.Step(1.0 / 60);
    EXPECT_TRUE(run.handler->DesignUploader()->InFlight()) << "the frame went on while the batch travels";
    run.RunUntilIdle();
    EXPECT_FALSE(run.handler->DesignUploader()->InFlight());
    // A delivered batch removes its three events and leaves 4 - 3 = 1. After a failure all four
    // are still queued, so a batch may leave the queue only once it has been accepted.
    EXPECT_EQ(run.handler->DesignUploader()->QueuedCount(), c.delivered ? 1u : 4u);
    // The slow address is left out because the client gives up before the answer, so the test does
    // not depend on what the server has noted by then.
    if (c.path != "/slow") ASSERT_EQ(server.Requests().size(), before + 1);
    if (c.delivered) {
      const auto request = server.Requests().back();
      EXPECT_EQ(request.method, "POST");
      EXPECT_EQ(request.contentType, "application/json");
      const nlohmann::json body = nlohmann::json::parse(request.body);
      ASSERT_EQ(body["events"].size(), 3u);
      // The oldest event comes first, so a batch keeps the order in which events were made.
      EXPECT_EQ(body["events"][0]["name"], "part2");
    }
    EXPECT_EQ(ReadLines(runFolder.Path() / "analytics.jsonl").size(), 4u) << "the local log keeps everything";
  }
}

TEST_F(Analytics, AFailedBatchWaitsLongerEachTimeAndNoCollectorAnswerStopsThePlay) {
  ServicesRun run(store, Folder(),
                  {{"collectorUrl", test::LocalHttpServer::RefusedUrl() + "?player=ana"}, {"batchSize", 1}, {"requestTimeout", 0.5}});
  run.Make();
  engine::LogCapture capture;
  run.handler->DesignEvent("part2");
  run.RunUntilIdle();
  // One event fills a batch of one, so the first attempt is made and fails within this call.
  // Zero-length frames keep the retry from coming due meanwhile.
  EXPECT_EQ(capture.Count("not sent"), 1u);
  // Within the first wait nothing is tried again, however many frames pass.
  for (int frame = 0; frame < 60 * 20; ++frame) run.world.Step(1.0 / 60);
  EXPECT_EQ(capture.Count("not sent"), 1u);
  // 1200 frames made 20 s without a retry and these 900 add 15 s, so the first wait must end
  // between 20 s and 35 s. The frames pass far faster than real time, which is why RunUntilIdle
  // follows to let the second transfer finish.
  for (int frame = 0; frame < 60 * 15; ++frame) run.world.Step(1.0 / 60);
  run.RunUntilIdle();
  EXPECT_EQ(capture.Count("not sent"), 2u);
  // Two failures later the event is still queued, and only once: a retry sends the same entry and
  // does not add another.
  EXPECT_EQ(run.handler->DesignUploader()->QueuedCount(), 1u);
  EXPECT_FALSE(capture.Contains("player=")) << "a query never reaches the log";
}

TEST_F(Analytics, AddressesThatAreNotHttpsOrThisMachineAreRefused) {
  // Https is accepted for any named host, plain http only for this machine. The host has to match
  // as a whole, so 127.0.0.1.example.com is refused although it begins like the local address. A
  // missing host, a space or an empty text is refused as well.
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {{"https://collect.example.com/e", true}, {"http://127.0.0.1:8080/e", true},
               {"http://collect.example.com/e", false}, {"http://127.0.0.1.example.com/e", false},
               {"ftp://127.0.0.1/e", false},             {"https:///e", false},
               {"https://collect.example.com/e f", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(game::AllowedEndpoint(c.url), c.allowed) << c.url;

  engine::LogCapture capture;
  // The refused address carries a query so the test can tell that the error names the setting at
  // fault without copying the address's private part.
  ServicesRun run(store, Folder(), {{"collectorUrl", "http://collect.example.com/e?id=42"}});
  run.Make();
  EXPECT_FALSE(run.handler->DesignUploader()->Active());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"collectorUrl\""));
  EXPECT_FALSE(capture.Contains("id=42"));
}

TEST_F(Analytics, TheAttributionKeyRidesInAHeaderAndNeverInTheLog) {
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  // The capture starts before either run is built, so it also holds what is logged during setup,
  // where the settings are read.
  engine::LogCapture capture;
  ServicesRun run(store, Folder(), {{"attributionUrl", server.Url("/good")}, {"attributionKey", kKey}, {"batchSize", 1}});
  run.Make();
  run.handler->AttributionEvent("ads_1");
  run.RunUntilIdle();
  ASSERT_EQ(server.Requests().size(), 1u);
  // The headers are copied out first, so that find and end work on one and the same map.
  const auto headers = server.Requests()[0].headers;
  const auto key = headers.find("X-Attribution-Key");
  ASSERT_NE(key, headers.end());
  EXPECT_EQ(key->second, kKey);
  EXPECT_EQ(server.Requests()[0].body.find(kKey), std::string::npos);

  // A key that is not one keeps attribution local and says so without repeating it.
  test::TempFolder other("island-analytics-key");
  // The address is the good one from before, so only the malformed key can be what keeps this
  // uploader inactive.
  ServicesRun bad(engine::MakeMemoryPreferenceStore(), other.Path(),
                  {{"attributionUrl", server.Url("/good")}, {"attributionKey", "secret-but-wrong"}});
  bad.Make();
  EXPECT_FALSE(bad.handler->AttributionUploader()->Active());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"attributionKey\""));
  // The search covers the lines of both runs, so neither the accepted key nor the rejected one may
  // appear, not even in the error about it.
  for (const auto& line : capture.Lines()) {
    EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("secret-but-wrong"), std::string::npos) << line.text;
  }
}

// ---- milestones ------------------------------------------------------------------------------

TEST_F(Analytics, TrackAdReadsTheOneWatchedAdsCounter) {
  ServicesRun run(store, Folder(), nlohmann::json::object());
  run.Make();
  game::WatchedAds& watched = game::WatchedAds::Of(run.world);
  // All the videos are added before a single step of one check period, so the handler sees them as
  // one jump of the counter.
  const auto watch = [&run](game::WatchedAds& counter, int videos) {
    for (int i = 0; i < videos; ++i) counter.Add();
    run.world.Step(AnalyticsHandler::kCheckPeriod);
  };
  for (int i = 0; i < 24; ++i) watch(watched, 1);
  // The counter goes from 24 to 26 in one look. A handler that tested only the new total would
  // miss the 25th, which is due for ads5 and ads25, so it has to go through each number in
  // between.
  watch(watched, 2);  // the 25th and 26th between two looks: each passes its own milestones
  for (int i = 0; i < 4; ++i) watch(watched, 1);
  auto names = NamesOf(ReadLines(LogFile()), "attribution");
  // Thirty videos give ads_1 thirty times, ads5 at 5, 10, 15, 20, 25 and 30, and ads25 and ads30
  // once each.
  EXPECT_EQ(names["ads_1"], 30);
  EXPECT_EQ(names["ads5"], 6);
  EXPECT_EQ(names["ads25"], 1);
  EXPECT_EQ(names["ads30"], 1);
  EXPECT_EQ(watched.All(), 30) << "the handler counts nothing of its own into the shared key";

  // A restart picks up from the stored count: nothing already reported comes again.
  ServicesRun again(store, Folder(), nlohmann::json::object());
  again.Make();
  for (int i = 0; i < 20; ++i) {
    game::WatchedAds::Of(again.world).Add();
    again.world.Step(AnalyticsHandler::kCheckPeriod);
  }
  // The log file is the same one, so these totals cover both runs. Videos 31 to 50 add 20 to ads_1
  // and four to ads5, at 35, 40, 45 and 50.
  names = NamesOf(ReadLines(LogFile()), "attribution");
  EXPECT_EQ(names["ads_1"], 50);
  EXPECT_EQ(names["ads5"], 10);
  EXPECT_EQ(names["ads25"], 2) << "the 50th sends the 25 milestone again";
  EXPECT_EQ(names["ads30"], 1);
}

TEST_F(Analytics, PlayTimeAddsOnlyTheTimeSinceTheLastAccounting) {
  ServicesRun run(store, Folder(), nlohmann::json::object());
  run.Make({30, 90, 150});
  engine::LogCapture capture;
  run.world.Step(40.0);
  // Losing the focus is what makes the handler account the time so far, so each check of PlayTime
  // follows such a notice.
  run.world.NotifyFocus(false);
  run.world.NotifyFocus(true);
  EXPECT_EQ(run.handler->PlayTime(), 40);
  run.world.Step(60.0);
  run.world.NotifyFocus(false);
  // The 100 s pass the milestone at 90 but not the one at 150, which is why the log below must
  // name the first and not the second.
  EXPECT_EQ(run.handler->PlayTime(), 100) << "40 s and 60 s more, not 40 + 100";
  EXPECT_EQ(store->GetInt("stats.playtime"), 100);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Track play time: 30"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Track play time: 90"));
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, "Track play time"));
  EXPECT_FALSE(capture.Contains("Track play time: 150"));
  // Fractions wait for the next accounting instead of being lost or counted twice.
  run.world.Step(0.6);
  run.world.NotifyFocus(false);
  run.world.Step(0.6);
  run.world.NotifyFocus(false);
  // The first 0.6 s gives no whole second and is carried over. With the second it makes 1.2 s, so
  // one second is added to the 100. Dropping fractions would leave 100.
  EXPECT_EQ(run.handler->PlayTime(), 101);

  // Reloaded, a reported milestone stays reported; the quit accounts the last stretch.
  ServicesRun again(store, Folder(), nlohmann::json::object());
  // The list is handed over as unreported again, so only the stored state can keep 30 and 90 from
  // being sent a second time.
  again.Make({30, 90, 150});
  again.world.Step(49.5);
  again.world.NotifyQuit();
  // The stored 101 s and 49.5 s more make 150.5, of which 150 whole seconds count. That just
  // reaches the last milestone, so it is sent only if quitting accounts the time.
  EXPECT_EQ(again.handler->PlayTime(), 150);
  auto names = NamesOf(ReadLines(LogFile()), "attribution");
  EXPECT_EQ(names["playtime30"], 1);
  EXPECT_EQ(names["playtime90"], 1);
  EXPECT_EQ(names["playtime150"], 1);
}

// ---- sign-in ---------------------------------------------------------------------------------

TEST_F(Analytics, SignInFlowsThroughTheScriptedProvider) {
  auto scripted = std::make_unique<game::ScriptedSignIn>();
  // The plain pointer is taken before the provider moves into the world, which owns it from then
  // on. It may be used only as long as run lives.
  game::ScriptedSignIn* signIn = scripted.get();
  ServicesRun run(store, Folder(), nlohmann::json::object(), std::move(scripted));
  engine::LogCapture capture;
  run.Make();
  signIn->FinishInit(true);
  EXPECT_EQ(signIn->activations, 1);

  // The service's own screens hide the game: it stands still and then runs at its old pace.
  run.world.GetClock().SetTimeScale(2.0f);
  signIn->ShowOwnScreens(false);
  EXPECT_EQ(run.world.GetClock().TimeScale(), 0.0f);
  signIn->ShowOwnScreens(true);
  EXPECT_EQ(run.world.GetClock().TimeScale(), 2.0f);

  run.handler->SocialLogin();
  EXPECT_EQ(signIn->askedPermissions, (std::vector<std::string>{"public_profile", "email", "user_friends"}));
  // Two of the three permissions asked for are granted, and the log must count the granted ones.
  // The user's id is part of the answer but may not appear in any log line.
  signIn->AnswerLogin({true, "user-88121", {"public_profile", "email"}});
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "logged in with 2 permissions"));
  for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("user-88121"), std::string::npos);

  run.handler->SocialLogin();
  // An empty answer stands for a login the player broke off.
  signIn->AnswerLogin({});
  EXPECT_TRUE(capture.Contains("User cancelled login"));
  run.handler->SocialLogout();
  EXPECT_EQ(signIn->logouts, 1);
}

TEST_F(Analytics, ASignInThatFailsOrIsMissingLeavesTheGamePlaying) {
  {
    auto scripted = std::make_unique<game::ScriptedSignIn>();
    game::ScriptedSignIn* signIn = scripted.get();
    ServicesRun run(store, Folder(), nlohmann::json::object(), std::move(scripted));
    engine::LogCapture capture;
    run.Make();
    signIn->FinishInit(false);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "sign-in service failed to initialise"));
    // After a failed start the provider must not be activated, in contrast to the single
    // activation that follows a successful one.
    EXPECT_EQ(signIn->activations, 0);
  }
  {
    auto scripted = std::make_unique<game::ScriptedSignIn>();
    scripted->SetInitialized(true);  // already up from an earlier scene: only the activation
    game::ScriptedSignIn* signIn = scripted.get();
    ServicesRun run(store, Folder(), nlohmann::json::object(), std::move(scripted));
    run.Make();
    // FinishInit is never called here, so the activation has to come from the handler noticing
    // that the provider is already initialised.
    EXPECT_EQ(signIn->activations, 1);
  }
  // This machine has no sign-in: a login ends at once as cancelled.
  ServicesRun run(store, Folder(), nlohmann::json::object());
  // The capture has to be in place before Make, because the message about the missing sign-in
  // comes while the handler starts.
  engine::LogCapture capture;
  run.Make();
  EXPECT_TRUE(capture.Contains("Sign-in is not available here"));
  // No provider exists to answer, so the handler must end the login itself within this call. No
  // frame runs before the check.
  run.handler->SocialLogin();
  EXPECT_TRUE(capture.Contains("User cancelled login"));
}

}  // namespace

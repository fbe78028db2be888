// The region lookup against a server this test starts (every kind of bad answer), the region
// rules, the consent window's pages and stored choices in location 1, and the data requests:
// a POST body, sent or failed on the page, the form kept on failure, nothing personal logged.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/desktop/curl_http_client.h"
#include "engine/platform/text_input.h"
#include "engine/platform/scripted_device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/services/consent/consent_flags.h"
#include "game/services/consent/form_field.h"
#include "game/services/consent/gdpr.h"
#include "game/services/consent/geo.h"
#include "game/services/localization/localization_manager.h"
#include "game/services/service_endpoints.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using game::GDPR;
using game::GEO;

// Served in the answer's body, expected back in Info.Data.IP and searched for in the log, so one
// constant ties the three checks together. It comes from a range reserved for documentation.
constexpr const char* kPublicIp = "203.0.113.9";
// One simulated frame at 60 per second. RunUntil divides seconds by it, so a limit of 12.0 is
// about 720 frames.
constexpr double kFrame = 1.0 / 60.0;

std::string GeoBody(const std::string& code) {
  return nlohmann::json{{"ip", {{"ip", kPublicIp}, {"country_code", code}}}}.dump();
}

// Opening the stream truncates the file, so a second call replaces the whole record. The stream is
// a temporary, closed at the end of its statement, so the file is complete on disk when this
// returns.
void WriteConsentSettings(const std::filesystem::path& dir, const nlohmann::json& record) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "consent.json") << record.dump();
}

// Searches captured lines of every level, unlike LogCapture::Contains, which is asked about one
// level at a time.
bool LogHas(const engine::LogCapture& capture, std::string_view fragment) {
  for (const auto& line : capture.Lines())
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

// ---- the region --------------------------------------------------------------------------

TEST(Region, TheEuropeanListIsExactAndUpperCase) {
  // "gb" shows that case matters, "GBR" that the whole code must match and not just its start. The
  // empty code and "None", which a failed lookup leaves behind, both count as outside the region.
  const struct {
    const char* code;
    bool european;
  } cases[] = {{"GB", true}, {"gb", false}, {"FR", true}, {"DE", true}, {"SE", true}, {"CH", false},
               {"US", false}, {"", false}, {"None", false}, {"GBR", false}};
  for (const auto& c : cases) EXPECT_EQ(GEO::IsEuropeanCountry(c.code), c.european) << c.code;
}

TEST(Region, ChineseIsTheDevicesLanguageOrTheLookedUpCode) {
  engine::World world;
  auto device = std::make_unique<engine::ScriptedDevice>();
  // The raw pointer is taken before the move: the world owns the device from then on, and the test
  // still needs to change its language.
  engine::ScriptedDevice* scripted = device.get();
  world.SetService<engine::Device>(std::move(device));
  GEO* geo = world.CreateObject("GEO")->AddComponent<GEO>();
  geo->Info.Data.Code = "FR";
  scripted->language = "zh";
  EXPECT_TRUE(geo->IsCountry(GEO::GEOCode::CH)) << "a device set to Chinese, whatever the code";
  EXPECT_FALSE(geo->IsCountry(GEO::GEOCode::EN));
  EXPECT_TRUE(geo->IsCountry(GEO::GEOCode::ANY));
  scripted->language = "fr";
  EXPECT_FALSE(geo->IsCountry(GEO::GEOCode::CH));
  // The device still speaks "fr" here, so EN is decided by the looked-up code alone, while CH
  // above was decided by the language against a code of "FR".
  geo->Info.Data.Code = "EN";
  EXPECT_TRUE(geo->IsCountry(GEO::GEOCode::EN));
}

TEST(RegionLookup, EveryAnswerEndsWithACodeOrNoneAndTheCallbackAndNeverLogsTheAddress) {
  engine::Log::SetStandardErrorEnabled(false);
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  server.SetBody(GeoBody("FR"));  // the error pages carry it too: it must not reach the log
  test::TempFolder folder("island-geo");
  // One lookup: the address to configure, the code that must be left afterwards, and whether the
  // test server should see a request for it.
  struct Case {
    std::string url;
    std::string code;
    bool asks;
  } cases[] = {
      {server.Url("/good"), "FR", true},      {server.Url("/missing"), "None", true},
      {server.Url("/broken"), "None", true},  {server.Url("/garbage"), "None", true},
      {server.Url("/huge"), "None", true},    {server.Url("/slow"), "None", true},
      {test::LocalHttpServer::RefusedUrl(), "None", true},
      {"", "None", false},                     // as shipped: nothing is asked
      {"http://geo.example.com/json", "None", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Written before the GEO component exists, so whenever it reads its settings it finds this
    // case's. The short timeout lets a slow answer be given up well before the five-second
    // deadline below.
    WriteConsentSettings(folder.Path(), {{"geoUrl", c.url}, {"requestTimeout", 0.5}});
    engine::World world;
    world.SetService(std::make_unique<game::ServiceSettingsDir>(game::ServiceSettingsDir{folder.Path().string()}));
    engine::HttpClient* http = world.SetService<engine::HttpClient>(std::make_unique<engine::CurlHttpClient>());
    engine::LogCapture capture;
    engine::SceneObject* object = world.CreateObject("GEO");
    // The component is added while its object is inactive and the object is switched on
    // afterwards, so GEO becomes active only once it is in place.
    object->SetActive(false);
    GEO* geo = object->AddComponent<GEO>();
    object->SetActive(true);
    int callbacks = 0;
    // The server is shared by all the cases and its list of requests keeps growing, so each case
    // compares with the count it started from.
    const size_t before = server.Requests().size();
    geo->Launch([&callbacks] { ++callbacks; });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // No world frames run here, so Poll is what moves the request forward; yielding gives other
    // threads a turn. The deadline keeps a lookup that never finishes from hanging the test, and
    // the Running check after the loop turns that into a failure.
    while (geo->Running() && std::chrono::steady_clock::now() < deadline) {
      http->Poll();
      std::this_thread::yield();
    }
    EXPECT_FALSE(geo->Running());
    // Exactly one call, on failure as on success: zero would leave a caller waiting, and two would
    // run its next step twice.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(geo->Info.Data.Code, c.code);
    EXPECT_EQ(geo->Info.Data.IP, c.code == "FR" ? kPublicIp : "0.0.0.0");
    // The code is also readable from the world without the component, and a failure is recorded
    // there as "None".
    EXPECT_EQ(GEO::LastGeoCode(world), c.code);
    // The refused address points at port 1, where this server cannot count anything, so that case
    // is left out. The slash in the fragment keeps a port such as 15000 from matching.
    if (c.url.find("127.0.0.1:1/") == std::string::npos)
      EXPECT_EQ(server.Requests().size() - before, c.asks ? 1u : 0u);
    EXPECT_FALSE(LogHas(capture, kPublicIp));
    // The plain http address on another host must be reported as an error that names the setting,
    // so a wrong configuration can be found from the log.
    if (c.url.starts_with("http://geo.")) EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"geoUrl\""));
  }
}

// ---- the window in location 1 ---------------------------------------------------------------

class ConsentWindow : public ::testing::Test {
 protected:
  // Brings the app to a settled location 1. The settings and their folder service must be in place
  // before app.Start, because the consent window reads its record when it is made. Three more
  // simulated seconds pass after the scene is active, and only then is the window looked up. The
  // ASSERT macros return from this function, which is why it has to be void.
  void Start(const nlohmann::json& settings) {
    engine::Log::SetStandardErrorEnabled(false);
    WriteConsentSettings(folder.Path(), settings);
    app.World().SetService(std::make_unique<game::ServiceSettingsDir>(game::ServiceSettingsDir{folder.Path().string()}));
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(RunUntil([this] { return app.Scenes().ActiveSceneName() == "location1"; }, 12.0));
    for (int i = 0; i < 3 * 60; ++i) app.Frame(kFrame);
    gdpr = GDPR::Instance(app.World());
    ASSERT_NE(gdpr, nullptr);
  }
  // Counts simulated time, not real time. The condition is tested before each frame and once more
  // after the last, so one that already holds runs no frame and one met by the final frame still
  // counts.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app.Frame(kFrame);
    }
    return done();
  }
  // Frames until the request is answered, for at most five seconds of real time.
  void RunUntilAnswered(GDPR::RequestState (GDPR::*state)() const) {
    // The getter is passed as a member pointer so that deletion and access requests share this
    // loop. If the deadline passes, the state is still Sending and the caller's next check fails.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while ((gdpr->*state)() == GDPR::RequestState::Sending && std::chrono::steady_clock::now() < deadline) {
      // A frame of zero length lets the app take in the answer without moving game time, so timed
      // things such as the banner stay where they are while real time passes.
      app.Frame(0.0);
      std::this_thread::yield();
    }
  }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app.World()); }
  // Moves the switches only. Nothing is stored until the choices are saved with the button or
  // SaveChoices.
  void SetToggles(bool ads, bool analytics) {
    gdpr->AdsToggle->SetIsOn(ads);
    gdpr->AnalyticsToggle->SetIsOn(analytics);
  }

  // Declared before the app, so it is destroyed after it: the settings folder exists for as long
  // as the app can read it.
  test::TempFolder folder{"island-consent"};
  game::GameApp app{{}};
  // Belongs to the scene, not to the fixture. After location 1 is loaded again the pointer must be
  // fetched anew.
  GDPR* gdpr = nullptr;
};

TEST_F(ConsentWindow, AFreshInstallAllowsBothAndTheWindowRemembersItWasShown) {
  Start(nlohmann::json::object());
  engine::World& world = app.World();
  EXPECT_TRUE(game::ConsentFlags::AdsAllowed(world));
  EXPECT_TRUE(game::ConsentFlags::AnalyticsAllowed(world));
  EXPECT_TRUE(game::ConsentFlags::FirstLaunch(world));
  EXPECT_FALSE(Ui().IsVisible("ConsentWindow")) << "outside the European region it never opens by itself";
  gdpr->ShowWindow();
  app.Frame(kFrame);
  EXPECT_TRUE(Ui().IsVisible("ConsentWindow"));
  EXPECT_TRUE(Ui().IsVisible("SettingsPage"));
  EXPECT_TRUE(gdpr->AdsToggle->IsOn());
  // Showing the window is enough to end the first launch; no choice has been saved at this point.
  EXPECT_FALSE(game::ConsentFlags::FirstLaunch(world));
  EXPECT_EQ(game::EventCounters::Of(world).Get("consentRequests"), 1);
}

TEST_F(ConsentWindow, RefusingBothAsksFirstThenStoresBothAndShowsTheBanner) {
  Start(nlohmann::json::object());
  engine::World& world = app.World();
  gdpr->ShowWindow();
  app.Frame(kFrame);
  SetToggles(false, false);
  // With both switches off, saving leads to the confirmation page and does not store or close
  // anything yet.
  ASSERT_TRUE(Ui().Click("SaveButton"));
  app.Frame(kFrame);
  EXPECT_EQ(gdpr->CurrentTab(), GDPR::TabType::DeleteDataSure);
  EXPECT_TRUE(Ui().IsVisible("DeleteDataSurePage"));
  EXPECT_TRUE(game::ConsentFlags::AnalyticsAllowed(world)) << "nothing stored before the confirmation";
  ASSERT_TRUE(Ui().Click("DeleteDataSurePage/BackButton"));
  EXPECT_EQ(gdpr->CurrentTab(), GDPR::TabType::Settings);

  // Both switches are still off after going back. The call with false only asks again, as the
  // button did; the call with true is the confirmed answer, which stores both refusals and closes
  // the window.
  gdpr->SaveChoices(false);
  gdpr->SaveChoices(true);
  app.Frame(kFrame);
  EXPECT_FALSE(game::ConsentFlags::AdsAllowed(world));
  EXPECT_FALSE(game::ConsentFlags::AnalyticsAllowed(world));
  EXPECT_FALSE(Ui().IsVisible("ConsentWindow"));
  EXPECT_TRUE(Ui().IsVisible("ConsentBanner"));

  // The banner's button opens the window again; the banner goes in half a second.
  ASSERT_TRUE(Ui().Click("ConsentBanner/ChangeButton"));
  EXPECT_TRUE(Ui().IsVisible("ConsentWindow"));
  EXPECT_FALSE(gdpr->AdsToggle->IsOn()) << "the switches show what is stored";
  // 40 frames are about 0.67 seconds, just past the half second the banner needs to go.
  for (int i = 0; i < 40; ++i) app.Frame(kFrame);
  EXPECT_FALSE(Ui().IsVisible("ConsentBanner"));
  SetToggles(true, false);
  // With one switch on there is no confirmation step, so the unconfirmed call stores at once.
  gdpr->SaveChoices(false);
  EXPECT_TRUE(game::ConsentFlags::AdsAllowed(world));
  EXPECT_FALSE(game::ConsentFlags::AnalyticsAllowed(world));
}

// ---- data requests ---------------------------------------------------------------------------

TEST(DataRequest, TheMessagesAndTheBodyKeepEveryValueWhole) {
  EXPECT_EQ(GDPR::DeleteMessage("Ana", "ana@example.com", "ID-1"),
            "Type: <b>Delete Request</b><br><br>Name: Ana<br>Email: ana@example.com<br>IDFA: ID-1");
  EXPECT_EQ(GDPR::ModifyMessage("Bo", "fix it", "ID-2"),
            "Type: <b>Modify Request</b><br><br>Name: Bo<br>Message: fix it<br>IDFA: ID-2");
  // The ampersand and the equals sign inside the message must be escaped, or the receiver would
  // read them as the start of another field. A space becomes %20, a colon %3A, & becomes %26 and =
  // becomes %3D.
  const std::string body = GDPR::RequestBody("Island", "Name: Ana & Bo=1");
  EXPECT_EQ(body, "space=gdpr&action=email&game=Island&message=Name%3A%20Ana%20%26%20Bo%3D1");
  // A plus must become %2B because form decoding reads a bare plus as a space. The last letter is
  // two bytes in UTF-8, C3 and BC, and each is escaped on its own.
  EXPECT_EQ(game::PercentEncode("a+b/ü"), "a%2Bb%2F%C3%BC");
}

TEST_F(ConsentWindow, ADeletionRequestIsAPostBodyThatSaysSentOrFailedAndKeepsTheFormOnFailure) {
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  struct Case {
    std::string base;
    GDPR::RequestState state;
  } cases[] = {{server.Url("/good"), GDPR::RequestState::Sent},
               {server.Url("/broken"), GDPR::RequestState::Failed},
               {server.Url("/missing"), GDPR::RequestState::Failed},
               {server.Url("/slow"), GDPR::RequestState::Failed},
               {test::LocalHttpServer::RefusedUrl(), GDPR::RequestState::Failed}};
  Start({{"apiUrl", ""}, {"productName", "Island"}, {"requestTimeout", 0.5}});
  engine::LogCapture capture;
  // As shipped there is no address: the page says so at once and keeps the form.
  gdpr->ShowWindow();
  gdpr->ShowDeleteWindow();
  gdpr->DeleteNameInput->SetText("Ana & Bo");
  gdpr->DeleteEmailInput->SetText("ana@example.com");
  gdpr->SendDeleteRequest();
  EXPECT_EQ(gdpr->DeleteRequestState(), GDPR::RequestState::Failed);
  EXPECT_EQ(gdpr->DeleteNameInput->Text(), "Ana & Bo");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    WriteConsentSettings(folder.Path(), {{"apiUrl", c.base}, {"productName", "Island"}, {"requestTimeout", 0.5}});
    // The window reads its record when it is made: make the location again.
    const uint64_t generation = app.World().SceneGeneration();
    app.Scenes().LoadScene("location1");
    // The scene's name is the same before and after the reload, so only a changed generation
    // proves that the new one is there. Without it, Instance could still answer with the old
    // window.
    ASSERT_TRUE(RunUntil([&] { return app.World().SceneGeneration() != generation && GDPR::Instance(app.World()); }, 12.0));
    for (int i = 0; i < 3 * 60; ++i) app.Frame(kFrame);
    // The earlier pointer belonged to the scene that was just replaced.
    gdpr = GDPR::Instance(app.World());
    gdpr->ShowWindow();
    gdpr->ShowDeleteWindow();
    app.Frame(kFrame);
    EXPECT_TRUE(Ui().IsVisible("DeleteDataPage"));
    EXPECT_FALSE(gdpr->DeleteIDFAInput->Text().empty()) << "the identifier fills itself in";
    gdpr->DeleteNameInput->SetText("Ana & Bo");
    gdpr->DeleteEmailInput->SetText("ana@example.com");
    const size_t before = server.Requests().size();
    gdpr->SendDeleteRequest();
    // With an address configured, the send only starts here. Even the refused address is Sending
    // at first, unlike the empty one above, which fails within the call.
    EXPECT_EQ(gdpr->DeleteRequestState(), GDPR::RequestState::Sending);
    RunUntilAnswered(&GDPR::DeleteRequestState);
    EXPECT_EQ(gdpr->DeleteRequestState(), c.state);
    EXPECT_TRUE(Ui().IsVisible("DeleteDataPage")) << "the window stays to say how it went";
    const bool sent = c.state == GDPR::RequestState::Sent;
    // Only success empties the fields; after a failure the player can send again without retyping.
    EXPECT_EQ(gdpr->DeleteNameInput->Text(), sent ? "" : "Ana & Bo");
    EXPECT_EQ(gdpr->DeleteEmailInput->Text(), sent ? "" : "ana@example.com");
    // The refused request never reached this server, so there is no method, path or body to
    // examine.
    if (c.base.find("127.0.0.1:1/") != std::string::npos) continue;
    ASSERT_EQ(server.Requests().size(), before + 1);
    const test::LocalHttpServer::Request request = server.Requests().back();
    EXPECT_EQ(request.method, "POST");
    // The configured address is a base: the endpoint's path is appended to it, so "/good" is asked
    // for as "/good/api/index.php".
    EXPECT_TRUE(request.path.ends_with("/api/index.php")) << request.path;
    EXPECT_EQ(request.query, "") << "nothing personal rides in the address";
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    // The name holds an ampersand on purpose, so a missing escape would show here. The identifier
    // is read back from the form after the answer, which also requires that a successful send
    // leaves that field filled.
    EXPECT_EQ(request.body, GDPR::RequestBody("Island", GDPR::DeleteMessage("Ana & Bo", "ana@example.com",
                                                                            gdpr->DeleteIDFAInput->Text())));
  }
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Data request sent"));
  for (const auto& line : capture.Lines()) {
    EXPECT_EQ(line.text.find("Ana"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("ana@example.com"), std::string::npos) << line.text;
    // An empty identifier would be found at the start of any line and fail the check, so this also
    // requires a real value.
    EXPECT_EQ(line.text.find(gdpr->IDFA), std::string::npos) << line.text;
  }
}

TEST_F(ConsentWindow, TheAccessRequestSendsItsOwnMessage) {
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  Start({{"apiUrl", server.Url("/good")}, {"productName", "Island"}, {"requestTimeout", 0.5}});
  gdpr->ShowWindow();
  app.Frame(kFrame);
  ASSERT_TRUE(Ui().Click("AccessDataButton"));
  app.Frame(kFrame);
  EXPECT_TRUE(Ui().IsVisible("AccessDataPage"));
  gdpr->ModifyNameInput->SetText("Bo");
  // The line break is dropped, not turned into a space, which is why "copy" and "of" run together
  // here and in the body expected below.
  gdpr->ModifyMessageInput->SetText("Please send me a copy\nof everything");
  EXPECT_EQ(gdpr->ModifyMessageInput->Text(), "Please send me a copyof everything") << "no line breaks in a field";
  ASSERT_TRUE(Ui().Click("AccessDataPage/SendButton"));
  // Relies on the click having started the request already. If it had not, the state would not be
  // Sending, the loop would end at once and the check for Sent would fail.
  RunUntilAnswered(&GDPR::ModifyRequestState);
  EXPECT_EQ(gdpr->ModifyRequestState(), GDPR::RequestState::Sent);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body,
            GDPR::RequestBody("Island", GDPR::ModifyMessage("Bo", "Please send me a copyof everything", gdpr->IDFA)));
}

// ---- typed forms ------------------------------------------------------------------------------

TEST(DataRequest, AnEmailMustLookLikeOne) {
  // The accepted ones have a single @ with text before it and a domain of at least two non-empty
  // parts joined by dots. Two dots in a row, a dot at either end of the domain, a space or a
  // second @ is refused. Letters beyond ASCII are accepted.
  const struct {
    const char* email;
    bool plausible;
  } cases[] = {{"ana@example.com", true},      {"a.b+c@mail.example.co.uk", true},
               {"\xC3\xA5sa@exempel.se", true}, {"", false},
               {"ana", false},                  {"ana@", false},
               {"@example.com", false},         {"ana@example", false},
               {"ana@@example.com", false},     {"a@b@example.com", false},
               {"ana @example.com", false},     {"ana@example..com", false},
               {"ana@.example.com", false},     {"ana@example.com.", false}};
  for (const auto& c : cases) EXPECT_EQ(GDPR::IsPlausibleEmail(c.email), c.plausible) << c.email;
  // 65 letters and the 12 characters of "@example.com" make 77, far below the total limit, so only
  // the limit on the part before the @ can refuse it.
  EXPECT_FALSE(GDPR::IsPlausibleEmail(std::string(65, 'a') + "@example.com")) << "64 letters before the @ at most";
  // 2 + 250 + 4 is 256 characters, over the total limit, while the part before the @ is a single
  // letter.
  EXPECT_FALSE(GDPR::IsPlausibleEmail("a@" + std::string(250, 'b') + ".com")) << "254 in all at most";
}

TEST_F(ConsentWindow, TheDeletionFormSendsWhatThePlayerTyped) {
  test::LocalHttpServer server;
  ASSERT_TRUE(server.Running());
  Start({{"apiUrl", server.Url("/good")}, {"productName", "Island"}, {"requestTimeout", 0.5}});
  gdpr->ShowWindow();
  app.Frame(kFrame);
  ASSERT_TRUE(Ui().Click("DeleteDataButton"));
  app.Frame(kFrame);
  ASSERT_TRUE(Ui().IsVisible("DeleteDataPage"));
  ASSERT_TRUE(Ui().Click("DeleteDataPage/NameField"));
  auto* keyboard = app.World().FindService<engine::TextInput>();
  ASSERT_NE(keyboard, nullptr);
  ASSERT_TRUE(keyboard->Active()) << "a tap on the field asks for the keyboard";
  // A typo mended with backspace over a two-byte letter, then Enter to the e-mail field.
  keyboard->Type("\xC3\x85sa \xC3\x96");
  // One press must remove both bytes of the last letter. Removing one would leave a stray C3 in
  // the name compared below.
  keyboard->Press(engine::TextEvent::Backspace);
  keyboard->Type("Oberg");
  keyboard->Press(engine::TextEvent::Enter);
  app.Frame(kFrame);
  app.Frame(kFrame);
  // A hex escape in a literal takes in every hex digit that follows. The s after \x85 is not one,
  // so the escape ends there; a letter from a to f would need the literal split.
  EXPECT_EQ(gdpr->DeleteNameInput->Text(), "\xC3\x85sa Oberg");
  ASSERT_TRUE(gdpr->DeleteEmailInput->Input()->IsFocused()) << "Enter moves on to the e-mail";

  // Not an address yet: Enter asks for one and sends nothing.
  keyboard->Type("asa@example");
  keyboard->Press(engine::TextEvent::Enter);
  app.Frame(kFrame);
  // Incomplete is separate from Failed: the form was stopped by its own check, before any request
  // was made.
  EXPECT_EQ(gdpr->DeleteRequestState(), GDPR::RequestState::Incomplete);
  EXPECT_EQ(Ui().TextOf("DeleteDataPage/Status"), game::LocalizationManager::Of(app.World()).Localize("GDPR.Incomplete"));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(gdpr->DeleteEmailInput->Text(), "asa@example") << "the form keeps what was typed";

  ASSERT_TRUE(Ui().Click("DeleteDataPage/EmailField"));
  keyboard->Type(".se");
  keyboard->Press(engine::TextEvent::Enter);
  app.Frame(kFrame);
  EXPECT_EQ(gdpr->DeleteRequestState(), GDPR::RequestState::Sending);
  RunUntilAnswered(&GDPR::DeleteRequestState);
  EXPECT_EQ(gdpr->DeleteRequestState(), GDPR::RequestState::Sent);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body,
            GDPR::RequestBody("Island", GDPR::DeleteMessage("\xC3\x85sa Oberg", "asa@example.se", gdpr->IDFA)));
  EXPECT_EQ(gdpr->DeleteNameInput->Text(), "") << "a sent form empties";
}

TEST_F(ConsentWindow, TheSettingsWindowsDataButtonShowsInTheEuropeanRegionAndOpensTheWindow) {
  // The order matters, since both cases share one started app: the hidden case closes its windows
  // for the next, while the shown case ends with the consent window open.
  const struct {
    const char* code;
    bool shown;
  } cases[] = {{"US", false}, {"FR", true}};
  Start(nlohmann::json::object());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    engine::World& world = app.World();
    engine::PreferenceStore& store = game::UtilityHelper::SaveStore(world);
    store.SetInt(game::ConsentFlags::FirstLaunchKey, 0);  // the first-start question is another test's
    game::GEO* geo = GEO::Instance(world);
    ASSERT_NE(geo, nullptr);
    // The code is set by hand in place of a lookup, and before the settings window opens.
    geo->Info.Data.Code = c.code;
    game::UIPanelsController::Instance()->ChangeWindow(9);
    app.Frame(kFrame);
    ASSERT_TRUE(Ui().IsVisible("SettingsWindow"));
    // The code was changed directly, so the button is told to work out its visibility again. It
    // may not exist at all, which is fine where it should be hidden; where it should show, the
    // check below fails without it.
    if (game::GDPRButton* button = game::GDPRButton::Instance(world)) button->Redraw();
    app.Frame(kFrame);
    EXPECT_EQ(Ui().IsVisible("SettingsConsentButton"), c.shown);
    if (!c.shown) {
      game::UIPanelsController::Instance()->CloseAllWindows();
      app.Frame(kFrame);
      continue;
    }
    EXPECT_EQ(Ui().TextOf("SettingsConsentButton"), game::LocalizationManager::Of(world).Localize("Settings.Consent"));
    ASSERT_TRUE(Ui().Click("SettingsConsentButton"));
    app.Frame(kFrame);
    EXPECT_TRUE(Ui().IsVisible("ConsentWindow"));
    EXPECT_TRUE(Ui().IsVisible("SettingsPage"));
    // The consent window takes the place of the settings window and does not lie on top of it.
    EXPECT_FALSE(Ui().IsVisible("SettingsWindow"));
    ASSERT_TRUE(Ui().Click("DeleteDataButton"));
    EXPECT_TRUE(Ui().IsVisible("DeleteDataPage")) << "its pages are reached from there";
  }
}

}  // namespace

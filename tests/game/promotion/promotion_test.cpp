// The cross-promotion client against a promotion server of our own on 127.0.0.1: a campaign
// plays its clip (made here with libavcodec) and reports; every failure on the way ends in
// Offline so the next Play starts again; the server's values are checked before use; and
// nothing that names the device reaches the log.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/platform/desktop/desktop_device.h"
#include "engine/render/offscreen_render.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_image.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video_source.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/services/promotion/cross_promo_classes.h"
#include "game/services/promotion/veltrano_more.h"
#include "tests/support/temp_folder.h"

namespace {

using game::CrossPromoStatus;
using game::VeltranoMore;

// ---- the clip ------------------------------------------------------------------------------

// A few frames of MPEG-1 video, all of one colour (Y, Cb, Cr), as an elementary stream.
std::string MakeClip(int frames, uint8_t y, uint8_t cb, uint8_t cr) {
  // A libavcodec build without an MPEG-1 encoder yields an empty string here, and SetUp then stops
  // the test at its check of the clip rather than later in a confusing place.
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (!codec) return {};
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = 64;
  encoder->height = 48;
  // One tick is one frame, so pts can be the loop index: frame 3 shows at 3/25 = 0.12 s. The
  // decoder test relies on this when it expects 0.04 s a frame.
  encoder->time_base = {1, 25};
  encoder->framerate = {25, 1};
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->gop_size = 5;
  encoder->bit_rate = 200000;
  std::string bytes;
  if (avcodec_open2(encoder, codec, nullptr) < 0) {
    avcodec_free_context(&encoder);
    return {};
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = encoder->pix_fmt;
  frame->width = encoder->width;
  frame->height = encoder->height;
  // Format, width and height must be set before this call, which sizes the planes from them.
  // Alignment 0 lets the library choose, so a row may be longer than the picture is wide; the
  // fills below therefore step by linesize.
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  // Takes whatever the encoder has ready. Any nonzero result ends the loop, be it "needs more
  // input" after a frame or "end of stream" after the flush.
  const auto drain = [&] {
    while (avcodec_receive_packet(encoder, packet) == 0) {
      bytes.append(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
      av_packet_unref(packet);
    }
  };
  for (int i = 0; i < frames; ++i) {
    // The encoder may still hold a reference to the frame sent last; this gives the loop its own
    // copy in that case, so that refilling the planes can't alter a picture not yet encoded.
    av_frame_make_writable(frame);
    for (int row = 0; row < frame->height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, frame->width);
    // 4:2:0 chroma has half the rows and half the columns: 24 rows of 32 bytes in each of the two
    // planes for a 64 by 48 picture.
    for (int row = 0; row < frame->height / 2; ++row) {
      std::memset(frame->data[1] + row * frame->linesize[1], cb, frame->width / 2);
      std::memset(frame->data[2] + row * frame->linesize[2], cr, frame->width / 2);
    }
    frame->pts = i;
    avcodec_send_frame(encoder, frame);
    drain();
  }
  // A null frame tells the encoder that the input has ended. Without it, frames it still holds
  // back would be missing and the decoder test could count fewer than it asked for.
  avcodec_send_frame(encoder, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  return bytes;
}

// ---- the server ----------------------------------------------------------------------------

class PromotionServer {
 public:
  // Set these while no request is under way: the handlers read them on the server's threads, and
  // mutex_ guards just the list of requests.
  std::string adBody;                 // what /ad/ answers (status adStatus)
  int adStatus = 200;
  std::string clip;                   // what /videos/clip.mpg answers (404 when empty)

  PromotionServer() {
    server_.set_tcp_nodelay(true);
    server_.Get(R"(/ad/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      // Recorded before the answer is built, so Count includes requests that are answered with an
      // error status.
      Record("ad", request);
      response.status = adStatus;
      response.set_content(adBody, "application/json");
    });
    // One route serves both reports. The first capture group, "cpm" or "cpc", becomes the kind
    // that Count and LastTarget look up.
    server_.Get(R"(/(cpm|cpc)/(.*))", [this](const httplib::Request& request, httplib::Response&) {
      Record(request.matches[1].str(), request);
    });
    server_.Get("/videos/clip.mpg", [this](const httplib::Request& request, httplib::Response& response) {
      Record("video", request);
      if (clip.empty()) {
        response.status = 404;
        return;
      }
      response.set_content(clip, "video/mpeg");
    });
    server_.Get("/geo", [this](const httplib::Request& request, httplib::Response& response) {
      Record("geo", request);
      // Fixed values that the tests look for twice: they must appear in the ad and report queries,
      // and must not appear in the log.
      response.set_content(R"({"status":"success","countryCode":"DE","query":"203.0.113.7"})", "application/json");
    });
    // The system picks a free port, so parallel runs don't collide. Binding happens before the
    // thread starts because Url needs the port as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits for the listener to come up, with a bound so that a server that fails to start can't
    // hang the test here.
    for (int spin = 0; spin < 100000 && !server_.is_running(); ++spin) std::this_thread::yield();
  }
  ~PromotionServer() {
    // The thread sits in listen_after_bind until stop is called, so the join has to come second.
    // Joining here also means that no handler is left to use mutex_ or requests_ when the members
    // are destroyed.
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(std::string_view path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }
  int Count(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const auto& [seen, target] : requests_) count += seen == kind ? 1 : 0;
    return count;
  }
  // The query text of the last request of that kind.
  std::string LastTarget(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Searches from the newest entry back and returns a copy, which stays valid after the lock is
    // released. With no such request the result is empty.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
      if (it->first == kind) return it->second;
    return {};
  }

 private:
  void Record(const std::string& kind, const httplib::Request& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The target is kept as sent, path and query still percent-encoded, so the tests can compare
    // the encoding itself.
    requests_.emplace_back(kind, request.target);
  }

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> requests_;
};

std::string Campaign(std::string_view videoPath = "/videos/clip.mpg", std::string_view to = "https://store.example/app?id=7&x=y",
                     bool success = true) {
  // The target link is encoded because its own "&x=y" would otherwise become a separate parameter
  // of the click address. That address has no campaignId, so the one expected in the click report
  // must come from impUrl. videoPath goes into the JSON unescaped: pass no quotes or backslashes.
  return std::string(R"({"success":)") + (success ? "true" : "false") +
         R"(,"impUrl":"https://x.example/i?campaignId=summer%2024","clickUrl":"https://x.example/c?to=)" +
         httplib::detail::encode_query_param(std::string(to)) + R"(","data":{"videoUrl":")" + std::string(videoPath) +
         R"(","adTitle":"Sky <b>Farm</b>","adButton":"Play now"}})";
}

// ---- the game ------------------------------------------------------------------------------

class Promotion : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_FALSE(folder_.Path().empty());
    // Y 81, Cb 90, Cr 240 is red in limited-range BT.601: luma gives 1.164 * 65 = 76, red adds
    // 1.596 * 112 = 179 for about 255, while green and blue come out near 0.
    server_.clip = MakeClip(12, 81, 90, 240);  // red
    ASSERT_FALSE(server_.clip.empty());
    app_ = std::make_unique<game::GameApp>(game::GameAppOptions{.saveDir = folder_.Path()});
    ASSERT_TRUE(app_->Start());
    // Replaces the machine's real network state, so the result doesn't depend on where the test
    // runs.
    app_->GetDevice().SetNetworkReachableOverride(true);
    if (auto* desktop = dynamic_cast<engine::DesktopDevice*>(&app_->GetDevice()))
      desktop->SetUrlOpener([this](const std::vector<std::string>& arguments) {
        // The last argument is the link. Recording it keeps a browser from starting, and returning
        // true reports the opening as successful.
        opened_.push_back(arguments.back());
        return true;
      });
    // At most 600 frames, ten seconds of game time, to reach the first location; the promotion
    // instance is fetched after that.
    for (int frame = 0; frame < 600 && app_->Scenes().ActiveSceneName() != "location1"; ++frame) app_->Frame(kFrame);
    ASSERT_EQ(app_->Scenes().ActiveSceneName(), "location1");
    promotion_ = VeltranoMore::Instance();
    ASSERT_NE(promotion_, nullptr);
    promotion_->serverAddress = server_.Url();
    promotion_->geoUrl = server_.Url("/geo");
    // Inside the test's own folder, so each test starts with no kept clip and the download counts
    // begin at zero.
    promotion_->cacheFolder = (folder_.Path() / "promotion").string();
    promotion_->timeoutSeconds = 2.0;
  }
  // Frames until `done` or the bound; the answers come from the server's own thread.
  template <class Done>
  bool FramesUntil(Done done, int bound = 20000) {
    // The condition is tested before each frame, so one that already holds costs none. The bound
    // counts frames, not real time; the yield gives the server's thread a chance to answer between
    // them.
    for (int frame = 0; frame < bound; ++frame) {
      if (done()) return true;
      app_->Frame(kFrame);
      std::this_thread::yield();
    }
    return done();
  }
  // True means just that Loading is over. The play may have ended as Playing or Offline, so
  // callers check the status next.
  bool Settled() { return FramesUntil([this] { return promotion_->Status() != CrossPromoStatus::Loading; }); }

  static constexpr double kFrame = 1.0 / 60.0;
  // Members are destroyed in reverse order: the app goes first, while the server it talks to and
  // the folder it writes to still exist.
  test::TempFolder folder_{"island-promotion"};
  PromotionServer server_;
  std::unique_ptr<game::GameApp> app_;
  VeltranoMore* promotion_ = nullptr;
  std::vector<std::string> opened_;
};

TEST_F(Promotion, ACampaignPlaysItsClipReportsAndHides) {
  server_.adBody = Campaign();
  // Starts before Play, so the lines logged during the request, the download and the click are all
  // among those checked at the end.
  engine::LogCapture log;
  promotion_->Play(0);
  ASSERT_TRUE(Settled());
  ASSERT_EQ(promotion_->Status(), CrossPromoStatus::Playing);
  EXPECT_TRUE(promotion_->IsVideoPlaying());
  ASSERT_TRUE(promotion_->VideoPlayerWindow.Get()->ActiveInHierarchy());
  EXPECT_EQ(promotion_->GameTitle.Get()->Text(), "Sky Farm") << "server text shows as plain text";
  EXPECT_EQ(promotion_->ButtonTitle.Get()->Text(), "Play now");
  // The clip's red is in the picture.
  for (int i = 0; i < 30; ++i) app_->Frame(kFrame);
  const engine::UiTexture& texture = promotion_->CrossPromoPlayer.Get()->Texture();
  ASSERT_EQ(texture.pixels.size(), static_cast<size_t>(texture.width * texture.height * 4));
  // Four bytes a pixel, row by row. In a 64 by 48 texture the middle starts at (24 * 64 + 32) * 4
  // = 6272. The limits below are loose because the encoding is lossy.
  const uint8_t* middle = &texture.pixels[(texture.height / 2 * texture.width + texture.width / 2) * 4];
  EXPECT_GT(middle[0], 180);
  EXPECT_LT(middle[1], 90);
  EXPECT_EQ(game::EventCounters::Of(app_->World()).Get("promotionsShown"), 1);

  // The campaign request: the geo record's values, encoded, with the real system.
  EXPECT_EQ(server_.LastTarget("ad"), "/ad/com.island.idle?ip=203.0.113.7&geo=DE&os=linux");
  // The impression report may arrive after the clip has started, so the test keeps running frames
  // until the server has seen it.
  ASSERT_TRUE(FramesUntil([this] { return server_.Count("cpm") == 1; }, 5000));
  EXPECT_EQ(server_.LastTarget("cpm"), "/cpm/com.island.idle?campaignId=summer%2024&ip=203.0.113.7&geo=DE&os=linux");

  promotion_->Click();
  ASSERT_TRUE(FramesUntil([this] { return server_.Count("cpc") == 1; }, 5000));
  EXPECT_EQ(server_.LastTarget("cpc"),
            "/cpc/com.island.idle?campaignId=summer%2024&to=https%3A%2F%2Fstore.example%2Fapp%3Fid%3D7%26x%3Dy"
            "&ip=203.0.113.7&geo=DE&os=linux");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_.front(), "https://store.example/app?id=7&x=y");
  EXPECT_EQ(game::EventCounters::Of(app_->World()).Get("promotionClicks"), 1);

  // Hide folds the window in a second, then it is Offline; a second play uses the kept clip.
  promotion_->Hide();
  // 30 frames are half a second, inside the one-second fold; the 40 that follow bring it to about
  // 1.17 s, past its end.
  for (int i = 0; i < 30; ++i) app_->Frame(kFrame);
  EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Playing) << "still folding";
  for (int i = 0; i < 40; ++i) app_->Frame(kFrame);
  EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Offline);
  EXPECT_FALSE(promotion_->VideoPlayerWindow.Get()->ActiveSelf());
  promotion_->Play(0);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Playing);
  EXPECT_EQ(server_.Count("video"), 1) << "the clip is downloaded once";
  EXPECT_EQ(server_.Count("geo"), 1) << "the geo lookup runs once";

  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("203.0.113.7"), std::string::npos) << line.text;
    // A plain substring search: a captured line with these two capitals inside a longer word fails
    // too.
    EXPECT_EQ(line.text.find("DE"), std::string::npos) << line.text;
  }
}

TEST_F(Promotion, PlayFiveClosesAfterFiveSecondsAndASecondPlayWaits) {
  server_.adBody = Campaign();
  promotion_->Play(5);
  promotion_->Play(5);  // Loading: ignored
  ASSERT_TRUE(Settled());
  ASSERT_EQ(promotion_->Status(), CrossPromoStatus::Playing);
  // Two calls but one campaign request shows that the second Play started nothing.
  EXPECT_EQ(server_.Count("ad"), 1);
  for (int i = 0; i < 5 * 60; ++i) app_->Frame(kFrame);
  // The first 300 frames are the five seconds of showing; these 70 cover the one-second fold with
  // a little to spare.
  for (int i = 0; i < 70; ++i) app_->Frame(kFrame);
  EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Offline);
}

TEST_F(Promotion, EveryFailureEndsOfflineSoTheNextPlayStarts) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool clip;
  } cases[] = {
      {"no campaign", 200, Campaign("/videos/clip.mpg", "https://s.example", false), true},
      {"not found", 404, "", true},
      {"server error", 500, "oops", true},
      {"garbage", 200, "\x01\x02 not json", true},
      {"a huge body that is no campaign", 200, std::string(200000, '['), true},
      {"the video is missing", 200, Campaign(), false},
      {"the video path leaves the server", 200, Campaign("/../../etc/passwd"), true},
      {"the video path names another host", 200, Campaign("@evil.example/clip.mpg"), true},
  };
  // All cases share one promotion object with no reset, so each also shows that the failure before
  // it left Play usable. A case that plays the clip must not come before the missing video: the
  // kept clip would be used and the 404 never seen.
  for (const Case& c : cases) {
    server_.adStatus = c.status;
    server_.adBody = c.body;
    const std::string keep = server_.clip;
    if (!c.clip) server_.clip.clear();
    promotion_->Play(0);
    // EXPECT rather than ASSERT, so one failing case doesn't hide the rest; the label tells which
    // it was.
    EXPECT_TRUE(Settled()) << c.what;
    EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Offline) << c.what;
    EXPECT_FALSE(promotion_->VideoPlayerWindow.Get()->ActiveSelf()) << c.what;
    server_.clip = keep;
  }
  // Nobody listening: refused, Offline, and still no stuck state.
  promotion_->serverAddress = "http://127.0.0.1:1";
  // The address passes the endpoint check, so this failure comes from the connection, unlike the
  // addresses below.
  promotion_->Play(0);
  EXPECT_TRUE(Settled());
  EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Offline);
  // Unsafe endpoints and no server are never asked.
  for (const char* address : {"", "http://promo.example", "ftp://127.0.0.1", "http://127.0.0.1.evil.example"}) {
    promotion_->serverAddress = address;
    promotion_->Play(0);
    // Checked with no frame in between: these addresses are turned down within Play itself, before
    // it could be left in Loading.
    EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Offline) << address;
  }
  EXPECT_EQ(game::EventCounters::Of(app_->World()).Get("promotionsShown"), 0);
}

TEST_F(Promotion, AStoreLinkThatIsNotHttpIsNotOpened) {
  server_.adBody = Campaign("/videos/clip.mpg", "javascript:alert(1)");
  promotion_->Play(0);
  ASSERT_TRUE(Settled());
  // A bad store link doesn't stop the campaign from playing; it matters at the click.
  ASSERT_EQ(promotion_->Status(), CrossPromoStatus::Playing);
  promotion_->Click();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(Promotion, WithoutNetworkNothingIsAsked) {
  app_->GetDevice().SetNetworkReachableOverride(false);
  server_.adBody = Campaign();
  promotion_->Play(0);
  EXPECT_EQ(promotion_->Status(), CrossPromoStatus::Offline);
  // Half a second of frames gives a request started late the chance to show up in the counts.
  for (int i = 0; i < 30; ++i) app_->Frame(kFrame);
  EXPECT_EQ(server_.Count("ad") + server_.Count("geo"), 0);
}

// The window as the player sees it (ISLAND_SHOTS_DIR keeps a copy of the picture).
TEST_F(Promotion, TheWindowShowsTheClip) {
  server_.adBody = Campaign();
  promotion_->Play(0);
  ASSERT_TRUE(Settled());
  for (int i = 0; i < 90; ++i) app_->Frame(kFrame);
  const std::filesystem::path shot = folder_.Path() / "promotion.png";
  engine::UiSystem::Get(app_->World()).Update();
  ASSERT_TRUE(engine::SaveOffscreenScreenshot(app_->World(), {720, 1280}, shot.string()));
  // A rough check that a picture was written; it doesn't compare the contents.
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
  if (const char* shots = std::getenv("ISLAND_SHOTS_DIR"); shots && *shots)
    std::filesystem::copy_file(shot, std::filesystem::path(shots) / "promotion.png",
                               std::filesystem::copy_options::overwrite_existing);
}

// ---- the server's values -----------------------------------------------------------------

TEST(PromotionValues, QueryValuesAreReadAndWrittenSafely) {
  // Values come back decoded. A missing name and a name without "=" both give an empty string, and
  // the fragment is cut off first, so "b=2#b=3" reads as 2.
  EXPECT_EQ(game::QueryValue("https://x/i?campaignId=a%20b&x=1", "campaignId"), "a b");
  EXPECT_EQ(game::QueryValue("?to=https%3A%2F%2Fs.example%2F%3Fa%3D1", "to"), "https://s.example/?a=1");
  EXPECT_EQ(game::QueryValue("https://x/i?a=1", "campaignId"), "");
  EXPECT_EQ(game::QueryValue("https://x/i?campaignId", "campaignId"), "");
  EXPECT_EQ(game::QueryValue("https://x/i?a=1&b=2#b=3", "b"), "2");
  // Pairs keep their order, and an empty value still writes its name. Encoding "&" and "=" inside
  // a value keeps it from turning into further parameters; a space becomes %20, not "+".
  EXPECT_EQ(game::BuildQuery({{"campaignId", "a&b=c"}, {"to", "https://s/?q=1 2"}, {"geo", ""}}),
            "?campaignId=a%26b%3Dc&to=https%3A%2F%2Fs%2F%3Fq%3D1%202&geo=");
  EXPECT_EQ(game::BuildQuery({}), "");
}

TEST(PromotionValues, OnlyHttpLinksOpenAndPathsStayOnTheServer) {
  struct Case {
    const char* url;
    bool target, endpoint;
  } cases[] = {
      {"https://store.example/app", true, true},
      {"http://store.example/app", true, false},
      {"http://127.0.0.1:8080/x", true, true},
      {"http://127.0.0.1.evil.example/", true, false},
      {"javascript:alert(1)", false, false},
      {"file:///etc/passwd", false, false},
      {"intent://x", false, false},
      {"https://", false, false},
      {"https:///path", false, false},  // no host
      {"https://a b", false, false},
      {"", false, false},
  };
  // Two levels of strictness: a link to open may be plain http on any host, while an endpoint
  // needs https unless it is the loopback host. That host must match whole, as the row that merely
  // begins with it shows.
  for (const Case& c : cases) {
    EXPECT_EQ(game::IsAllowedTargetUrl(c.url), c.target) << c.url;
    EXPECT_EQ(game::AllowedEndpoint(c.url), c.endpoint) << c.url;
  }
  // The path is joined to the server's address, so it must start with exactly one slash. A leading
  // "@" would turn the address before it into user information and make the text after it the
  // host.
  for (const char* path : {"/videos/a.mp4", "/v/1/clip.webm?x=1"}) EXPECT_TRUE(game::IsAllowedVideoPath(path)) << path;
  for (const char* path : {"", "/", "videos/a.mp4", "//evil.example/a", "/../a", "/a/../../b", "@evil.example/a",
                           "/a\\b", "/a b", "/a#b"})
    EXPECT_FALSE(game::IsAllowedVideoPath(path)) << path;
}

TEST(PromotionValues, ClipNamesAreHashedAndPlain) {
  const std::string a = game::VideoFileName("https://p.example/videos/clip.mp4");
  EXPECT_TRUE(a.ends_with(".mp4")) << a;
  // 16 characters of hash plus the four of ".mp4". The hash covers more than the last segment, so
  // two clips with the same file name don't overwrite each other in the cache.
  EXPECT_EQ(a.size(), 16u + 4u);
  EXPECT_NE(a, game::VideoFileName("https://p.example/other/clip.mp4")) << "same last segment, other file";
  for (const char* address : {"https://p.example/", "https://p.example/..", "https://p.example/a/..%2F..%2Fetc",
                              "https://p.example/x.m/p4", "https://p.example/evil.sh;rm"}) {
    const std::string name = game::VideoFileName(address);
    EXPECT_EQ(name.find('/'), std::string::npos) << address;
    EXPECT_EQ(name.find(".."), std::string::npos) << address;
    // At least the hash remains when the address has no usable extension, so the name is never
    // empty.
    EXPECT_GE(name.size(), 16u) << address;
  }
  // The same value appears as os= in the expected queries above, which ties these tests to Linux.
  EXPECT_EQ(game::OsName(), "linux");
}

TEST(PromotionValues, TheDecoderReadsTheClipAndSaysWhyItCant) {
  test::TempFolder folder("island-clip");
  const std::filesystem::path file = folder.Path() / "clip.mpg";
  {
    // The inner scope closes the stream, so the bytes are on disk before the decoder opens the
    // file.
    std::ofstream out(file, std::ios::binary);
    out << MakeClip(6, 145, 54, 34);  // green
  }
  std::string error;
  auto video = engine::OpenPlatformVideo(file, error);
  ASSERT_NE(video, nullptr) << error;
  EXPECT_EQ(video->Width(), 64);
  EXPECT_EQ(video->Height(), 48);
  EXPECT_NEAR(video->FrameSeconds(), 0.04, 1e-6);
  std::vector<uint8_t> pixels;
  // The cap of 100 ends the loop if the decoder never reports the end. Exactly six frames must
  // come out, including any it holds until the stream ends.
  int frames = 0;
  while (frames < 100 && video->NextFrame(pixels)) ++frames;
  EXPECT_EQ(frames, 6);
  EXPECT_GT(pixels[1], 180);
  // Rewinding has to work after the end was reached, not just midway, and give frames again.
  EXPECT_TRUE(video->Rewind());
  EXPECT_TRUE(video->NextFrame(pixels));

  {
    std::ofstream out(folder.Path() / "junk.mpg", std::ios::binary);
    out << "no video in here";
  }
  for (const char* name : {"junk.mpg", "missing.mp4"}) {
    // Cleared for each file, so a message left by the first can't pass for one about the second.
    error.clear();
    EXPECT_EQ(engine::OpenPlatformVideo(folder.Path() / name, error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace

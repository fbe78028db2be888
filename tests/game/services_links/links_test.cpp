// Web addresses in rich text become links once each, and a tap opens only the link under it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/scripted_device.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text.h"
#include "game/core/event_counters.h"
#include "game/services/links/open_hyperlinks.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using game::OpenHyperlinks;

// The third case is the delicate one: the short address is also part of the long one, and
// replacing it everywhere would put a link inside a link. The fourth checks that a repeated
// address is wrapped once at each place, and the fifth that an address already inside a tag is
// left alone.
TEST(LinkRewriting, EachAddressIsWrappedWhereItStandsAndNeverNested) {
  const struct {
    const char* name;
    const char* text;
    const char* rewritten;
  } cases[] = {
      {"no address", "Build a hut. Tame a goat.", "Build a hut. Tame a goat."},
      {"one address", "See www.example.com now", "See <link=\"www.example.com\">www.example.com</link> now"},
      {"the shorter address inside the longer one",
       "Open https://www.example.com/help or www.example.com",
       "Open <link=\"https://www.example.com/help\">https://www.example.com/help</link> or "
       "<link=\"www.example.com\">www.example.com</link>"},
      {"the same address twice", "http://a.io/x and http://a.io/x",
       "<link=\"http://a.io/x\">http://a.io/x</link> and <link=\"http://a.io/x\">http://a.io/x</link>"},
      {"an authored link stays", "Read <link=\"https://b.example/terms\">the terms</link>",
       "Read <link=\"https://b.example/terms\">the terms</link>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = OpenHyperlinks::RewriteLinks(c.text);
    EXPECT_EQ(out, c.rewritten);
    // What the label shows is the original text: no tag was broken into visible characters.
    engine::RichText before, after;
    engine::ParseRichText(c.text, before);
    engine::ParseRichText(out, after);
    EXPECT_EQ(after.PlainText(), before.PlainText());
  }
}

// A label with a known place and font size on a 1080 by 1920 canvas, so the tests can work out
// where a given character is drawn.
class LinkTaps : public engine::test::UiFixture {
 protected:
  LinkTaps() : UiFixture({1080.0f, 1920.0f}) {
    auto made = std::make_unique<engine::ScriptedDevice>();
    // The raw pointer is taken before the move. The world owns the device from then on, and the
    // pointer is good for as long as the world lives.
    device = made.get();
    world.SetService<engine::Device>(std::move(made));
    engine::SceneObject* object = Box("Links", nullptr, {100, 200, 900, 300});
    label = object->AddComponent<engine::Label>();
    // The same size is used for measuring in At(); change both together, or the taps land on other
    // characters.
    label->SetFontSize(30);
  }
  // The screen point inside the text, `prefix` characters along the first line.
  glm::vec2 At(std::string_view prefix) {
    // Brings the layout up to date first, since the text may have changed after the last one.
    ui.UpdateLayout();
    const float lineHeight = ui.MeasureText("x", 30).y;
    // The left edge 100 plus the width of the prefix, and half a line below the top edge 200,
    // turned from canvas units into screen pixels by the scale.
    return glm::vec2(100 + ui.MeasureText(prefix, 30).x, 200 + lineHeight * 0.5f) * canvas->Scale();
  }

  engine::ScriptedDevice* device = nullptr;
  engine::Label* label = nullptr;
};

TEST_F(LinkTaps, OnlyTheLinkUnderTheTapOpensAndATapBetweenLinksDoesNothing) {
  label->SetText("http://one.example/a or http://two.example/b");
  // The text is set before the component is added, because the rewriting happens when it starts.
  auto* links = label->Object().AddComponent<OpenHyperlinks>();
  world.Step(1.0 / 60);  // starts: the text is rewritten
  ASSERT_EQ(label->Parsed().links.size(), 2u);

  // The prefix ends inside the word "or", past the first address and before the second.
  ui.ClickAt(At("http://one.example/a o"));
  EXPECT_TRUE(device->openedUrls.empty()) << "the gap between the links";
  // A tap partway through an address opens all of it, as the recorded addresses show.
  ui.ClickAt(At("http://one.exa"));
  ui.ClickAt(At("http://one.example/a or http://tw"));
  EXPECT_EQ(device->openedUrls, (std::vector<std::string>{"http://one.example/a", "http://two.example/b"}));
  EXPECT_EQ(game::EventCounters::Of(world).Get("linksOpened"), 2);
  EXPECT_FALSE(links->OpenAt({5, 5})) << "outside the label";
}

TEST_F(LinkTaps, ALinkWithAnEmptyIdIsSkipped) {
  label->SetText("<link=\"\">nowhere</link> and more text");
  label->Object().AddComponent<OpenHyperlinks>();
  world.Step(1.0 / 60);
  // The point lies inside the link's visible word, so an empty list comes from the link being
  // skipped and not from a missed tap.
  ui.ClickAt(At("nowh"));
  EXPECT_TRUE(device->openedUrls.empty());
  EXPECT_EQ(game::EventCounters::Of(world).Get("linksOpened"), 0);
}

// HyperLinksHandler opens links that are already tagged and leaves the text as it was written.
TEST_F(LinkTaps, TheHandlerOpensAuthoredLinksOfItsLabel) {
  label->SetText("Read the <link=\"https://c.example/privacy\">privacy policy</link>");
  label->Object().AddComponent<game::HyperLinksHandler>();
  world.Step(1.0 / 60);
  EXPECT_EQ(label->Text(), "Read the <link=\"https://c.example/privacy\">privacy policy</link>") << "no rewriting";
  ui.ClickAt(At("Re"));
  EXPECT_TRUE(device->openedUrls.empty());
  // The prefix is measured in visible characters, so the tag before "privacy" is left out of it.
  ui.ClickAt(At("Read the priv"));
  EXPECT_EQ(device->openedUrls, (std::vector<std::string>{"https://c.example/privacy"}));
}

}  // namespace

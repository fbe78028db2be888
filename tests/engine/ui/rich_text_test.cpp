// Rich-text parsing (colours, bold, sizes, breaks, links; malformed tags as text) and the link
// under a point of a label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rich_text.h"
#include "engine/ui/utf8.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

// A run written as text: "[text]" plain, with "c=RRGGBB", "b", "s=N", "l=id" added for styles.
std::string Describe(const RichText& text) {
  // Runs are written out in order, so one string comparison checks the split into runs, the text
  // and the styles together.
  std::vector<TextRun> runs;
  text.Runs(runs);
  std::string out;
  for (const TextRun& run : runs) {
    out += "[" + run.text;
    if (run.style.hasColor) {
      // Six hex digits and the terminator need seven bytes.
      char hex[8];
      // Adding 0.5 rounds to the nearest byte; plain truncation could turn 0x80, stored as
      // 128/255, back into 7F. Alpha is not printed, so the "#00ff0080" case below only checks
      // that eight digits are accepted.
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", static_cast<int>(run.style.color.r * 255 + 0.5f),
                    static_cast<int>(run.style.color.g * 255 + 0.5f), static_cast<int>(run.style.color.b * 255 + 0.5f));
      out += std::string("|c=") + hex;
    }
    if (run.style.bold) out += "|b";
    // A size of zero or less marks a run that sets no size of its own, and the cast drops any
    // fraction.
    if (run.style.size > 0) out += "|s=" + std::to_string(static_cast<int>(run.style.size));
    // The style holds an index into the text's links, not the id itself. Index 0 is a real link,
    // so the test is for a negative value.
    if (run.style.link >= 0) out += "|l=" + text.links[run.style.link];
    out += "]";
  }
  return out;
}

// One table row: the markup to parse and the string Describe must give for it.
struct ParseCase {
  const char* markup;
  const char* expected;
};

// Closing a tag must bring back the style around it. In the nested case the text goes red, red
// bold, blue bold, then red bold again and red, which gives five runs. A tag left open simply
// lasts to the end of the text.
TEST(RichText, WellFormedTags) {
  const ParseCase cases[] = {
      {"plain text", "[plain text]"},
      {"<color=#FF8000>warm</color> cold", "[warm|c=FF8000][ cold]"},
      {"<color=#00ff0080>half</color>", "[half|c=00FF00]"},
      {"<b>bold</b> and <B>loud</B>", "[bold|b][ and ][loud|b]"},
      {"<size=20>small</size>", "[small|s=20]"},
      {"one<br>two<br/>three\nfour", "[one\ntwo\nthree\nfour]"},
      {"Tap <link=\"shop\">here</link>!", "[Tap ][here|l=shop][!]"},
      {"<link=terms>terms</link>", "[terms|l=terms]"},
      {"<color=#FF0000>r<b>rb<color=#0000FF>bb</color>rb</b>r</color>",
       "[r|c=FF0000][rb|c=FF0000|b][bb|c=0000FF|b][rb|c=FF0000|b][r|c=FF0000]"},
      {"<b>never closed", "[never closed|b]"},
  };
  // One object takes every parse in turn, so runs or links left over from the case before would
  // show up in the next result.
  RichText text;
  for (const ParseCase& c : cases) {
    ParseRichText(c.markup, text);
    EXPECT_EQ(Describe(text), c.expected) << c.markup;
  }
}

// A rejected tag stays in the text and joins the run around it instead of starting a new one. In
// "<<b>x</b>" only the first bracket is literal. A link cannot open inside another: "b" stays as
// text within "a", the first closing tag ends "a", and the second has nothing to close, so it is
// shown.
TEST(RichText, MalformedTagsShowAsText) {
  const ParseCase cases[] = {
      {"<color=red>x</color>", "[<color=red>x</color>]"},
      {"<color=#12345>x", "[<color=#12345>x]"},
      {"<color=#GGHHII>x", "[<color=#GGHHII>x]"},
      {"</b>x", "[</b>x]"},
      {"<unknown>x", "[<unknown>x]"},
      {"a < b > c", "[a < b > c]"},
      {"<b", "[<b]"},
      {"<<b>x</b>", "[<][x|b]"},
      {"<size=-3>x", "[<size=-3>x]"},
      {"<size=abc>x", "[<size=abc>x]"},
      {"<link=\"\">x", "[<link=\"\">x]"},
      {"<link=\"a\">1<link=\"b\">2</link></link>", "[1<link=\"b\">2|l=a][</link>]"},
      {"<>", "[<>]"},
  };
  RichText text;
  for (const ParseCase& c : cases) {
    ParseRichText(c.markup, text);
    EXPECT_EQ(Describe(text), c.expected) << c.markup;
  }
  // With rich text off, even well-formed tags must come through unchanged.
  ParseRichText("<b>kept</b> literal", text, /*richText=*/false);
  EXPECT_EQ(text.PlainText(), "<b>kept</b> literal");
}

TEST(RichText, DamagedUtf8BecomesReplacementCharacters) {
  RichText text;
  // Six good characters come first (the two bytes C3 A9 are one, U+00E9), then the stray FF and
  // the cut-off pair E2 82. A count of nine means each of those three bytes takes a place of its
  // own.
  ParseRichText("h\xC3\xA9llo \xFF\xE2\x82", text);
  ASSERT_EQ(text.codepoints.size(), 9u);
  EXPECT_EQ(text.codepoints[1], 0xE9u);
  EXPECT_EQ(text.codepoints[6], kReplacementCharacter);
  EXPECT_EQ(text.codepoints[7], kReplacementCharacter);
}

// ---- links under a point -----------------------------------------------------------------

class Links : public test::UiFixture {
 protected:
  Links() : UiFixture({720.0f, 1280.0f}) {
    // The box is in canvas units. The 720 x 1280 screen is two thirds of the 1080 x 1920 reference
    // on both axes, so a point that skips the conversion to pixels lands somewhere else.
    SceneObject* object = Box("Terms", nullptr, {100, 200, 900, 300});
    label = object->AddComponent<Label>();
    label->SetFontSize(40);
    // Links are numbered in order of appearance, so "terms" is 0, and the break puts "privacy" on
    // the second line.
    label->SetText("Read <link=\"terms\">terms</link> and<br><link=\"privacy\">privacy</link> rules");
  }
  // Canvas units (the fixture's canvas) to screen pixels.
  glm::vec2 Screen(glm::vec2 canvasPoint) const { return canvasPoint * canvas->Scale(); }

  Label* label = nullptr;
};

TEST_F(Links, TheLinkUnderAPointIsFoundOnEveryLine) {
  ui.UpdateLayout();
  // Points inside words, by measuring the text up to them (trailing spaces don't count).
  const float lineHeight = ui.MeasureText("x", 40).y;
  // 100 is the box's left edge, and the measured prefix ends in the middle of the target word,
  // away from its borders.
  const float inTerms = 100 + ui.MeasureText("Read ter", 40).x;
  const float inRead = 100 + ui.MeasureText("Re", 40).x;
  const float inPrivacy = 100 + ui.MeasureText("pri", 40).x;
  const float inRules = 100 + ui.MeasureText("privacy ru", 40).x;
  // 200 is the box's top edge; half and one and a half line heights are the middles of the first
  // and second lines.
  const float firstLine = 200 + lineHeight * 0.5f, secondLine = 200 + lineHeight * 1.5f;

  EXPECT_EQ(label->LinkAt(Screen({inTerms, firstLine})), 0);
  EXPECT_EQ(label->LinkIdAt(Screen({inTerms, firstLine})), "terms");
  EXPECT_EQ(label->LinkAt(Screen({inRead, firstLine})), -1) << "\"Read\" is no link";
  EXPECT_EQ(label->LinkIdAt(Screen({inPrivacy, secondLine})), "privacy");
  EXPECT_EQ(label->LinkAt(Screen({inRules, secondLine})), -1) << "\"rules\" is no link";
  EXPECT_EQ(label->LinkAt(Screen({inTerms, 200 + lineHeight * 3})), -1) << "below the text";

  // Centred text moves its links with it.
  label->SetAlignment(UiAlignment::Top);
  // A centred line moves right by half the width it leaves free in the 900-unit box.
  const float shift = (900 - ui.MeasureText("privacy rules", 40).x) / 2;
  // There is no layout update between the new alignment and this call, so the lookup itself must
  // not answer from the old placement.
  EXPECT_EQ(label->LinkAt(Screen({inPrivacy, secondLine})), -1);
  EXPECT_EQ(label->LinkIdAt(Screen({inPrivacy + shift, secondLine})), "privacy");

  label->Object().SetActive(false);
  EXPECT_EQ(label->LinkAt(Screen({inPrivacy + shift, secondLine})), -1) << "a hidden label has none";
}

TEST_F(Links, AClickOnALabelReportsItsLink) {
  // Pointer events reach the label only if it can be hit, so this comes before the clicks.
  label->SetRaycastTarget(true);
  PointerEvents* events = label->Object().AddComponent<PointerEvents>();
  // The starting value differs from both expected results, so a click that never arrives cannot
  // pass as one on plain text.
  std::string clicked = "none";
  // The handler passes the pointer position on as it is: both it and the link lookup use screen
  // pixels. The id is copied into a string that outlives the call.
  events->onClick.Subscribe([&](const PointerInfo& p) { clicked = std::string(label->LinkIdAt(p.position)); });
  ui.UpdateLayout();
  const float lineHeight = ui.MeasureText("x", 40).y;
  ui.ClickAt(Screen({100 + ui.MeasureText("Read t", 40).x, 200 + lineHeight * 0.5f}));
  EXPECT_EQ(clicked, "terms");
  ui.ClickAt(Screen({100 + ui.MeasureText("R", 40).x, 200 + lineHeight * 0.5f}));
  EXPECT_EQ(clicked, "");
}

}  // namespace
}  // namespace engine

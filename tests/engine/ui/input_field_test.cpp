// The text field: editing on a table of key sequences (whole letters however many bytes they
// take, the length limit, what is dropped), and the field in a world - a tap takes the
// keyboard, Enter moves on or submits, a press elsewhere lets go, a paste keeps what fits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/scripted_device.h"
#include "engine/platform/text_input.h"
#include "engine/ui/input_field.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

// One Text event may carry several letters, so the cases can check a limit reached in the middle
// of an event as well as between two events.
TextEvent T(std::string text) { return {TextEvent::Text, std::move(text)}; }
TextEvent K(TextEvent::Key key) { return {key, {}}; }

// Each case runs on a fresh edit whose caret Set leaves at the end, so the first Backspace takes
// the last letter. Typing "Ana", one Backspace and "n" gives "Ann" with the caret at 3.
TEST(TextEdit, KeySequencesEditWholeLetters) {
  const struct Case {
    const char* name;
    std::string start;
    // Counted in letters, unlike the caret below: with a limit of 3, three umlauts fit and the
    // fourth letter is dropped, though the text is then 6 bytes long.
    size_t maxLength;
    std::vector<TextEvent> keys;
    std::string text;
    // A byte offset into text, not a letter count. After two steps left over "üéx" and a Delete,
    // the caret stands at 2, just behind the two bytes of the first letter.
    size_t caret;
  } cases[] = {
      {"typing and backspace", "", 200, {T("Ana"), K(TextEvent::Backspace), T("n")}, "Ann", 3},
      {"backspace takes a two-byte letter whole", "Jos\xC3\xA9", 200, {K(TextEvent::Backspace)}, "Jos", 3},
      {"backspace takes a three- and a four-byte letter", "a\xE6\x97\xA5\xF0\x9F\x98\x80", 200,
       {K(TextEvent::Backspace), K(TextEvent::Backspace)}, "a", 1},
      {"left steps over a letter, delete removes the one after", "\xC3\xBC\xC3\xA9x", 200,
       {K(TextEvent::Left), K(TextEvent::Left), K(TextEvent::Delete)}, "\xC3\xBCx", 2},
      {"home then typing goes in front", "mail", 200, {K(TextEvent::Home), T("e-")}, "e-mail", 2},
      {"end after home", "ab", 200, {K(TextEvent::Home), K(TextEvent::End), T("c")}, "abc", 3},
      {"right at the end and left at the start stay", "ab", 200,
       {K(TextEvent::Right), K(TextEvent::Home), K(TextEvent::Left), T("<")}, "<ab", 1},
      {"nothing to delete at either end", "ab", 200,
       {K(TextEvent::Delete), K(TextEvent::Home), K(TextEvent::Backspace)}, "ab", 0},
      {"the limit stops typing", "", 5, {T("abcdefg"), T("h")}, "abcde", 5},
      {"the limit counts letters, not bytes", "", 3, {T("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F")},
       "\xC3\xA4\xC3\xB6\xC3\xBC", 6},
      {"a full field takes a letter after a backspace", "abc", 3, {K(TextEvent::Backspace), T("xy")}, "abx", 3},
      {"line breaks and control characters are dropped", "", 200, {T("a\nb\tc\x7f" "d\r")}, "abcd", 4},
      {"damaged bytes are dropped, a real U+FFFD stays", "", 200, {T("a\xFF" "b\xC3" "c\xEF\xBF\xBD")},
       "abc\xEF\xBF\xBD", 6},
      {"Enter, Tab and Paste change nothing here", "ab", 200,
       {K(TextEvent::Enter), K(TextEvent::Tab), K(TextEvent::Paste)}, "ab", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEdit edit;
    // The limit goes in before the text because Set itself cuts to it, as the next test shows.
    edit.maxLength = c.maxLength;
    edit.Set(c.start);
    for (const TextEvent& key : c.keys) edit.Apply(key);
    EXPECT_EQ(edit.text, c.text);
    EXPECT_EQ(edit.caret, c.caret);
  }
}

// The line break is dropped before the limit counts: Z, o, ë and B make four letters, so "erg" is
// cut.
TEST(TextEdit, SettingCleansAndCutsAtTheLimit) {
  TextEdit edit;
  edit.maxLength = 4;
  edit.Set("Zo\xC3\xAB\nBerg");
  EXPECT_EQ(edit.text, "Zo\xC3\xAB" "B");
  // The caret is 5 here while Length is 4, since ë takes two bytes but counts as one letter.
  EXPECT_EQ(edit.caret, edit.text.size());
  EXPECT_EQ(edit.Length(), 4u);
}

// Two chained fields and a plain button, laid out without overlap so that a press at one can't
// reach another. Enter in the first field leads to the second, which has no next one and therefore
// submits.
class InputFieldTest : public test::UiFixture {
 protected:
  InputFieldTest() {
    // The world takes over the device; the plain pointer is kept so that a test can fill the
    // clipboard.
    device = world.SetService<Device>(std::make_unique<ScriptedDevice>());
    name = MakeField("Name", {100, 100, 600, 100});
    email = MakeField("Email", {100, 300, 600, 100});
    name->SetNext(email);
    elsewhere = MakeButton("Elsewhere", nullptr, {100, 600, 300, 100});
    world.Step(0.0);
  }
  // Builds a panel with a label of the same size as its child and hands that label to the field.
  // Labels are stored in the order of the calls, so labels[0] belongs to name and labels[1] to
  // email; another field must be added after these two.
  InputField* MakeField(const std::string& fieldName, UiRect rect) {
    SceneObject* object = Panel(fieldName, nullptr, rect);
    SceneObject* text = Box("Text", object, {0, 0, rect.Size().x, rect.Size().y});
    text->AddComponent<Label>();
    labels.push_back(text->GetComponent<Label>());
    auto* field = object->AddComponent<InputField>();
    field->SetLabel(text);
    return field;
  }
  // The service is missing until a field first takes the focus, and the result is dereferenced
  // unchecked, so call this only after a field has been focused.
  TextInput& Keyboard() { return *world.FindService<TextInput>(); }
  // Typed text and pressed keys wait in the keyboard until the world steps, so a test calls this
  // before it looks at a field's text.
  void Frame() { world.Step(1.0 / 60.0); }

  Device* device = nullptr;
  std::vector<Label*> labels;
  InputField* name = nullptr;
  InputField* email = nullptr;
  Button* elsewhere = nullptr;
};

TEST_F(InputFieldTest, ATapTakesTheKeyboardAndEnterMovesOnThenSubmits) {
  EXPECT_EQ(world.FindService<TextInput>(), nullptr) << "no keyboard before anyone types";
  std::vector<std::string> submitted;
  // Only the email field is listened to: the list must stay empty while Enter merely moves on from
  // the name field.
  email->onSubmit.Subscribe([&](const std::string& text) { submitted.push_back(text); });
  name->SetPlaceholder("Name");
  EXPECT_EQ(labels[0]->Text(), "Name");

  ASSERT_TRUE(ui.Click("Name"));
  ASSERT_TRUE(name->IsFocused());
  EXPECT_TRUE(Keyboard().Active()) << "the window starts the platform's text input (a phone's keyboard)";
  EXPECT_EQ(labels[0]->Text(), "|") << "a focused empty field shows its caret, not the placeholder";
  // Typed after Enter within one frame: it belongs to the next field.
  Keyboard().Type("\xC3\x85sa");
  Keyboard().Press(TextEvent::Enter);
  Keyboard().Type("asa@example.com");
  Frame();
  // With a second step the checks hold whether the next field takes the waiting text in the same
  // step as Enter or in the one after.
  Frame();
  EXPECT_EQ(name->Text(), "\xC3\x85sa");
  EXPECT_FALSE(name->IsFocused());
  EXPECT_EQ(labels[0]->Text(), "\xC3\x85sa");
  EXPECT_TRUE(email->IsFocused());
  EXPECT_EQ(email->Text(), "asa@example.com");
  // The caret bar is part of the label only; Text() above returns the plain text without it.
  EXPECT_EQ(labels[1]->Text(), "asa@example.com|");
  EXPECT_TRUE(submitted.empty());

  Keyboard().Press(TextEvent::Enter);
  Frame();
  EXPECT_EQ(submitted, std::vector<std::string>{"asa@example.com"});
  EXPECT_FALSE(email->IsFocused());
  EXPECT_FALSE(Keyboard().Active()) << "the last field lets go of the keyboard";
  Keyboard().Type("lost");
  Frame();
  EXPECT_EQ(email->Text(), "asa@example.com") << "typing with no field focused goes nowhere";
}

// Covers the ways to lose the focus other than Enter: another field, a button, the field's object
// being deactivated, and a press on empty space.
TEST_F(InputFieldTest, OnlyTheFocusedFieldTypesAndAPressElsewhereOrClosingLetsGo) {
  ASSERT_TRUE(ui.Click("Name"));
  ASSERT_TRUE(ui.Click("Email"));
  EXPECT_FALSE(name->IsFocused()) << "one field at a time";
  Keyboard().Type("x");
  Frame();
  EXPECT_EQ(name->Text(), "");
  EXPECT_EQ(email->Text(), "x");

  ASSERT_TRUE(ui.Click("Elsewhere"));
  Frame();
  EXPECT_FALSE(email->IsFocused());
  EXPECT_FALSE(Keyboard().Active());
  EXPECT_EQ(labels[1]->Text(), "x");

  ASSERT_TRUE(ui.Click("Email"));
  email->Object().SetActive(false);  // its window closed
  // No frame runs in between: deactivating the object lets go of the keyboard at once.
  EXPECT_FALSE(Keyboard().Active());
  email->Object().SetActive(true);
  ui.ClickAt({1000.0f, 1800.0f});  // off the interface altogether
  ASSERT_TRUE(ui.Click("Name"));
  ui.ClickAt({1000.0f, 1800.0f});
  Frame();
  EXPECT_FALSE(name->IsFocused());
}

// The limit is 10 and "ab" uses 2, so 8 letters of the clipboard fit. They go in at the front,
// where Home put the caret, and the caret ends behind them at 8.
TEST_F(InputFieldTest, PasteInsertsAtTheCaretWhatFitsOfTheClipboard) {
  name->SetMaxLength(10);
  name->SetText("ab");
  ASSERT_TRUE(ui.Click("Name"));
  device->SetClipboardText("0123456789\nlonger than the field");
  Keyboard().Press(TextEvent::Home);
  Keyboard().Press(TextEvent::Paste);
  Frame();
  EXPECT_EQ(name->Text(), "01234567ab") << "the paste's beginning, line break dropped, up to the limit";
  EXPECT_EQ(name->Caret(), 8u);
  device->SetClipboardText("more");
  Keyboard().Press(TextEvent::Paste);
  Frame();
  EXPECT_EQ(name->Text(), "01234567ab") << "a full field takes nothing";
}

TEST_F(InputFieldTest, TypedTagsStayTextAndCodeIsHeldToTheSameRules) {
  name->SetText("<b>Bo</b>\n");
  EXPECT_EQ(name->Text(), "<b>Bo</b>");
  EXPECT_FALSE(labels[0]->RichTextEnabled()) << "a typed tag must not restyle the label";
  name->SetInteractable(false);
  // Either outcome passes, a click that fails or one that lands without effect; what counts is
  // that the field doesn't take the focus.
  EXPECT_FALSE(ui.Click("Name") && name->IsFocused());
  // The refused tap must not even create the keyboard service.
  EXPECT_EQ(world.FindService<TextInput>(), nullptr);
  ASSERT_TRUE(ui.Click("Email"));
  email->SetInteractable(false);  // e.g. while its form is being sent
  // Checked without a frame in between: switching a focused field off takes its focus immediately.
  EXPECT_FALSE(email->IsFocused());
  EXPECT_FALSE(Keyboard().Active());
}

}  // namespace
}  // namespace engine

// input_field.cpp - typed text: the editing, the keyboard's owner, the shown text and caret.
#include "engine/ui/input_field.h"

#include <utility>
#include <vector>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// Letters a one-line field keeps: no control characters (C0, DEL, C1) and no line or paragraph
// separators, which would break the line or the message the text goes into.
bool Keeps(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  if (cp == 0x2028 || cp == 0x2029) return false;
  return cp != kReplacementCharacter;  // what the decoder makes of damaged bytes
}

// Bytes after the first in a UTF-8 sequence look like 10xxxxxx. Stepping over them keeps the
// caret, a byte offset, on letter boundaries.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A letter here is one code point: "é" is two bytes (C3 A9) but counts once, since only C3 is not
// a continuation byte.
size_t CountLetters(std::string_view text) {
  size_t count = 0;
  for (const char c : text)
    if (!IsContinuation(c)) ++count;
  return count;
}

size_t PreviousLetter(const std::string& text, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(text[at])) --at;
  return at;
}

size_t NextLetter(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return at;
}

}  // namespace

// ---- TextEdit --------------------------------------------------------------------------------

std::string TextEdit::Clean(std::string_view utf8, size_t maxLetters) {
  std::string out;
  size_t letters = 0;
  for (size_t i = 0; i < utf8.size() && letters < maxLetters;) {
    const size_t start = i;
    const uint32_t cp = DecodeUtf8(utf8, i);
    // A real U+FFFD in the text takes three bytes; a damaged byte decodes to it from one.
    if (!Keeps(cp) && !(cp == kReplacementCharacter && i - start == 3)) continue;
    // The source bytes are copied as they stand, so kept letters need no encoding again. Dropped
    // ones don't count towards maxLetters.
    out.append(utf8.substr(start, i - start));
    ++letters;
  }
  return out;
}

size_t TextEdit::Length() const { return CountLetters(text); }

bool TextEdit::Insert(std::string_view utf8) {
  // The comparison keeps the unsigned subtraction from wrapping when the text is already longer
  // than maxLength. With a limit of 10 and 8 letters present, room is 2 and "abc" goes in as "ab".
  const size_t room = maxLength > Length() ? maxLength - Length() : 0;
  const std::string piece = Clean(utf8, room);
  if (piece.empty()) return false;
  // The caret must not lie past the end here, or std::string::insert throws; Apply clamps it
  // first, and Set leaves it at the end.
  text.insert(caret, piece);
  caret += piece.size();
  return true;
}

void TextEdit::Set(std::string_view utf8) {
  text = Clean(utf8, maxLength);
  caret = text.size();
}

// Returns whether the text changed, not whether the event was used: caret moves return false, so
// the field redraws without raising onValueChanged.
bool TextEdit::Apply(const TextEvent& event) {
  caret = std::min(caret, text.size());
  switch (event.key) {
    case TextEvent::Text:
      return Insert(event.text);
    case TextEvent::Backspace: {
      if (caret == 0) return false;
      const size_t from = PreviousLetter(text, caret);
      text.erase(from, caret - from);
      caret = from;
      return true;
    }
    case TextEvent::Delete: {
      if (caret >= text.size()) return false;
      // The caret stays put, since the letters after it close up to it.
      text.erase(caret, NextLetter(text, caret) - caret);
      return true;
    }
    case TextEvent::Left: caret = PreviousLetter(text, caret); return false;
    case TextEvent::Right: caret = NextLetter(text, caret); return false;
    case TextEvent::Home: caret = 0; return false;
    case TextEvent::End: caret = text.size(); return false;
    // InputField::HandleEvent deals with these three before it gets here; on a bare TextEdit they
    // do nothing.
    case TextEvent::Enter:
    case TextEvent::Tab:
    case TextEvent::Paste:
      return false;
  }
  return false;
}

// ---- InputField ------------------------------------------------------------------------------

void InputField::Load(Fields& f) {
  LoadSelectable(f);
  f.Ref("label", label_);
  f.Ref("next", next_);
  placeholder_ = f.String("placeholder", placeholder_);
  const int maxLength = f.Int("maxLength", static_cast<int>(edit_.maxLength));
  // Zero or a negative number keeps the old limit. The limit has to be in place before edit_.Set
  // below, which cuts the text to it.
  edit_.maxLength = maxLength > 0 ? static_cast<size_t>(maxLength) : edit_.maxLength;
  textColor_ = f.Color("textColor", textColor_);
  placeholderColor_ = f.Color("placeholderColor", placeholderColor_);
  // This goes to edit_ directly rather than through SetText, so loading raises no onValueChanged.
  edit_.Set(f.String("text", edit_.text));
}

void InputField::SetText(std::string_view text) {
  const std::string before = edit_.text;
  edit_.Set(text);
  Show();
  // The cleaned result is compared, not the argument, so text that comes out the same after
  // cleaning and cutting raises nothing.
  if (edit_.text != before) onValueChanged.Raise(edit_.text);
}

void InputField::SetMaxLength(size_t letters) {
  edit_.maxLength = letters;
  // The argument views edit_.text itself. That works because Clean builds a separate string before
  // Set assigns it.
  SetText(edit_.text);
}

void InputField::SetPlaceholder(std::string_view text) {
  placeholder_ = std::string(text);
  Show();
}

void InputField::SetLabel(SceneObject* label) {
  label_ = label ? label->GetHandle() : engine::Handle<SceneObject>();
  // Rich text is turned off so that typed characters are shown as they are and not read as markup.
  if (auto* text = label ? label->GetComponent<Label>() : nullptr) text->SetRichText(false);
  Show();
}

void InputField::SetNext(InputField* next) { next_ = next ? next->HandleAs<InputField>() : engine::Handle<InputField>(); }

TextInput* InputField::Keyboard() const { return GetWorld().FindService<TextInput>(); }

// owner_ is 0 while the field holds no claim. A nonzero value may be out of date, because another
// field can claim the keyboard without telling this one, so the service is asked too.
bool InputField::IsFocused() const {
  const TextInput* keyboard = owner_ ? Keyboard() : nullptr;
  return keyboard && keyboard->Owns(owner_);
}

void InputField::Focus() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  if (IsFocused()) return;
  TextInput* keyboard = Keyboard();
  if (!keyboard) keyboard = GetWorld().SetService(std::make_unique<TextInput>());
  owner_ = keyboard->Claim();
  // Presses so far count as seen; otherwise the click on a button that called Focus() would look
  // like a press elsewhere on the next frame and blur the field.
  if (const UiSystem* ui = UiSystem::Find(GetWorld())) pressSeen_ = ui->PressCount();
  edit_.caret = edit_.text.size();
  Show();
}

void InputField::Blur() {
  if (owner_ == 0) return;
  if (TextInput* keyboard = Keyboard()) keyboard->Release(owner_);
  // Cleared before Show(), which then draws the text without a caret.
  owner_ = 0;
  Show();
}

void InputField::OnPointerClick(const PointerInfo&) { Focus(); }

void InputField::OnControlEnabled() {
  RefreshTint();
  // A label that came from Load() has not been through SetLabel, so its rich text is turned off
  // here.
  if (engine::SceneObject* object = label_.Get())
    if (auto* label = object->GetComponent<Label>()) label->SetRichText(false);
  Show();
}

void InputField::OnControlDisabled() {
  UiSelectable::OnControlDisabled();
  Blur();
}

void InputField::OnInteractableChanged() {
  UiSelectable::OnInteractableChanged();
  if (!IsInteractable()) Blur();
}

// Climbs from the object last hit to its parents, so a press on a child of the field counts as its
// own. A press that hit nothing counts as elsewhere.
bool InputField::PressedElsewhere() const {
  const UiSystem* ui = UiSystem::Find(GetWorld());
  if (!ui || ui->PressCount() == pressSeen_) return false;
  for (const SceneObject* hit = ui->LastPressHit(); hit; hit = hit->Parent())
    if (hit == &Object()) return false;
  return true;
}

// Settles who owns the keyboard before taking any events: first a claim lost to another field,
// then a press elsewhere, and only then the typing.
void InputField::OnFrame() {
  if (owner_ == 0) return;
  if (!IsFocused()) {  // another field took the keyboard
    owner_ = 0;
    Show();
    return;
  }
  if (PressedElsewhere()) {
    Blur();
    return;
  }
  // Any new press landed on this field, so it is marked as seen and not judged again.
  if (const UiSystem* ui = UiSystem::Find(GetWorld())) pressSeen_ = ui->PressCount();
  TextInput& keyboard = *Keyboard();
  const std::vector<TextEvent> events = keyboard.Take(owner_);
  for (size_t i = 0; i < events.size(); ++i) {
    HandleEvent(events[i]);
    // Focus can go during any event, through Enter or Tab or through an onValueChanged handler. If
    // "ab", Tab and "cd" arrive in one frame, this field takes "ab" and "cd" is queued again for
    // the next owner.
    if (IsFocused()) continue;
    // Enter moved on: what was typed after it belongs to the next field (if one took over).
    for (size_t rest = i + 1; rest < events.size(); ++rest) {
      if (events[rest].key == TextEvent::Text)
        keyboard.Type(events[rest].text);
      else
        keyboard.Press(events[rest].key);
    }
    break;
  }
}

void InputField::HandleEvent(const TextEvent& event) {
  if (event.key == TextEvent::Enter || event.key == TextEvent::Tab) {
    MoveOn();
    return;
  }
  if (event.key == TextEvent::Paste) {
    Paste();
    return;
  }
  const bool changed = edit_.Apply(event);
  Show();
  if (changed) onValueChanged.Raise(edit_.text);
}

void InputField::Paste() {
  const Device* device = GetWorld().FindService<Device>();
  if (!device) return;
  // Clipboard text goes through the same cleaning as typing, so line breaks are dropped and the
  // length limit holds.
  const bool changed = edit_.Insert(device->ClipboardText());
  Show();
  if (changed) onValueChanged.Raise(edit_.text);
}

// With a usable next field the keyboard just moves there and onSubmit is not raised; only a field
// with nowhere to go on to submits.
void InputField::MoveOn() {
  InputField* next = next_.Get();
  if (next && next->IsActiveAndEnabled() && next->IsInteractable()) {
    next->Focus();  // takes the keyboard from us
    owner_ = 0;
    Show();
    return;
  }
  // Blurring comes before onSubmit so that a handler can call Focus() again and keep the keyboard.
  Blur();
  const std::string text = edit_.text;  // a handler may clear the field
  onSubmit.Raise(text);
}

void InputField::Show() {
  engine::SceneObject* object = label_.Get();
  auto* label = object ? object->GetComponent<Label>() : nullptr;
  if (!label) return;
  const bool focused = IsFocused();
  // A focused empty field skips the placeholder and shows only the caret.
  if (edit_.text.empty() && !focused) {
    label->SetText(placeholder_);
    label->SetColor(placeholderColor_);
    return;
  }
  if (focused) {
    // The caret mark goes into a copy, so it never becomes part of the value: "ab" with the caret
    // at 1 shows as "a|b".
    std::string shown = edit_.text;
    shown.insert(std::min(edit_.caret, shown.size()), "|");
    label->SetText(shown);
  } else {
    label->SetText(edit_.text);
  }
  label->SetColor(textColor_);
}

}  // namespace engine

// input_field.h - one line of typed text: tap to type, a caret, a grey placeholder.
//
//   field->SetPlaceholder("E-mail");  field->SetMaxLength(120);
//   field->onSubmit.Subscribe(owner->Lifetime(), [](const std::string& text) { ... });
//   field->Text();                                        // what the player typed
//
// A tap focuses it: it claims the world's TextInput (engine/platform/text_input.h), so the
// window starts the platform's text input - the on-screen keyboard on a phone - and the
// letters typed reach this field only. Editing: letters at the caret, Backspace and Delete
// (a whole letter, however many bytes it takes), Left/Right, Home/End, Ctrl+V pastes the
// Device's clipboard. Enter (and Tab) moves on to the "next" field when one is set, else
// raises onSubmit and lets go of the keyboard. A press anywhere else, the field going away
// (its window closes) or turning not interactable lets go too.
//
// The text is kept clean as it comes in, typed, pasted or set from code: invalid UTF-8, line
// breaks and other control characters are dropped, and at most MaxLength() letters (code
// points) are kept - a paste that is too long keeps its beginning.
//
// Authored fields: "label" (the object whose Label shows the text; rich text is turned off
// there so a typed "<b>" stays text), "placeholder", "maxLength" (200), "next" (an
// InputField), "textColor", "placeholderColor". The field's own graphic (an Image) takes the
// tap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/handle.h"
#include "engine/platform/text_input.h"
#include "engine/ui/ui_interactive.h"

namespace engine {

class Label;
class SceneObject;

// The editing itself, with no UI: a text and a caret (a byte offset, always between letters).
struct TextEdit {
  std::string text;
  size_t caret = 0;
  size_t maxLength = 200;  // letters

  // Applies one event; true when the text changed. Paste is the caller's (it inserts the
  // clipboard), Enter and Tab change nothing here.
  bool Apply(const TextEvent& event);
  // Inserts at the caret what fits, cleaned as the header says; true when anything went in.
  bool Insert(std::string_view utf8);
  // Replaces everything, caret at the end.
  void Set(std::string_view utf8);
  size_t Length() const;  // letters

  // Keeps the letters of `utf8` a one-line field may hold, at most `maxLetters` of them.
  static std::string Clean(std::string_view utf8, size_t maxLetters);
};

class InputField final : public UiSelectable {
 public:
  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onSubmit;

  const std::string& Text() const { return edit_.text; }
  void SetText(std::string_view text);
  size_t Caret() const { return edit_.caret; }
  size_t MaxLength() const { return edit_.maxLength; }
  // Shortens the text already there when it is longer.
  void SetMaxLength(size_t letters);
  const std::string& Placeholder() const { return placeholder_; }
  void SetPlaceholder(std::string_view text);
  // The object whose Label shows the text (rich text off there).
  void SetLabel(SceneObject* label);
  InputField* Next() const { return next_.Get(); }
  void SetNext(InputField* next);

  bool IsFocused() const;
  void Focus();
  void Blur();

  void Load(Fields& fields) override;

 protected:
  bool WantsPress() const override { return true; }
  void OnPointerClick(const PointerInfo& pointer) override;
  void OnControlEnabled() override;
  void OnControlDisabled() override;
  void OnInteractableChanged() override;
  void OnFrame() override;

 private:
  TextInput* Keyboard() const;
  void HandleEvent(const TextEvent& event);
  void Paste();
  void MoveOn();
  bool PressedElsewhere() const;
  void Show();

  TextEdit edit_;
  std::string placeholder_;
  engine::Handle<SceneObject> label_;
  engine::Handle<InputField> next_;
  glm::vec4 textColor_{1.0f};
  glm::vec4 placeholderColor_{0.60f, 0.64f, 0.68f, 1.0f};
  uint64_t owner_ = 0;       // our claim on the TextInput; 0 when not focused
  uint64_t pressSeen_ = 0;   // UiSystem::PressCount() when we last looked
};

}  // namespace engine

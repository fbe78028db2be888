// form_field.h - one line of a form: the text the player typed (or the game filled in),
// shown in its label, or a grey localized placeholder while empty.
//
//   field->SetText("Ana");  field->Text();   // "Ana"
//   field->Input();                          // the engine's InputField, when the player types here
//
// With an InputField on the same object the player types the text (the field keeps it and
// draws it; this one gives it the placeholder in the player's language). Without one the
// field only shows what the game puts in it (the advertising identifier).
//
// Authored fields: "label" (the object whose Label shows the text), "placeholderKey" (a
// localization key), "maxLength" (letters kept, 200). Line breaks and control characters
// are dropped as they come in, so a value can't reshape the message it goes into.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class InputField;
class SceneObject;
}  // namespace engine

namespace game {

class FormField final : public engine::Component {
 public:
  std::string placeholderKey;
  size_t maxLength = 200;

  const std::string& Text() const;
  void SetText(std::string_view text);
  void Clear() { SetText({}); }
  engine::InputField* Input() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;

 private:
  void Show();

  engine::Handle<engine::SceneObject> label_;
  std::string text_;
};

}  // namespace game

// form_field.h - one line of a form: the text the player gave, shown in its label, or a grey
// placeholder while empty.
//
//   field->SetText("Ana");  field->Text();   // "Ana"
//
// Authored fields: "label" (the object whose Label shows the text), "placeholderKey" (a
// localization key), "maxLength" (characters kept, 200). Line breaks and control characters
// are dropped as they come in, so a value can't reshape the message it goes into.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class SceneObject;
}

namespace game {

class FormField final : public engine::Component {
 public:
  std::string placeholderKey;
  size_t maxLength = 200;

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  void Clear() { SetText({}); }

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;

 private:
  void Show();

  engine::Handle<engine::SceneObject> label_;
  std::string text_;
};

}  // namespace game

// form_field.cpp - keeping and showing a form's text.
#include "game/services/consent/form_field.h"

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Keeps and displays one text, which lives either in an InputField on the same object or, without
// one, in text_ and a separate label. Text, SetText and Show each look for the InputField first,
// so text_ is not touched while one exists. OnStart hands maxLength to the InputField, so the
// limit must be loaded by then.
void FormField::Load(engine::Fields& f) {
  f.Ref("label", label_);
  placeholderKey = f.String("placeholderKey", placeholderKey);
  // A zero or negative length keeps the current limit; cast to size_t, -1 would become a huge one.
  const int length = f.Int("maxLength", static_cast<int>(maxLength));
  if (length > 0) maxLength = static_cast<size_t>(length);
}

engine::InputField* FormField::Input() const { return Object().GetComponent<engine::InputField>(); }

const std::string& FormField::Text() const {
  const engine::InputField* input = Input();
  return input ? input->Text() : text_;
}

void FormField::OnStart() {
  if (engine::InputField* input = Input()) input->SetMaxLength(maxLength);
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { Show(); });
  Show();
}

void FormField::SetText(std::string_view text) {
  if (engine::InputField* input = Input()) {
    input->SetText(text);
    return;
  }
  text_ = engine::TextEdit::Clean(text, maxLength);
  Show();
}

void FormField::Show() {
  const std::string placeholder =
      placeholderKey.empty() ? std::string() : LocalizationManager::Of(GetWorld()).Localize(placeholderKey);
  if (engine::InputField* input = Input()) {
    input->SetPlaceholder(placeholder);
    return;
  }
  engine::SceneObject* object = label_.Get();
  auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
  if (!label) return;
  // Both branches set the colour, or typed text would keep the placeholder's grey after the field
  // had been empty.
  if (text_.empty()) {
    label->SetText(placeholder);
    label->SetColor(glm::vec4(0.60f, 0.64f, 0.68f, 1.0f));
  } else {
    label->SetText(text_);
    label->SetColor(glm::vec4(1.0f));
  }
}

}  // namespace game

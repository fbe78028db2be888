// form_field.cpp - keeping and showing a form's text.
#include "game/services/consent/form_field.h"

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "game/services/localization/localization_manager.h"

namespace game {

void FormField::Load(engine::Fields& f) {
  f.Ref("label", label_);
  placeholderKey = f.String("placeholderKey", placeholderKey);
  maxLength = static_cast<size_t>(f.Int("maxLength", static_cast<int>(maxLength)));
}

void FormField::OnStart() { Show(); }

void FormField::SetText(std::string_view text) {
  text_.clear();
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
    if (text_.size() >= maxLength) break;
    text_ += c;
  }
  Show();
}

void FormField::Show() {
  engine::SceneObject* object = label_.Get();
  auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
  if (!label) return;
  if (text_.empty()) {
    label->SetText(placeholderKey.empty() ? std::string() : LocalizationManager::Of(GetWorld()).Localize(placeholderKey));
    label->SetColor(glm::vec4(0.60f, 0.64f, 0.68f, 1.0f));
  } else {
    label->SetText(text_);
    label->SetColor(glm::vec4(1.0f));
  }
}

}  // namespace game

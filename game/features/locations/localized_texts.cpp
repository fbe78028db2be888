// localized_texts.cpp - fixed texts of a window in the current language.
#include "game/features/locations/localized_texts.h"

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "game/services/localization/localization_manager.h"

namespace game {

namespace {

// Puts translated text into a window's fixed labels. Load reads pairs of label and key, and
// Localize looks up each key and writes the result to the object's own Label, or else to the first
// one found among its direct children. Entries without a label are skipped.
engine::Label* LabelOf(engine::SceneObject* object) {
  if (!object) return nullptr;
  if (auto* label = object->GetComponent<engine::Label>()) return label;
  for (engine::SceneObject* child : object->Children())
    if (auto* label = child->GetComponent<engine::Label>()) return label;
  return nullptr;
}

}  // namespace

void LocalizedTexts::Load(engine::Fields& f) {
  std::vector<engine::Fields> records = f.Records("texts");
  texts.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].Ref("label", texts[i].label);
    texts[i].key = records[i].String("key");
  }
}

void LocalizedTexts::OnCreate() {
  // The first pass runs here because the event reports only later changes; Lifetime() ties the
  // subscription to this component.
  Localize();
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { Localize(); });
}

void LocalizedTexts::Localize() {
  const LocalizationManager& manager = LocalizationManager::Of(GetWorld());
  for (const Entry& entry : texts)
    if (engine::Label* label = LabelOf(entry.label.Get())) label->SetText(manager.Localize(entry.key));
}

}  // namespace game

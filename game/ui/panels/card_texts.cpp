// card_texts.cpp - a card's labels from the localization tables.
#include "game/ui/panels/card_texts.h"

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Fills the labels once for the present language, then subscribes so that each later change runs
// Apply again.
void CardTexts::OnStart() {
  if (engine::SceneObject* video = Object().Find("Card/VideoButton")) video->SetActive(showVideoButton);
  Apply();
  subscription_ = LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { Apply(); });
}

void CardTexts::OnDestroy() {
  // An id of 0 is taken as no subscription, and clearing it afterwards makes a repeated call
  // harmless.
  if (subscription_ != 0) LocalizationManager::Of(GetWorld()).LocalizationChanged.Unsubscribe(subscription_);
  subscription_ = 0;
}

// An empty key leaves the label's existing text alone, and a path with no object or no Label is
// skipped silently, so a card may lack some of the parts that Apply names.
void CardTexts::SetLabel(const char* path, const std::string& key) {
  if (key.empty()) return;
  engine::SceneObject* object = Object().Find(path);
  engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
  if (label) label->SetText(LocalizationManager::Of(GetWorld()).Localize(key));
}

void CardTexts::Apply() {
  SetLabel("Card/Title", title);
  SetLabel("Card/Text", text);
  SetLabel("Card/MainButton/Label", button);
  SetLabel("Card/VideoButton/Label", videoButton);
}

void CardTexts::Load(engine::Fields& fields) {
  title = fields.String("title");
  text = fields.String("text");
  button = fields.String("button");
  videoButton = fields.String("videoButton");
  showVideoButton = fields.Bool("showVideoButton", showVideoButton);
}

}  // namespace game

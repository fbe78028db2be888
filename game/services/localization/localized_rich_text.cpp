// localized_rich_text.cpp - a label that follows the current language.
#include "game/services/localization/localized_rich_text.h"

#include <algorithm>

#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/object/scene_object.h"
#include "engine/ui/label.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Keeps a label's text and font in step with the current language. OnStart runs Localize once and
// subscribes it to LocalizationChanged, so a language switch repeats the same path: get the
// language list, translate the key, then check the font.
LocalizationManager& LocalizedRichText::Manager() const {
  return manager_ ? *manager_ : LocalizationManager::Of(GetWorld());
}

void LocalizedRichText::Load(engine::Fields& fields) {
  LocalizationKey = fields.String("LocalizationKey");
  args = fields.Strings("args");
  text = fields.String("text");
  fontName = fields.String("font");
}

void LocalizedRichText::OnStart() {
  Localize();
  subscription_ = Manager().LocalizationChanged.Subscribe(Lifetime(), [this] { Localize(); });
}

void LocalizedRichText::OnDestroy() {
  // Zero means OnStart never subscribed; the test also avoids creating the world's manager during
  // destruction.
  if (subscription_ != 0) Manager().LocalizationChanged.Unsubscribe(subscription_);
  subscription_ = 0;
}

void LocalizedRichText::Localize() {
  // A null list is not remembered, so the next call asks again.
  if (!languages_) languages_ = LocalizationDataService::Of(GetWorld()).Data();
  if (!languages_) return;
  LocalizationManager& manager = Manager();
  if (!LocalizationKey.empty()) {
    text = args.empty() ? manager.Localize(LocalizationKey) : manager.Localize(LocalizationKey, args);
    // The label on the same object shows the translation.
    if (auto* label = Object().GetComponent<engine::Label>()) label->SetText(text);
  }
  const LocalizationItem* item = languages_->GetLocalizationItem(manager.Language());
  if (!item || item->languageFonts.empty()) return;
  const auto& fonts = item->languageFonts;
  // With fonts A and B, a label in B keeps it and one in C gets A. The empty check above makes
  // front() valid.
  if (std::find(fonts.begin(), fonts.end(), fontName) == fonts.end()) fontName = fonts.front();
}

}  // namespace game

// localization_handler.cpp - loading the texts and choosing the language at start-up.
#include "game/services/localization/localization_handler.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "game/core/properties_keys.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_manager.h"

namespace game {

namespace {

// Picks the language at start-up. OnCreate makes sure the language list gets loaded and starts
// Initialize, which waits for the list, has the manager read its texts and calls ApplyLanguage.
// That prefers the saved index, then the device's language, and otherwise leaves the manager's
// language alone.
bool SameLanguageCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds only A to Z, independent of the locale: "PT" equals "pt", but "pt-BR" fails on length.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

int LocalizationHandler::ApplyLanguage(LocalizationManager& manager, const LocalizationData& data,
                                       engine::PreferenceStore* store, std::string_view deviceLanguage) {
  const std::vector<LocalizationItem>& items = data.localizationItems;
  if (store && store->HasKey(PropertiesKeys::Language)) {
    const int32_t saved = store->GetInt(PropertiesKeys::Language, 0);
    // The sign is tested before the cast, which would turn -1 into a huge index. With 3 languages,
    // 0..2 pass and 3 is logged and chosen again.
    if (saved >= 0 && static_cast<size_t>(saved) < items.size()) {
      manager.SetLanguage(items[static_cast<size_t>(saved)].language);
      return saved;
    }
    engine::Log::Error(fmt::format("Saved language index {} is not in the language list; choosing again", saved));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    for (const std::string& similar : items[i].similarLanguages) {
      if (!SameLanguageCode(similar, deviceLanguage)) continue;
      manager.SetLanguage(items[i].language);
      // Saved, so later starts keep this choice even if the device's language changes.
      if (store) store->SetInt(PropertiesKeys::Language, static_cast<int32_t>(i));
      return static_cast<int>(i);
    }
  }
  // Nothing is stored, so the next start tries the device's language again.
  return -1;
}

void LocalizationHandler::OnCreate() {
  if (!store_) store_ = GetWorld().FindService<engine::PreferenceStore>();
  LocalizationDataService& languages = LocalizationDataService::Of(GetWorld());
  // Initialize only waits for IsLoaded(), so something has to start the load.
  if (!languages.IsLoaded()) StartRoutine(languages.LoadOverFrames());
  StartRoutine(Initialize());
}

std::string LocalizationHandler::DeviceLanguage() {
  if (deviceLanguage_) return *deviceLanguage_;
  if (const engine::Device* device = GetWorld().FindService<engine::Device>()) return device->SystemLanguage();
  engine::Log::Info("Localization: no device to ask for its language; keeping the default language");
  return {};
}

engine::Routine LocalizationHandler::Initialize() {
  LocalizationDataService& languages = LocalizationDataService::Of(GetWorld());
  if (!languages.IsLoaded()) co_await engine::Until([&languages] { return languages.IsLoaded(); });
  const LocalizationData* data = languages.Data();
  // The world's texts read their tables when they are made; a manager handed in may be new.
  LocalizationManager& manager = manager_ ? *manager_ : LocalizationManager::Of(GetWorld());
  // The tables are read before a language is set. A manager handed in is read every time, the
  // world's own only when it lacks the fallback language.
  if (manager_ || !manager.HasLanguage(LocalizationManager::kFallbackLanguage)) manager.Read(kTableName);
  if (data) ApplyLanguage(manager, *data, store_, DeviceLanguage());
  // Set even when the list is missing, so ready does not mean a language was chosen.
  ready_ = true;
}

}  // namespace game

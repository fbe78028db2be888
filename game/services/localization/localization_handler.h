// localization_handler.h - the start-up step that loads the language list and the texts and
// picks the player's language.
//
// Put on an object of the start-up scene. When created it loads the language list (over
// frames when the reader answers late, at once when the engine reads the file), then makes
// sure the "Localization" tables are read and applies the language:
//   - the saved choice ("uq.settings.language", an index into the language list) wins;
//   - on a first start, the first language (in list order) whose similarLanguages holds the
//     device's language is chosen and its index saved;
//   - otherwise English stays and nothing is saved, so a later start asks the device again.
// A saved index outside the list is logged and treated as no choice.
//
// Store and device language are taken from the World's services (the engine::PreferenceStore
// and engine::Device) unless given to the constructor; the texts are the world's
// LocalizationManager unless given. The start-up routine waits for IsReady() before it loads
// a location, so no label of the location reads a key before the tables are there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/object/component.h"
#include "game/services/localization/localization_manager.h"

namespace engine {
class PreferenceStore;
}

namespace game {

class LocalizationData;

class LocalizationHandler : public engine::Component {
 public:
  // The table the game's texts live in.
  static constexpr std::string_view kTableName = LocalizationManager::kGameTable;

  // Everything may be given when the handler is made in code (it starts loading at once):
  //   object->AddComponent<LocalizationHandler>(&texts, store, "ru");
  // A scene-made handler uses the World's services and the device.
  explicit LocalizationHandler(LocalizationManager* manager = nullptr, engine::PreferenceStore* store = nullptr,
                               std::optional<std::string> deviceLanguage = std::nullopt)
      : store_(store), manager_(manager), deviceLanguage_(std::move(deviceLanguage)) {}

  void SetStore(engine::PreferenceStore* store) { store_ = store; }
  void SetManager(LocalizationManager* manager) { manager_ = manager; }
  // The device's language code ("ru"); without it the World's engine::Device is asked.
  void SetDeviceLanguage(std::string code) { deviceLanguage_ = std::move(code); }
  // The texts are read and the language applied.
  bool IsReady() const { return ready_; }

  // The language choice on its own (see the top of this file). `store` may be null: then the
  // device decides and nothing is saved. Returns the index chosen, or -1 when English stayed
  // by default.
  static int ApplyLanguage(LocalizationManager& manager, const LocalizationData& data, engine::PreferenceStore* store,
                           std::string_view deviceLanguage);

 protected:
  void OnCreate() override;

 private:
  engine::Routine Initialize();
  std::string DeviceLanguage();

  engine::PreferenceStore* store_ = nullptr;
  LocalizationManager* manager_ = nullptr;     // null: the world's
  std::optional<std::string> deviceLanguage_;  // unset: ask the device
  bool ready_ = false;
};

}  // namespace game

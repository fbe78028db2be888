// skin_handler.cpp - showing one variant and following the season's announcements.
#include "game/features/skins/skin_handler.h"

#include <fmt/format.h>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/features/skins/skin_events.h"

namespace game {

// Creates the world's signals on first use and hands them to the world, so it doesn't matter
// whether a listener or a raiser asks first.
SkinEvents& SkinEvents::Of(engine::World& world) {
  if (SkinEvents* events = world.FindService<SkinEvents>()) return *events;
  return *world.SetService(std::make_unique<SkinEvents>());
}

void SkinType::Load(engine::Fields& f) {
  f.RefList("_models", _models);
  f.RefList("_components", _components);
}

// The two lists are treated differently: _models are switched on and off as whole objects, while
// _components stay active and only the colliders on and below them change. Unset handles are
// skipped.
void SkinType::SetModelsEnable(bool enable) const {
  for (const auto& handle : _models)
    if (engine::SceneObject* model = handle.Get(); model && model->ActiveSelf() != enable) model->SetActive(enable);
  for (const auto& handle : _components) {
    engine::SceneObject* object = handle.Get();
    if (!object) continue;
    std::vector<engine::Collider*> colliders;
    object->GetComponentsInChildren(colliders, true);
    for (engine::Collider* collider : colliders) collider->SetEnabled(enable);
  }
}

void SkinHandler::Load(engine::Fields& f) {
  _name = f.String("_name", _name);
  f.LoadRecords("_models", _models);
}

// For "season" the keys are "season.currentskin" and "season.skin.1". They are built from _name,
// so renaming a holder loses its saved choice.
std::string SkinHandler::CurrentSkinKey(std::string_view name) { return fmt::format("{}.currentskin", name); }
std::string SkinHandler::SkinKey(std::string_view name, int32_t id) { return fmt::format("{}.skin.{}", name, id); }

void SkinHandler::OnStart() {
  currentSkinID = UtilityHelper::SaveStore(GetWorld()).GetInt(CurrentSkinKey(_name), 0);
  Show(currentSkinID);
}

void SkinHandler::OnEnable() {
  _subscription = SkinEvents::Of(GetWorld()).OnSkinChange.Subscribe(
      Lifetime(), [this](const std::string& name, int32_t id, bool save) { OnSkinChange(name, id, save); });
}

// Pairs with OnEnable through the kept subscription number; while disabled, the holder doesn't
// hear of changes.
void SkinHandler::OnDisable() { SkinEvents::Of(GetWorld()).OnSkinChange.Unsubscribe(_subscription); }

void SkinHandler::Show(int32_t id) const {
  // Hide first, so an object shared by two variants ends up shown.
  for (size_t i = 0; i < _models.size(); ++i)
    if (static_cast<int32_t>(i) != id) _models[i].SetModelsEnable(false);
  if (id >= 0 && id < static_cast<int32_t>(_models.size())) _models[static_cast<size_t>(id)].SetModelsEnable(true);
}

void SkinHandler::OnSkinChange(const std::string& name, int32_t id, bool save) {
  // Every holder in the world hears the signal; the name picks the ones meant.
  if (name != _name) return;
  // Must be taken before currentSkinID is overwritten. Saving a look already shown as a preview is
  // therefore stored, but not counted as a change.
  const bool changed = currentSkinID != id;
  currentSkinID = id;
  Show(id);
  if (id < 0 || id >= static_cast<int32_t>(_models.size())) return;
  _models[static_cast<size_t>(id)].SetAvailble(true);
  if (!save) return;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // Both keys are compared with the store first, so choosing the same variant again writes
  // nothing.
  if (store.GetInt(SkinKey(_name, id), 0) != 1) store.SetInt(SkinKey(_name, id), 1);
  if (store.GetInt(CurrentSkinKey(_name), 0) != id) store.SetInt(CurrentSkinKey(_name), id);
  if (changed) EventCounters::Of(GetWorld()).Add("skinChanges");
}

}  // namespace game

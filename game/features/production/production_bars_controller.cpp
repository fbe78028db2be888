// production_bars_controller.cpp - the bars of a location: made on demand, placed each frame.
#include "game/features/production/production_bars_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/core/group_handler.h"
#include "game/features/production/production_ui_handler.h"
#include "game/world/ssc_script.h"

namespace game {

// Keeps a list that pairs each group with the production bar made for it. Requests to show a
// payout or to collect look the bar up and make it when the group may have one, while a skip offer
// picks only among bars that already exist. OnLateFrame drops the pairs whose group or bar is
// gone, then places the remaining bars over their groups' points on the screen.
void ProductionBarsController::Load(engine::Fields& fields) {
  barTemplate = fields.String("barTemplate", barTemplate);
}

ProductionUIHandler* ProductionBarsController::BarOf(const GroupHandler& group) const {
  for (const Bar& entry : _bars)
    if (entry.group.Get() == &group) return entry.bar.Get();
  return nullptr;
}

ProductionUIHandler* ProductionBarsController::MakeBar(GroupHandler& group) {
  engine::World& world = GetWorld();
  const std::string& name = group._productionBarPrefab.empty() ? barTemplate : group._productionBarPrefab;
  engine::SceneObject* object = engine::Instantiate(world, name, &Object());
  ProductionUIHandler* bar = object ? object->GetComponent<ProductionUIHandler>() : nullptr;
  if (!bar) {
    engine::Log::Error(fmt::format("{}: the production bar template \"{}\" has no ProductionUIHandler",
                                   group.Object().Name(), name));
    // The instance was already created under this object, so it has to be removed or it would stay
    // there without a list entry.
    if (object) world.Destroy(object);
    return nullptr;
  }
  std::string barName = "ProductionBar";
  for (const char c : group.Object().Name())
    if (c != ' ') barName += c;
  object->SetName(barName);
  // On a canvas of its own the bars are drawn under the interface, so a bar floating past the
  // tap button or a panel never covers it; else they join the island's floating labels.
  if (!Object().GetComponent<engine::Canvas>())
    if (SSCScript* canvas = SSCScript::Instance()) canvas->AddToCanvas(object, SSCScript::kIslandLabels);
  // StartCycle needs both steps before it: it returns at once without a group, and it takes its
  // starting fill from the slider that FindControls looks up. FindControls does its work once per
  // bar, so calling it here is harmless if OnCreate has already run.
  bar->FindControls();
  bar->groupHandler = group.HandleAs<GroupHandler>();
  bar->StartCycle();
  _bars.push_back({group.HandleAs<GroupHandler>(), bar->HandleAs<ProductionUIHandler>()});
  return bar;
}

void ProductionBarsController::InstantiateUIInfo(GroupHandler& group) {
  if (group.autoCollect) return;
  ProductionUIHandler* bar = BarOf(group);
  if (!bar) bar = MakeBar(group);
  if (bar) bar->ChangeCoinsPerSecond(group.GetCurrentCurrencyTake());
}

void ProductionBarsController::TakeReward(GroupHandler& group, bool withEffect) {
  ProductionUIHandler* bar = BarOf(group);
  // A bar that already exists collects even when its group is now automatic; a new one is made
  // only for a group that has a level and is collected by hand.
  if (!bar && group.currentLevel > 0 && !group.autoCollect) bar = MakeBar(group);
  if (bar) bar->TakeReward(withEffect);
}

bool ProductionBarsController::StartShowSkipLevel(float duration) {
  // The list holds plain pointers that are good for this call only, so it is rebuilt each time.
  _candidates.clear();
  for (const Bar& entry : _bars) {
    const GroupHandler* group = entry.group.Get();
    ProductionUIHandler* bar = entry.bar.Get();
    if (group && bar && group->currentLevel > 0 && !group->autoCollect) _candidates.push_back(bar);
  }
  if (_candidates.empty()) return false;
  const int pick = engine::Random::Default().Range(0, static_cast<int>(_candidates.size()));
  ProductionUIHandler* bar = _candidates[static_cast<size_t>(pick)];
  if (!bar->CanOfferSkip()) return false;
  bar->StartShowSkipLevel(duration);
  return true;
}

void ProductionBarsController::OnLateFrame() {
  // The entries left after this have both handles set, which is why the loop below uses them
  // without a null check.
  std::erase_if(_bars, [](const Bar& entry) { return !entry.group || !entry.bar; });
  if (_bars.empty()) return;
  SSCScript* canvas = SSCScript::Instance();
  const engine::UiSystem* ui = engine::UiSystem::Find(GetWorld());
  if (!canvas || !ui) return;
  const glm::vec2 screenSize = ui->ScreenSize();
  for (const Bar& entry : _bars) {
    const GroupHandler* group = entry.group.Get();
    const engine::SceneObject* point = group->_forNonAutoColectingPoint.Get();
    const glm::vec3 world = point ? point->Position() : group->Object().Position();
    const std::optional<glm::vec3> screen = canvas->WorldToScreen(world);
    // PlaceAt hides a bar whose depth is below zero, so -1 stands for a point with no screen
    // position.
    if (screen) entry.bar->PlaceAt(screenSize, screen->x, screen->y, screen->z);
    else entry.bar->PlaceAt(screenSize, 0.0f, 0.0f, -1.0f);
  }
}

}  // namespace game

/*
 * Answers questions from the browser page about the running game as JSON text; in other builds
 * both entry points just discard their arguments. InstallPageProbes stores the game pointer and
 * registers two handlers that read it afresh on each call, so a later install redirects them at
 * once. NotePageFrame feeds two running averages kept beside that pointer, which the state answer
 * reports.
 */
#include "apps/island/page_probe.h"

#if defined(__EMSCRIPTEN__)
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/scene_object.h"
#include "engine/platform/web/page_probe.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_interactive.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/app/game_app.h"
#include "game/core/player_data.h"
#include "game/core/utility_helper.h"
#endif

#if defined(__EMSCRIPTEN__)

namespace {

// Not owned: install null before the game is destroyed, or the next probe reads a dead object.
game::GameApp* probed = nullptr;
double logicMs = 0.0;  // running averages of the frame's two halves
double drawMs = 0.0;

// Depth first: the object's own label wins, then each child's whole subtree is searched before the
// next sibling.
const engine::Label* FirstLabel(const engine::SceneObject& object) {
  if (const auto* label = object.GetComponent<engine::Label>()) return label;
  for (const engine::SceneObject* child : object.Children())
    if (const engine::Label* found = FirstLabel(*child)) return found;
  return nullptr;
}

std::string ProbeControl(std::string_view path) {
  nlohmann::json answer{{"found", false}};
  if (probed) {
    engine::UiSystem& ui = engine::UiSystem::Get(probed->World());
    if (engine::SceneObject* object = ui.FindUiObject(path)) {
      answer["found"] = true;
      const engine::UiTransform* transform = engine::UiTransform::Find(*object);
      answer["visible"] = transform && transform->IsVisible();
      const auto* interactive = object->GetComponent<engine::UiInteractive>();
      // A control without a UiInteractive also reports true, so this alone doesn't prove that it
      // reacts to presses.
      answer["interactable"] = !interactive || interactive->IsInteractable();
      if (transform) {
        const engine::UiRect box = transform->ScreenRect();
        answer["x"] = box.x;
        answer["y"] = box.y;
        answer["width"] = box.width;
        answer["height"] = box.height;
      }
      if (const engine::Label* label = FirstLabel(*object)) answer["text"] = label->Text();
    }
  }
  return answer.dump();
}

std::string ProbeState() {
  // Starts as an object so that without a game the answer is {} rather than null.
  nlohmann::json answer = nlohmann::json::object();
  if (probed) {
    engine::World& world = probed->World();
    answer["scene"] = probed->Scenes().ActiveSceneName();
    answer["frames"] = world.GetClock().FrameCount();
    const game::PlayerData* wallet = game::PlayerData::Instance();
    // Without a wallet both amounts read 0, just like an empty one.
    answer["coins"] = wallet ? wallet->GetCurrentCoins() : 0.0;
    answer["diamonds"] = wallet ? wallet->playerDiamonds() : 0;
    nlohmann::json levels = nlohmann::json::object();
    for (const auto& [key, level] : game::UtilityHelper::LevelsByKey(world)) levels[key] = level;
    answer["levels"] = std::move(levels);
    answer["logicMs"] = logicMs;
    answer["drawMs"] = drawMs;
  }
  return answer.dump();
}

}  // namespace

#endif

namespace island {

void InstallPageProbes(game::GameApp* app) {
#if defined(__EMSCRIPTEN__)
  probed = app;
  engine::SetPageProbe("control", ProbeControl);
  engine::SetPageProbe("state", [](std::string_view) { return ProbeState(); });
#else
  (void)app;
#endif
}

void NotePageFrame(double logicMilliseconds, double drawMilliseconds) {
#if defined(__EMSCRIPTEN__)
  // Zero means no sample yet, so the first value is taken whole; after 10, a 20 gives 9.5 + 1 =
  // 10.5.
  const auto average = [](double& into, double value) { into = into == 0.0 ? value : into * 0.95 + value * 0.05; };
  average(logicMs, logicMilliseconds);
  average(drawMs, drawMilliseconds);
#else
  (void)logicMilliseconds;
  (void)drawMilliseconds;
#endif
}

}  // namespace island

#include "apps/island-sim/ui_dump.h"

#include <fstream>
#include <string_view>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_interactive.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace sim {
namespace {

// The kind of control on the object itself, or null when it is none of ours to list.
const char* ControlKind(const engine::SceneObject& object) {
  if (object.GetComponent<engine::Button>()) return "button";
  if (object.GetComponent<engine::Toggle>()) return "toggle";
  if (object.GetComponent<engine::Slider>()) return "slider";
  if (object.GetComponent<engine::ScrollView>()) return "scroll";
  if (object.GetComponent<engine::Dropdown>()) return "dropdown";
  if (object.GetComponent<engine::PointerEvents>()) return "touch";
  if (object.GetComponent<engine::Label>()) return "label";
  const engine::Image* image = object.GetComponent<engine::Image>();
  if (image && !image->SpriteName().empty()) return "image";
  return nullptr;
}

std::string VisibleText(engine::Label* label) {
  return label ? label->Parsed().PlainText() : std::string();
}

// The shortest tail of the object's path that the lookups resolve to the object itself.
std::string LookupPath(const engine::UiSystem& ui, engine::SceneObject& object) {
  std::string tail = object.Name();
  for (engine::SceneObject* above = object.Parent();; above = above->Parent()) {
    if (ui.FindUiObject(tail) == &object) return tail;
    if (!above) return tail;  // ambiguous all the way up: the full path
    tail = above->Name() + "/" + tail;
  }
}

void Visit(engine::UiSystem& ui, engine::SceneObject& object, std::vector<nlohmann::ordered_json>& lines) {
  if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
  if (const char* kind = ControlKind(object)) {
    const std::string_view kindName = kind;
    const bool isText = kindName == "label";
    const bool isPicture = kindName == "image";
    const engine::UiInteractive* control = object.GetComponent<engine::UiInteractive>();
    const engine::UiTransform* transform = engine::UiTransform::Find(object);
    nlohmann::ordered_json line;
    line["path"] = LookupPath(ui, object);
    line["kind"] = kind;
    line["text"] = isPicture ? std::string() : VisibleText(object.GetComponentInChildren<engine::Label>());
    line["visible"] = transform && transform->IsVisible();
    line["interactable"] = !isText && !isPicture && control && control->IsInteractable();
    if (isPicture) line["sprite"] = object.GetComponent<engine::Image>()->SpriteName();
    lines.push_back(std::move(line));
  }
  for (engine::SceneObject* child : object.Children()) Visit(ui, *child, lines);
}

}  // namespace

std::vector<nlohmann::ordered_json> UiDumpLines(engine::World& world) {
  engine::UiSystem& ui = engine::UiSystem::Get(world);
  ui.UpdateLayout();  // visible and the rectangles as of now
  std::vector<engine::Canvas*> canvases;
  world.FindAll(canvases);
  std::vector<nlohmann::ordered_json> lines;
  for (engine::Canvas* canvas : canvases) {
    engine::SceneObject& object = canvas->Object();
    // A canvas inside another canvas is reached from the outer one.
    const engine::SceneObject* parent = object.Parent();
    if (parent && parent->GetComponentInParent<engine::Canvas>()) continue;
    Visit(ui, object, lines);
  }
  return lines;
}

bool WriteUiDump(engine::World& world, const std::string& file) {
  std::ofstream out(file);
  if (!out) {
    engine::Log::Error(fmt::format("Can't write the interface dump to {}", file));
    return false;
  }
  for (const nlohmann::ordered_json& line : UiDumpLines(world))
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out.flush();
  if (!out) {
    engine::Log::Error(fmt::format("Can't write the interface dump to {}", file));
    return false;
  }
  return true;
}

}  // namespace sim

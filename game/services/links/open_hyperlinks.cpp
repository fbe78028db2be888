// open_hyperlinks.cpp - finding addresses and opening links.
#include "game/services/links/open_hyperlinks.h"

#include <regex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_interactive.h"
#include "game/core/event_counters.h"

namespace game {
namespace {

// Finds web addresses in label text, wraps them in link tags and opens the link under a tap.
// OpenHyperlinks rewrites its label once at start and then listens for taps; HyperLinksHandler
// only listens. Both pass a tap through OpenLinkAt, which finds the link's id under the point, to
// OpenLink, which asks the device to open it and counts a success.
const std::regex& AddressPattern() {
  static const std::regex pattern("((http://|https://|www\\.)([A-Z0-9.-:]{1,})\\.[0-9A-Z?;~&#=\\-_\\./]{2,})",
                                  std::regex::icase | std::regex::ECMAScript);
  return pattern;
}

// [begin, end) of every authored <link ...> ... </link> span (an unclosed one runs to the end).
std::vector<std::pair<size_t, size_t>> LinkSpans(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> spans;
  size_t at = 0;
  while ((at = text.find("<link", at)) != std::string_view::npos) {
    const size_t close = text.find("</link>", at);
    // The 7 is the length of "</link>", so the span includes its closing tag. An unclosed span
    // ends at text.size(), where the next search finds nothing and the loop stops.
    const size_t end = close == std::string_view::npos ? text.size() : close + 7;
    spans.emplace_back(at, end);
    at = end;
  }
  return spans;
}

// The label's PointerEvents, added when missing; the label becomes a hit target.
engine::PointerEvents& TapsOf(engine::Label& label) {
  label.SetRaycastTarget(true);
  engine::SceneObject& object = label.Object();
  if (auto* events = object.GetComponent<engine::PointerEvents>()) return *events;
  return *object.AddComponent<engine::PointerEvents>();
}

}  // namespace

bool OpenLinkAt(engine::World& world, engine::Label& label, glm::vec2 screenPoint, bool skipEmpty) {
  const int index = label.LinkAt(screenPoint);
  if (index < 0) return false;
  const std::string id(label.LinkIdAt(screenPoint));
  // Only OpenHyperlinks asks for this; HyperLinksHandler lets an empty id go on to the device.
  if (id.empty() && skipEmpty) return false;
  return OpenLink(world, id);
}

bool OpenLink(engine::World& world, std::string_view url) {
  const engine::Device* device = world.FindService<engine::Device>();
  if (!device) {
    engine::Log::Error("A link was tapped but there is no device to open it");
    return false;
  }
  if (!device->OpenUrl(url)) return false;
  EventCounters::Of(world).Add("linksOpened");
  return true;
}

// ---- OpenHyperlinks ----------------------------------------------------------------------

std::string OpenHyperlinks::RewriteLinks(std::string_view text) {
  const std::vector<std::pair<size_t, size_t>> spans = LinkSpans(text);
  // The regex iterator and its matches point into this copy, so it has to outlive the loop.
  const std::string source(text);
  std::string out;
  size_t copied = 0;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), AddressPattern()); it != std::sregex_iterator();
       ++it) {
    const size_t begin = static_cast<size_t>(it->position(0));
    const size_t end = begin + static_cast<size_t>(it->length(0));
    bool inside = false;
    for (const auto& [spanBegin, spanEnd] : spans) inside = inside || (begin < spanEnd && end > spanBegin);
    // Skipping leaves copied where it was, so this address goes out unchanged with the next plain
    // stretch.
    if (inside) continue;
    const std::string address = it->str(0);
    out.append(source, copied, begin - copied);
    out += fmt::format("<link=\"{0}\">{1}</link>", address, address);
    copied = end;
  }
  out.append(source, copied, std::string::npos);
  return out;
}

void OpenHyperlinks::CheckLinks() {
  // Running this again adds no second wrapping, as the addresses wrapped before now lie inside
  // link spans.
  if (engine::Label* label = myLabel.Get()) label->SetText(RewriteLinks(label->Text()));
}

void OpenHyperlinks::OnStart() {
  engine::Label* label = Object().GetComponent<engine::Label>();
  if (!label) {
    engine::Log::Error(fmt::format("OpenHyperlinks on \"{}\": the object has no label", Object().Name()));
    return;
  }
  // Set before CheckLinks, which reaches the label only through this handle.
  myLabel = label->HandleAs<engine::Label>();
  CheckLinks();
  TapsOf(*label).onClick.Subscribe(Lifetime(), [this](const engine::PointerInfo& p) { OpenAt(p.position); });
}

bool OpenHyperlinks::OpenAt(glm::vec2 screenPoint) {
  engine::Label* label = myLabel.Get();
  return label && OpenLinkAt(GetWorld(), *label, screenPoint, /*skipEmpty=*/true);
}

// ---- HyperLinksHandler -------------------------------------------------------------------

void HyperLinksHandler::Load(engine::Fields& f) { f.Ref("_label", _label); }

void HyperLinksHandler::OnStart() {
  // An authored label wins; the one on the component's own object is only the fallback.
  if (!_label.Get())
    if (engine::Label* own = Object().GetComponent<engine::Label>()) _label = own->HandleAs<engine::Label>();
  engine::Label* label = _label.Get();
  if (!label) {
    engine::Log::Error(fmt::format("HyperLinksHandler on \"{}\": no label to watch", Object().Name()));
    return;
  }
  TapsOf(*label).onClick.Subscribe(Lifetime(), [this](const engine::PointerInfo& p) { OpenAt(p.position); });
}

bool HyperLinksHandler::OpenAt(glm::vec2 screenPoint) {
  engine::Label* label = _label.Get();
  return label && OpenLinkAt(GetWorld(), *label, screenPoint, /*skipEmpty=*/false);
}

}  // namespace game

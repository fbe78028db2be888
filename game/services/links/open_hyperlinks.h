// open_hyperlinks.h - web addresses in a rich-text label become links, and a tap on a link
// opens it in the system browser.
//
//   OpenHyperlinks::RewriteLinks("See www.example.com")  ->  "See <link=\"www.example.com\">www.example.com</link>"
//
// OpenHyperlinks rewrites its label's text once, at start: each address the pattern finds is
// wrapped where it was found, so an address that also appears inside a longer one is wrapped
// once, never nested; spans already inside a <link> are left alone. HyperLinksHandler only
// opens: it watches a label ("_label", the one on its own object when not authored) whose
// links are authored. Both take the tap through a PointerEvents on the label's object (added
// when missing) and open through the device's URL opener; a tap beside every link does
// nothing, and OpenHyperlinks skips a link with an empty id. Each opened link counts as
// "linksOpened".
#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Label;
}

namespace game {

// Opens an address in the system browser and counts it as "linksOpened"; false (logged)
// when there is no device or it refuses the address.
bool OpenLink(engine::World& world, std::string_view url);
// The link under a screen point of the label, opened; false when none was opened.
bool OpenLinkAt(engine::World& world, engine::Label& label, glm::vec2 screenPoint, bool skipEmpty);

class OpenHyperlinks final : public engine::Component {
 public:
  engine::Handle<engine::Label> myLabel;

  static std::string RewriteLinks(std::string_view text);
  // Rewrites the label's text.
  void CheckLinks();
  bool OpenAt(glm::vec2 screenPoint);

 protected:
  void OnStart() override;
};

class HyperLinksHandler final : public engine::Component {
 public:
  engine::Handle<engine::Label> _label;

  bool OpenAt(glm::vec2 screenPoint);
  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
};

}  // namespace game

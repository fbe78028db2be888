// landscape_layout.h - another place for a UI object when its canvas is laid out landscape.
//
// A canvas with a landscape reference (Canvas::landscapeReferenceSize) switches to it on a
// screen wider than tall. An object with a LandscapeLayout then takes the anchors, pivot,
// position and size given here (each one optional: what is not given stays), and gets its
// portrait ones back when the canvas turns portrait again:
//
//   {"type": "LandscapeLayout", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
//    "size": [984, 772], "position": [-48, -48]}
//
// The portrait values are the ones the object has when the canvas turns landscape, so code
// that moves the object in portrait keeps working; in portrait nothing here touches it.
//
// A panel docked at a side of the screen in landscape names that side ("viewEdge": "top",
// "bottom", "left" or "right"). FreeArea() is then the part of the screen these panels leave
// to the world (the camera frames the island there): the screen cut back, for each of them,
// to the far side of the panel from its edge.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class Canvas;
class World;
class UiTransform;

class LandscapeLayout final : public Component {
 public:
  // Every LandscapeLayout under `canvas` (inactive objects too) follows its orientation.
  static void ApplyUnder(const Canvas& canvas);

  // The part of the screen, in pixels, that the applied landscape places with a viewEdge
  // leave free (the whole screen when there are none: portrait). As of the last layout,
  // without the objects' poses (a bounce doesn't move it).
  static UiRect FreeArea(World& world, glm::vec2 screenSize);

  enum class Edge { None, Top, Bottom, Left, Right };

  bool Applied() const { return applied_; }
  Edge ViewEdge() const { return viewEdge_; }
  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;

 private:
  struct Pose {
    glm::vec2 anchorMin{0.0f}, anchorMax{0.0f}, pivot{0.0f}, position{0.0f}, size{0.0f};
  };

  // Puts the object in its landscape place (true) or back in its portrait one.
  void Apply(bool landscape);
  static Pose Read(const UiTransform& transform);

  std::optional<glm::vec2> anchorMin_, anchorMax_, pivot_, position_, size_;
  Edge viewEdge_ = Edge::None;  // the side it docks to, covering the world there
  Pose portrait_;         // kept while the landscape place is applied
  bool applied_ = false;  // the landscape place is on
};

}  // namespace engine

// camera.h - the perspective camera component.
//
// Looks along its object's +z (Forward), y up. The renderer takes View() and Projection();
// the UI and picking convert between screen pixels (origin top-left, y down) and the world.
//
// The view may be framed for a part of the screen (SetFrame, in 0..1 of the screen from the
// top-left): the projection is the one a screen of that part's shape would get, shifted and
// scaled onto that part, and the rest of the screen shows more of the world around it. A
// landscape interface docks its panels at the side; the island is framed in the part they
// leave free and still shows, cut off, under them. The whole screen (the default) is the
// plain centred projection.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/ray.h"
#include "engine/object/component.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 50.0f;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  // Screens narrower than this width / height keep the sideways view the field of view gives
  // at it (the vertical view grows), so a tall phone sees as much of the island's width as a
  // 9:16 one. 0: the vertical field of view is kept at every shape.
  float fitAspect = 0.0f;

  // The part of the screen the view is framed for; an empty or inverted one is the whole
  // screen.
  void SetFrame(glm::vec2 min, glm::vec2 max);
  glm::vec2 FrameMin() const { return frameMin_; }
  glm::vec2 FrameMax() const { return frameMax_; }
  bool Framed() const;
  // The width / height of the frame on a screen of this width / height.
  float FrameAspect(float screenAspect) const;

  // The vertical field of view, in degrees, used at this width / height.
  float FieldOfViewAt(float aspect) const { return FieldOfViewAt(aspect, fieldOfView); }
  // The same for another field of view (a zoom on its way to it).
  float FieldOfViewAt(float aspect, float verticalFieldOfView) const;

  glm::mat4 View() const;
  glm::mat4 Projection(float aspect) const;
  // Screen pixels of a world point (z is the distance along the view; negative: behind).
  glm::vec3 WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const;
  Ray ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const;

  void Load(Fields& fields) override;

 private:
  glm::vec2 frameMin_{0.0f};
  glm::vec2 frameMax_{1.0f};
};

}  // namespace engine

// look_at_camera.h - a billboard: turns its object toward the camera, every frame or once.
//
//   { "type": "LookAtCamera", "lookAtCamera": "camera", "lookOnlyOnAwake": false }
//
// Without an authored camera the first active camera of the world is used (none: nothing
// turns). "Toward" means the object's forward points away from the camera, as a label
// reads: its face is the side the camera sees.
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Camera;
}

namespace game {

class LookAtCamera : public engine::Component {
 public:
  engine::Handle<engine::Camera> lookAtCamera;
  bool lookOnlyOnAwake = false;

  // Turns the object toward the camera now.
  void Face();

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnLateFrame() override;
};

}  // namespace game

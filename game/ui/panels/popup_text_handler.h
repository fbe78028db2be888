// popup_text_handler.h - the pool of floating texts over the island.
//
//   PopupTextHandler::Instance()->AddHit(position, "120", color, 48, 1.5f);
//
// AddHit takes the first pooled text that is not in use; when every one is busy, or the point
// is behind the camera, nothing is shown (a burst of hits drops texts rather than growing the
// pool). Scene fields: "samples" (object ids of the pooled PopupText objects, authored
// inactive). The camera is the world's first camera, taken at creation.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Camera;
}

namespace game {

class PopupText;

class PopupTextHandler : public engine::Component {
 public:
  static PopupTextHandler* Instance();

  // True when a text was shown.
  bool AddHit(const glm::vec3& position, std::string_view text, const glm::vec4& color, int fontSize, float lifeTime);
  // The point lies behind the camera (false without a camera).
  bool IsBehind(const glm::vec3& position) const;

  const std::vector<engine::Handle<PopupText>>& Samples() const { return samples; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;

 private:
  engine::Camera* MainCamera();

  std::vector<engine::Handle<PopupText>> samples;
  engine::Handle<engine::Camera> _camera;
};

}  // namespace game

// texture_image.h - a picture the game fills itself (a video frame), stretched over the
// rectangle and tinted by the colour.
//
//   auto* picture = object->GetComponent<engine::TextureImage>();
//   engine::UiTexture& texture = picture->Texture();
//   texture.width = 320; texture.height = 180; texture.pixels = rgba;   // RGBA8, top row first
//   ++texture.version;                                                  // the renderer uploads it again
//
// Each picture owns its texture, with an id no other texture uses. With no pixels yet it
// draws nothing (the background behind it shows).
#pragma once

#include <cstdint>

#include "engine/ui/draw_list.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class TextureImage final : public UiGraphic {
 public:
  TextureImage();

  UiTexture& Texture() { return texture_; }
  const UiTexture& Texture() const { return texture_; }
  bool HasPicture() const {
    return texture_.width > 0 && texture_.height > 0 &&
           texture_.pixels.size() == static_cast<size_t>(texture_.width) * texture_.height * 4;
  }

  void Load(Fields& fields) override;

 protected:
  void Emit(UiPassContext& context, const UiTransform& node) const override;

 private:
  UiTexture texture_;
};

}  // namespace engine

/*
 * Draws a texture that the game fills as one tinted quad. The constructor gives the texture an id
 * from a shared counter that only counts up, and Emit sends the four mapped corners to the
 * batcher.
 */
#include "engine/ui/texture_image.h"


#include "engine/ui/ui_batch.h"
#include "engine/ui/ui_transform.h"

namespace engine {
namespace {

// The atlases hold the low ids; pictures take theirs from here on.
uint32_t nextTextureId = 1000;

}  // namespace

TextureImage::TextureImage() : UiGraphic(false) { texture_.id = nextTextureId++; }

void TextureImage::Load(Fields& fields) { LoadGraphic(fields); }

void TextureImage::Emit(UiPassContext& context, const UiTransform& node) const {
  const UiRect& rect = node.Rect();
  // The pixel array must match the size exactly: 320x180 needs 230400 bytes, otherwise nothing is
  // drawn.
  if (!HasPicture() || rect.width <= 0.0f || rect.height <= 0.0f) return;
  const glm::vec4 color = DrawColor(node);
  if (color.a <= 0.0f) return;
  const uint32_t packed = PackColor(color);
  const Affine2& map = node.ToScreen();
  const UiVertex corners[4] = {
      {map.Apply({rect.x, rect.y}), {0.0f, 0.0f}, packed},
      {map.Apply({rect.x + rect.width, rect.y}), {1.0f, 0.0f}, packed},
      {map.Apply({rect.x + rect.width, rect.y + rect.height}), {1.0f, 1.0f}, packed},
      {map.Apply({rect.x, rect.y + rect.height}), {0.0f, 1.0f}, packed},
  };
  // The batcher keeps the address of texture_ and passes it on in the draw list, so this object
  // must outlive the use of that list.
  context.batch->AddPolygon(texture_, corners, 4);
}

}  // namespace engine

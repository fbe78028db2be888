// A picture the game fills itself: drawn once it has pixels, with its own texture, and
// uploaded again whenever its version moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ui/texture_image.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::UiFixture;

class Picture : public UiFixture {
 protected:
  // The draw list's commands that read `texture`.
  size_t CommandsOf(const UiTexture& texture) {
    size_t count = 0;
    for (const UiDrawCommand& command : ui.DrawList().commands) count += command.texture == texture.id ? 1 : 0;
    return count;
  }
};

TEST_F(Picture, DrawsOnlyOncePixelsAreThereEachWithItsOwnTexture) {
  TextureImage* first = Box("Clip", nullptr, {100, 100, 320, 180})->AddComponent<TextureImage>();
  TextureImage* second = Box("Other", nullptr, {100, 400, 320, 180})->AddComponent<TextureImage>();
  EXPECT_NE(first->Texture().id, second->Texture().id);
  world.Step(0.016);
  EXPECT_EQ(CommandsOf(first->Texture()), 0u) << "no picture yet";

  UiTexture& texture = first->Texture();
  texture.width = 4;
  texture.height = 2;
  texture.pixels.assign(4 * 2 * 4, 200);
  ++texture.version;
  world.Step(0.016);
  ASSERT_EQ(CommandsOf(texture), 1u);
  bool listed = false;
  for (const UiTexture* used : ui.DrawList().textures) listed = listed || used == &texture;
  EXPECT_TRUE(listed) << "the renderer is told to upload it";

  // Pixels that don't fill the size (a frame cut short) draw nothing rather than read past them.
  texture.pixels.resize(3);
  world.Step(0.016);
  EXPECT_EQ(CommandsOf(texture), 0u);
  texture.pixels.assign(4 * 2 * 4, 10);
  first->SetAlpha(0.0f);
  world.Step(0.016);
  EXPECT_EQ(CommandsOf(texture), 0u) << "invisible";
}

}  // namespace
}  // namespace engine

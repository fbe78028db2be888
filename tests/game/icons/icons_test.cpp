// The game's icons: every name the interface uses is a real, distinct picture once the game
// has started; the CPU rasterizer puts a box where the view says, in its palette colour, the
// nearer face in front; names nothing draws fall back with one log line; and a frame with
// nothing new to bake allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"
#include "engine/render/png_writer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template_library.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/app/register_all.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_part_handler.h"
#include "game/ui/icons/game_icons.h"
#include "game/ui/icons/model_icon_rasterizer.h"
#include "game/ui/icons/vector_icons.h"
#include "tests/support/allocation_counter.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(ISLAND_SOURCE_DIR) / "content";

// The sprite's texels, copied out of the atlas.
std::vector<uint8_t> SpritePixels(engine::World& world, const std::string& name) {
  const engine::SpriteAtlas& atlas = engine::UiSystem::Get(world).Sprites();
  const engine::Sprite* sprite = atlas.Find(name);
  if (!sprite) return {};
  const engine::AtlasRegion& r = sprite->region;
  const engine::UiTexture& texture = atlas.Texture();
  std::vector<uint8_t> pixels;
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* row = &texture.pixels[(static_cast<size_t>(r.y + y) * texture.width + r.x) * 4];
    pixels.insert(pixels.end(), row, row + static_cast<size_t>(r.width) * 4);
  }
  return pixels;
}

double Coverage(const std::vector<uint8_t>& rgba) {
  double sum = 0;
  for (size_t i = 3; i < rgba.size(); i += 4) sum += rgba[i] / 255.0;
  return rgba.empty() ? 0.0 : sum / (rgba.size() / 4);
}

// Mean absolute difference of two same-sized pictures, colour weighted by alpha, 0..255.
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 255.0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    for (int k = 0; k < 3; ++k) sum += std::abs(a[i + k] * a[i + 3] / 255.0 - b[i + k] * b[i + 3] / 255.0);
    sum += std::abs(int(a[i + 3]) - int(b[i + 3]));
  }
  return sum / (a.size());
}

// ---- every icon after start --------------------------------------------------------------

TEST(GameIconsAfterStart, EveryNameTheInterfaceUsesIsADistinctPicture) {
  engine::LogCapture log;
  game::GameAppOptions options;
  options.startScene = "location1";
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  game::GameIcons& icons = game::GameIcons::Of(app.World());
  // The vector icons are there before the first frame; the model icons come a few a frame.
  for (const std::string_view name : game::VectorIconNames())
    EXPECT_TRUE(icons.IsBaked(name)) << name;
  for (int frame = 0; frame < 200 && icons.QueuedCount() > 0; ++frame) app.Frame(1.0 / 60);
  EXPECT_EQ(icons.QueuedCount(), 0u);

  std::set<std::string> names{"coin", "diamond", "ticket", "noad", "clock", "lock", "tick", "gear", "gift",
                              "wheel", "chest", "boat", "shop", "star", "close", "video", "pin"};
  std::vector<game::GroupHandler*> groups;
  app.World().FindAll(groups, true);
  for (const game::GroupHandler* group : groups)
    for (const game::GroupLevel& level : group->groupLevels) names.insert(level.icon);
  std::vector<game::GroupController*> lines;
  app.World().FindAll(lines, true);
  for (const game::GroupController* line : lines) names.insert(line->groupSettings->_icon);
  std::vector<game::LevelPartHandler*> parts;
  app.World().FindAll(parts, true);
  for (const game::LevelPartHandler* part : parts) names.insert(part->groupSettings->_icon);
  ASSERT_GT(names.size(), 17u + 10u);  // the location's own icons are in the list

  std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(game::IsVectorIcon(name) || icons.IsModelIcon(name));
    EXPECT_TRUE(icons.IsBaked(name));
    std::vector<uint8_t> pixels = SpritePixels(app.World(), name);
    ASSERT_FALSE(pixels.empty());
    // A real picture: a fair share covered, and not a filled square either.
    const double coverage = Coverage(pixels);
    EXPECT_GT(coverage, 0.08);
    EXPECT_LT(coverage, 0.95);
    pictures.emplace_back(name, std::move(pixels));
  }
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_GT(Difference(pictures[i].second, pictures[j].second), 4.0)
          << pictures[i].first << " and " << pictures[j].first << " look the same";
  EXPECT_FALSE(log.Contains("Icon \""));  // nothing fell back, no template was missing
}

// ---- the rasterizer ----------------------------------------------------------------------

struct RasterCase : ::testing::Test {
  engine::MeshLibrary library;
  game::IconView view;
  game::IconLight flatLight;  // ambient only: a face shows its own colour
  std::vector<uint8_t> rgba;
  static constexpr int kSize = 64;

  void SetUp() override {
    engine::Palette palette;
    palette.Set("red", glm::vec4(engine::SrgbToLinear(glm::vec3(0xd0, 0x30, 0x20) / 255.0f), 1.0f));
    palette.Set("blue", glm::vec4(engine::SrgbToLinear(glm::vec3(0x20, 0x60, 0xe0) / 255.0f), 1.0f));
    library.AddPalette("test", palette);
    // Straight at the front, the picture spanning x -2..2 and y -1..3 of the world.
    view.yawDegrees = 0.0f;
    view.pitchDegrees = 0.0f;
    view.fit = false;
    view.centre = {0.0f, 1.0f};
    view.halfExtent = 2.0f;
    view.outline = 0.0f;
    flatLight.sunColor = glm::vec3(0.0f);
    flatLight.ambientColor = glm::vec3(1.0f);
  }
  const engine::MeshData& Box(const char* color) {
    engine::MeshRecipe recipe;
    std::string error;
    EXPECT_TRUE(library.MakeRecipe({{"mesh", "box"}, {"size", {2, 2, 2}}, {"color", std::string("test/") + color}}, recipe, error))
        << error;
    return library.Get(recipe)->data;
  }
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kSize + x) * 4]; }
  // The authored colour as the island's shader shows it: linear in the vertex (8 bits),
  // then the 1/2.2 curve.
  static int Shown(int authored) {
    const float linear = std::round(engine::SrgbToLinear(glm::vec3(authored / 255.0f)).x * 255.0f) / 255.0f;
    return static_cast<int>(std::lround(std::pow(linear, 1.0f / 2.2f) * 255.0f));
  }
  void ExpectColor(int x, int y, int r, int g, int b) const {
    const uint8_t* p = At(x, y);
    EXPECT_EQ(p[3], 255) << x << "," << y;
    EXPECT_NEAR(p[0], Shown(r), 2) << x << "," << y;
    EXPECT_NEAR(p[1], Shown(g), 2) << x << "," << y;
    EXPECT_NEAR(p[2], Shown(b), 2) << x << "," << y;
  }
};

TEST_F(RasterCase, ABoxLandsWhereTheViewPutsItInItsPaletteColour) {
  game::ModelIconRasterizer rasterizer;
  rasterizer.AddMesh(Box("red"), glm::mat4(1.0f));
  view.supersample = 1;
  rasterizer.Render(kSize, view, flatLight, rgba);
  ASSERT_EQ(rgba.size(), static_cast<size_t>(kSize) * kSize * 4);
  // x -1..1 and y 0..2 of the world: columns 16..47, rows 16..47 (y up, rows down).
  for (const auto& [x, y] : {std::pair{16, 16}, {47, 16}, {16, 47}, {47, 47}, {32, 32}}) ExpectColor(x, y, 0xd0, 0x30, 0x20);
  for (const auto& [x, y] : {std::pair{15, 32}, {48, 32}, {32, 15}, {32, 48}, {2, 2}}) EXPECT_EQ(At(x, y)[3], 0) << x << "," << y;
}

TEST_F(RasterCase, TheNearerBoxIsInFrontWhicheverCameFirst) {
  // The blue box one unit nearer the viewer (+z) and one to the right: it covers x 0..2.
  const glm::mat4 nearer = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 1.0f));
  for (const bool redFirst : {true, false}) {
    SCOPED_TRACE(redFirst ? "red added first" : "blue added first");
    game::ModelIconRasterizer rasterizer;
    if (redFirst) rasterizer.AddMesh(Box("red"), glm::mat4(1.0f));
    rasterizer.AddMesh(Box("blue"), nearer);
    if (!redFirst) rasterizer.AddMesh(Box("red"), glm::mat4(1.0f));
    rasterizer.Render(kSize, view, flatLight, rgba);
    ExpectColor(24, 32, 0xd0, 0x30, 0x20);  // red alone
    ExpectColor(40, 32, 0x20, 0x60, 0xe0);  // where both are: the nearer blue
    ExpectColor(56, 32, 0x20, 0x60, 0xe0);  // blue alone
  }
}

TEST_F(RasterCase, EdgesAreSupersampledAndTheSunLightsTheTop) {
  game::ModelIconRasterizer rasterizer;
  rasterizer.AddMesh(Box("red"), glm::mat4(1.0f));
  view.centre = {0.0f, 1.0f + 0.5f / 16.0f};  // the box's top edge through the middle of row 16
  view.supersample = 4;
  rasterizer.Render(kSize, view, flatLight, rgba);
  EXPECT_NEAR(At(32, 16)[3], 128, 40);  // half covered
  // From above, with the sun straight down: the top face is brighter than the front.
  view = {};
  game::IconLight noon = flatLight;
  noon.ambientColor = glm::vec3(0.3f);
  noon.sunColor = glm::vec3(1.0f);
  noon.sunDirection = glm::vec3(0.0f, -1.0f, 0.0f);
  view.pitchDegrees = 40.0f;
  view.yawDegrees = 0.0f;
  view.outline = 0.0f;
  rasterizer.Render(kSize, view, noon, rgba);
  int topRow = -1, bottomRow = -1;
  for (int y = 0; y < kSize; ++y)
    if (At(kSize / 2, y)[3] == 255) (topRow < 0 ? topRow : bottomRow) = y;
  ASSERT_GE(topRow, 0);
  ASSERT_GT(bottomRow, topRow);
  EXPECT_GT(At(kSize / 2, topRow + 2)[0], At(kSize / 2, bottomRow - 2)[0] + 40);
}

// ---- fallback, content, allocations ------------------------------------------------------

// A world with what icons need and nothing else.
struct IconWorld : ::testing::Test {
  engine::World world;
  game::GameIcons* icons = nullptr;
  void SetUp() override {
    game::RegisterAllComponents(*world.SetService(std::make_unique<engine::ComponentRegistry>()));
    world.SetService(std::make_unique<engine::TemplateLibrary>(kContent / "templates"));
    engine::MeshLibrary::Of(world).LoadContent(kContent);
    icons = &game::GameIcons::Of(world);
    ASSERT_TRUE(icons->LoadContent(kContent));
    icons->BakeVectorIcons();
  }
};

TEST_F(IconWorld, AnUnknownNameShowsTheNeutralIconAndIsReportedOnce) {
  engine::LogCapture log;
  EXPECT_FALSE(icons->Ensure("volcano"));
  EXPECT_FALSE(icons->Ensure("volcano"));
  EXPECT_EQ(log.Count("\"volcano\""), 1u);
  EXPECT_EQ(SpritePixels(world, "volcano"), SpritePixels(world, std::string(game::kUnknownIconName)));
  // A model icon whose template is missing falls back the same way, with the reason.
  std::string error;
  ASSERT_TRUE(icons->AddModelIcon("ghost", {{"template", "stone/NoSuchThing"}}, error)) << error;
  log.Clear();
  EXPECT_FALSE(icons->Ensure("ghost"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchThing"));
  EXPECT_EQ(SpritePixels(world, "ghost"), SpritePixels(world, std::string(game::kUnknownIconName)));
  // Known names say nothing.
  log.Clear();
  EXPECT_TRUE(icons->Ensure("coin"));
  EXPECT_TRUE(icons->Ensure("huts"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(IconWorld, ASceneNamesItsIconsTheFrameItAppears) {
  engine::SceneObject* object = world.CreateObject("Huts");
  game::GroupHandler* group = object->AddComponent<game::GroupHandler>();
  game::GroupLevel level;
  level.icon = "huts";
  group->groupLevels.push_back(level);
  level.icon = "volcano";
  group->groupLevels.push_back(level);
  level.icon = "volcano";
  group->groupLevels.push_back(level);
  engine::LogCapture log;
  icons->Step();
  // The scene's own icon jumps the queue and is drawn first; the unknown one is said once.
  EXPECT_TRUE(icons->IsBaked("huts"));
  EXPECT_GT(Coverage(SpritePixels(world, "huts")), 0.1);
  EXPECT_EQ(log.Count("\"volcano\""), 1u);
  EXPECT_EQ(SpritePixels(world, "volcano"), SpritePixels(world, std::string(game::kUnknownIconName)));
}

TEST_F(IconWorld, BadModelDescriptionsAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    nlohmann::json description;
    const char* reason;
  };
  const Case cases[] = {
      {"not an object", 12, "expected an object"},
      {"no template", nlohmann::json::object(), "template"},
      {"empty parts", {{"parts", nlohmann::json::array()}}, "parts"},
      {"a part without template", {{"parts", {{{"position", {0, 0, 0}}}}}}, "template"},
      {"a bad position", {{"template", "stone/Hut"}, {"position", {1, 2}}}, "position"},
      {"a bad yaw", {{"template", "stone/Hut"}, {"yaw", "left"}}, "yaw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(icons->AddModelIcon("bad", c.description, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(icons->IsModelIcon("bad"));
  }
}

TEST_F(IconWorld, QueuedIconsBakeAFewAFrameAndAnIdleFrameAllocatesNothing) {
  const size_t queued = icons->QueuedCount();
  ASSERT_GT(queued, 10u);  // every model icon of icons.json waits
  // ... as a clear picture already in the atlas: an image naming it draws nothing yet, and
  // logs nothing.
  ASSERT_FALSE(icons->IsBaked("totems"));
  const std::vector<uint8_t> standIn = SpritePixels(world, "totems");
  ASSERT_FALSE(standIn.empty());
  EXPECT_EQ(Coverage(standIn), 0.0);
  icons->Step();
  EXPECT_LT(icons->QueuedCount(), queued);
  EXPECT_GT(icons->QueuedCount(), 0u);  // a frame's budget is not the whole set
  for (int frame = 0; frame < 100 && icons->QueuedCount() > 0; ++frame) icons->Step();
  ASSERT_EQ(icons->QueuedCount(), 0u);
  const uint64_t version = engine::UiSystem::Get(world).Sprites().Version();

  const long long before = support::AllocationCount();
  for (int frame = 0; frame < 10; ++frame) {
    icons->Step();
    icons->Ensure("coin");
    icons->Ensure("mammoths");
  }
  EXPECT_EQ(support::AllocationCount() - before, 0);
  EXPECT_EQ(engine::UiSystem::Get(world).Sprites().Version(), version);  // nothing drawn again
}

TEST(IconSheet, IslandSimWritesEveryIconInOnePicture) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("icon-sheet-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string sheet = (dir / "icons.png").string();
  const std::string command = fmt::format("\"{}\" --seconds 0.1 --save-dir \"{}\" --icon-sheet \"{}\" 2>/dev/null",
                                          ISLAND_SIM_PATH, (dir / "save").string(), sheet);
  ASSERT_EQ(std::system(command.c_str()), 0);
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(engine::ReadPng(sheet, width, height, rgba, error)) << error;
  std::filesystem::remove_all(dir);
  // Three cells a row, each 144 px high: every vector icon and every model icon of icons.json.
  engine::World world;
  game::GameIcons& icons = game::GameIcons::Of(world);
  icons.LoadContent(kContent);
  const size_t count = icons.Names().size();
  EXPECT_EQ(width, 1008);
  EXPECT_EQ(height, static_cast<int>((count + 2) / 3) * 144);
  // The first cell is the coin on the navy card: gold in its middle.
  const uint8_t* middle = &rgba[(static_cast<size_t>(8 + 64) * width + 8 + 64) * 4];
  EXPECT_GT(middle[0], 180);
  EXPECT_GT(middle[1], 120);
  EXPECT_LT(middle[2], 120);
}

TEST(VectorIcons, EachNameDrawsItsOwnPictureAndOthersAreRefused) {
  std::vector<uint8_t> rgba;
  EXPECT_FALSE(game::DrawVectorIcon("volcano", 64, rgba));
  EXPECT_FALSE(game::DrawVectorIcon("coin", 4, rgba));
  EXPECT_TRUE(rgba.empty());
  // Any size draws the same shape: a 48 px coin covers what a 96 px one does.
  ASSERT_TRUE(game::DrawVectorIcon("coin", 48, rgba));
  const double small = Coverage(rgba);
  ASSERT_TRUE(game::DrawVectorIcon("coin", 96, rgba));
  EXPECT_NEAR(Coverage(rgba), small, 0.02);
  // Outline and rims: a coin has dark, mid and light texels, not one flat colour.
  int dark = 0, light = 0;
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i + 3] == 255) {
      const int brightness = rgba[i] + rgba[i + 1] + rgba[i + 2];
      dark += brightness < 250;
      light += brightness > 540;  // above the coin's gold
    }
  EXPECT_GT(dark, 100);
  EXPECT_GT(light, 50);
}

}  // namespace

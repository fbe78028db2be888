// The mesh library: recipe descriptions, palettes, the cache, and MeshRenderer lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_components.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"

namespace engine {
namespace {

using nlohmann::json;

// Checks how JSON descriptions turn into mesh recipes and recipes into shared meshes, first on a
// bare library and then through components and scene files in a World. Make and Error wrap
// MakeRecipe for descriptions that should pass and fail, using the palettes the constructor adds.
// The world tests use the library from MeshLibrary::Of, where a MeshRenderer keeps a description
// and Resolve finds its mesh. Palettes and recipes have to be added before a description that
// names them is resolved.
class MeshLibraryTest : public ::testing::Test {
 protected:
  MeshLibraryTest() {
    // Both palettes have "grass", in different colours, so a test can tell which one answered;
    // "roof" and "ice" are in one palette each.
    Palette island;
    island.Set("grass", {0.1f, 0.6f, 0.1f, 1.0f});
    island.Set("roof", {0.8f, 0.1f, 0.1f, 1.0f});
    library.AddPalette("island", island);
    Palette winter;
    winter.Set("grass", {0.9f, 0.9f, 1.0f, 1.0f});
    winter.Set("ice", {0.6f, 0.8f, 1.0f, 1.0f});
    library.AddPalette("winter", winter);
  }

  // A failure is recorded but doesn't stop the test, so the checks that follow may then run on a
  // recipe that was not filled in.
  MeshRecipe Make(const json& description) {
    MeshRecipe recipe;
    std::string error;
    EXPECT_TRUE(library.MakeRecipe(description, recipe, error)) << error;
    return recipe;
  }
  // Returns the message for a description that must be refused. With strict set, keys that are not
  // mesh parameters are errors too; Make leaves them ignored.
  std::string Error(const json& description, bool strict = false) {
    MeshRecipe recipe;
    std::string error;
    EXPECT_FALSE(library.MakeRecipe(description, recipe, error, strict));
    return error;
  }

  MeshLibrary library;
};

TEST_F(MeshLibraryTest, DescriptionsSetTheParameters) {
  const MeshRecipe cone = Make({{"mesh", "cone"}, {"radius", 2}, {"height", 3.5}, {"segments", 5},
                                {"color", "#ff0000"}, {"speed", 3}});  // "speed" is not ours
  EXPECT_EQ(cone.shape, MeshShape::Cone);
  EXPECT_FLOAT_EQ(cone.radius, 2.0f);
  EXPECT_FLOAT_EQ(cone.height, 3.5f);
  EXPECT_EQ(cone.segments, 5);
  // Pure red compares exactly, because 0 and 1 stay the same when a display colour is turned
  // linear.
  EXPECT_FLOAT_EQ(cone.color.r, 1.0f);
  EXPECT_FLOAT_EQ(cone.color.g, 0.0f);

  // A shape starts from its own usual sizes.
  const MeshRecipe island = Make({{"mesh", "island"}});
  EXPECT_FLOAT_EQ(island.radius, DefaultRecipe(MeshShape::Island).radius);
}

TEST_F(MeshLibraryTest, ColoursComeFromPalettesOrText) {
  struct Case {
    json reference;
    glm::vec3 expected;
  };
  // Palette entries come back with the numbers they were set with, while text and arrays are
  // display colours and get converted. "ice" is not in the island palette, so a bare name has to
  // be searched for beyond the first one.
  const Case cases[] = {
      {"island/roof", {0.8f, 0.1f, 0.1f}},
      {"winter/grass", {0.9f, 0.9f, 1.0f}},
      {"grass", {0.1f, 0.6f, 0.1f}},  // the first palette that has it
      {"ice", {0.6f, 0.8f, 1.0f}},
      {"#ffffff", {1.0f, 1.0f, 1.0f}},
      {json::array({0.5, 0.5, 0.5}), SrgbToLinear({0.5f, 0.5f, 0.5f})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference.dump());
    glm::vec4 color;
    std::string error;
    // Stops the test on failure, since color has no value to compare until ResolveColor succeeds.
    ASSERT_TRUE(library.ResolveColor(c.reference, color, error)) << error;
    EXPECT_NEAR(color.r, c.expected.r, 1e-5f);
    EXPECT_NEAR(color.g, c.expected.g, 1e-5f);
    EXPECT_NEAR(color.b, c.expected.b, 1e-5f);
  }
  // Display colours are turned linear: mid grey is much darker than half.
  EXPECT_NEAR(SrgbToLinear({0.5f, 0.5f, 0.5f}).r, 0.214f, 1e-3f);
  // The two conversions must undo each other: 0.9 becomes about 0.787 linear and comes back as
  // 0.9.
  EXPECT_NEAR(LinearToSrgb(SrgbToLinear({0.3f, 0.6f, 0.9f})).b, 0.9f, 1e-5f);
}

TEST_F(MeshLibraryTest, BadDescriptionsSayWhatIsWrong) {
  struct Case {
    json description;
    bool strict;
    const char* fragment;
  };
  // Only the last case needs strict: a known key with a bad value fails either way, but an unknown
  // key such as "colour" is otherwise let through.
  const Case cases[] = {
      {{{"radius", 2}}, false, "\"mesh\": missing"},
      {{{"mesh", "pyramid"}}, false, "no shape or recipe \"pyramid\""},
      {{{"mesh", 4}}, false, "\"mesh\": expected"},
      {{{"mesh", "box"}, {"size", json::array({1, 2})}}, false, "\"size\": expected [x, y, z]"},
      {{{"mesh", "box"}, {"size", "big"}}, false, "\"size\""},
      {{{"mesh", "cone"}, {"segments", 4.5}}, false, "\"segments\": expected a whole number"},
      {{{"mesh", "cone"}, {"radius", "wide"}}, false, "\"radius\": expected a number"},
      {{{"mesh", "island"}, {"seed", -1}}, false, "\"seed\""},
      {{{"mesh", "box"}, {"color", "island/sky"}}, false, "no palette entry \"island/sky\""},
      {{{"mesh", "box"}, {"color", "#12345"}}, false, "not a colour"},
      {{{"mesh", "box"}, {"colour", "#ffffff"}}, true, "\"colour\": not a mesh parameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description.dump());
    // If a description is wrongly accepted, the message should be empty and this check fails as
    // well. The second Error call runs only when the check fails, to print the full message.
    EXPECT_NE(Error(c.description, c.strict).find(c.fragment), std::string::npos)
        << Error(c.description, c.strict);
  }
}

TEST_F(MeshLibraryTest, NamedRecipesBuildOnEachOther) {
  std::string error;
  ASSERT_TRUE(library.AddRecipe("pine", {{"mesh", "cone"}, {"radius", 1}, {"height", 3},
                                         {"color", "grass"}}, error)) << error;
  ASSERT_TRUE(library.AddRecipe("tall_pine", {{"mesh", "pine"}, {"height", 5}}, error)) << error;
  // Three layers meet here: radius 1 and the grass colour come from "pine", height 5 from
  // "tall_pine" replaces the 3 below it, and segments 4 comes from this description.
  const MeshRecipe tall = Make({{"mesh", "tall_pine"}, {"segments", 4}});
  EXPECT_EQ(tall.shape, MeshShape::Cone);
  EXPECT_FLOAT_EQ(tall.radius, 1.0f);
  EXPECT_FLOAT_EQ(tall.height, 5.0f);
  EXPECT_EQ(tall.segments, 4);
  EXPECT_NEAR(tall.color.g, 0.6f, 1e-5f);

  // A recipe file is strict: a typo is reported rather than silently ignored.
  EXPECT_FALSE(library.AddRecipe("typo", {{"mesh", "cone"}, {"hieght", 2}}, error));
  EXPECT_FALSE(library.HasRecipe("typo"));
  // A loop is caught, not followed for ever; the good recipe it tried to replace stays.
  EXPECT_FALSE(library.AddRecipe("pine", {{"mesh", "tall_pine"}}, error));
  // The loop would be pine to tall_pine and back to pine, so it has to be found while adding,
  // before the old "pine" is replaced.
  EXPECT_NE(error.find("loop"), std::string::npos) << error;
  EXPECT_EQ(Make({{"mesh", "pine"}}).height, 3.0f);
}

TEST_F(MeshLibraryTest, EqualRecipesShareOneMesh) {
  const Mesh* a = library.Get(Make({{"mesh", "box"}, {"size", json::array({1, 2, 3})}}));
  const Mesh* b = library.Get(Make({{"mesh", "box"}, {"size", json::array({1, 2, 3})},
                                    {"radius", 7}}));  // a box ignores radius
  const Mesh* c = library.Get(Make({{"mesh", "box"}, {"size", json::array({1, 2, 4})}}));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Three lookups leave two meshes, so parameters the shape doesn't use must not count when
  // recipes are compared.
  EXPECT_EQ(library.MeshCount(), 2u);
  EXPECT_EQ(library.MeshById(a->id), a);
  EXPECT_EQ(library.MeshById(c->id), c);
  // Six faces of two triangles each.
  EXPECT_EQ(a->data.TriangleCount(), 12u);
}

TEST(MeshLibraryFiles, BadFilesAreNamedAndSkipped) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("island-meshes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "palettes");
  std::filesystem::create_directories(dir / "meshes");
  // Each temporary stream closes at the end of its statement, so the files are complete on disk
  // before LoadContent reads them.
  std::ofstream(dir / "palettes" / "a_good.json") << R"({"colors": {"leaf": "#00ff00"}})";
  std::ofstream(dir / "palettes" / "b_bad.json") << R"({"colors": {"leaf": "green"}})";
  // "bush" uses a colour that only a_good.json supplies, and shares its file with a bad recipe,
  // which must not take it down too.
  std::ofstream(dir / "meshes" / "props.json")
      << R"({"recipes": {"bush": {"mesh": "sphere", "color": "leaf"},
                         "broken": {"mesh": "sphere", "rings": "many"}}})";
  std::ofstream(dir / "meshes" / "torn.json") << R"({"recipes": {)";

  LogCapture log;
  MeshLibrary library;
  // False means that something failed, not that nothing was loaded: the good palette and recipe
  // are still there below.
  EXPECT_FALSE(library.LoadContent(dir));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "b_bad.json: colour \"leaf\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "props.json: recipe \"broken\": field \"rings\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "torn.json: is not valid JSON"));
  EXPECT_NE(library.FindPalette("a_good"), nullptr);
  EXPECT_EQ(library.FindPalette("b_bad"), nullptr);
  EXPECT_TRUE(library.HasRecipe("bush"));
  EXPECT_FALSE(library.HasRecipe("broken"));
  // The checks above are all EXPECT, which don't leave the test early, so the directory is removed
  // even when one fails.
  std::filesystem::remove_all(dir);
}

// ---- MeshRenderer in a world ----

TEST(MeshRendererTest, ListedWhileActiveAndResolvedOnce) {
  World world;
  MeshLibrary& library = MeshLibrary::Of(world);
  EXPECT_EQ(&MeshLibrary::Of(world), &library);

  SceneObject* tree = world.CreateObject("Tree");
  auto* renderer = tree->AddComponent<MeshRenderer>();
  renderer->SetDescription({{"mesh", "cone"}, {"segments", 5}});
  ASSERT_EQ(library.Renderers().size(), 1u);
  const Mesh* mesh = renderer->Resolve();
  ASSERT_NE(mesh, nullptr);
  // Five segments give five side triangles and five for the base.
  EXPECT_EQ(mesh->data.TriangleCount(), 10u);
  EXPECT_EQ(renderer->Resolve(), mesh);

  // A renderer is listed only while its object is active and the component itself is enabled, so
  // each switch is turned off alone.
  tree->SetActive(false);
  EXPECT_TRUE(library.Renderers().empty());
  tree->SetActive(true);
  renderer->SetEnabled(false);
  EXPECT_TRUE(library.Renderers().empty());
  renderer->SetEnabled(true);
  EXPECT_EQ(library.Renderers().size(), 1u);
  world.DestroyImmediate(tree);
  // The world is not stepped after the destruction, so the renderer must leave the list within
  // that call.
  EXPECT_TRUE(library.Renderers().empty());
}

TEST(MeshRendererTest, AnUnknownRecipeLogsOnceAndDrawsNothing) {
  World world;
  SceneObject* object = world.CreateObject("Statue");
  auto* renderer = object->AddComponent<MeshRenderer>();
  renderer->SetDescription({{"mesh", "statue_of_me"}});
  LogCapture log;
  EXPECT_EQ(renderer->Resolve(), nullptr);
  EXPECT_EQ(renderer->Resolve(), nullptr);
  // Two failed lookups give one log line: a renderer resolved every frame would otherwise flood
  // the log.
  EXPECT_EQ(log.Count("MeshRenderer on \"Statue\": field \"mesh\": no shape or recipe"), 1u);
  // Once the recipe exists, a new description finds it.
  std::string error;
  ASSERT_TRUE(MeshLibrary::Of(world).AddRecipe("statue_of_me", {{"mesh", "box"}}, error));
  // The text is the same as before, so setting an equal description must also clear the earlier
  // failure.
  renderer->SetDescription({{"mesh", "statue_of_me"}});
  EXPECT_NE(renderer->Resolve(), nullptr);
}

// A scene names its meshes; a bad parameter fails the load and says where.
TEST(MeshRendererTest, SceneFilesLoadMeshesAndNameBadFields) {
  World world;
  ComponentRegistry registry;
  RegisterRenderComponents(registry);
  Palette palette;
  palette.Set("leaf", {0.0f, 0.5f, 0.0f, 1.0f});
  // Has to come before LoadText, because a colour that can't be found fails the load.
  MeshLibrary::Of(world).AddPalette("island", palette);
  SceneLoader loader(world, registry);

  const LoadResult good = loader.LoadText(R"({"objects": [{"id": "bush", "components": [
      {"type": "MeshRenderer", "mesh": "sphere", "radius": 2, "color": "leaf",
       "tint": "#ff0000"}]}]})", "scenes/good.json");
  // Stops here on failure, as roots.at(0) below needs a loaded object.
  ASSERT_TRUE(good.ok) << (good.errors.empty() ? "" : good.errors.front());
  auto* renderer = good.roots.at(0)->GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->tint, glm::vec4(1, 0, 0, 1));
  ASSERT_NE(renderer->Resolve(), nullptr);
  // The sphere rests on its origin rather than being centred there, so radius 2 puts its top at y
  // = 4.
  EXPECT_NEAR(renderer->Resolve()->data.boundsMax.y, 4.0f, 1e-4f);

  struct Case {
    const char* component;
    const char* message;
  };
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "sphere", "radius": "big"})",
       "scenes/bad.json: object \"rock\": field \"radius\": expected a number"},
      {R"({"type": "MeshRenderer", "mesh": "sphere", "color": "island/bark"})",
       "field \"color\": no palette entry \"island/bark\""},
      {R"({"type": "MeshRenderer", "mesh": "boulder"})",
       "field \"mesh\": no shape or recipe \"boulder\""},
      {R"({"type": "MeshRenderer", "mesh": "sphere", "tint": "reddish"})", "field \"tint\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    LogCapture log;
    // The component's JSON is spliced into a one-object scene, so each case differs only in the
    // field at fault.
    const LoadResult bad = loader.LoadText(
        std::string(R"({"objects": [{"id": "rock", "components": [)") + c.component + "]}]}",
        "scenes/bad.json");
    EXPECT_FALSE(bad.ok);
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_NE(bad.errors.front().find(c.message), std::string::npos) << bad.errors.front();
  }
}

}  // namespace
}  // namespace engine

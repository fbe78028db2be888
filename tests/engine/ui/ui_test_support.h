// Builds small interfaces in code for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/object/world.h"
#include "engine/ui/ui_components.h"

namespace engine::test {

// A world with one canvas (reference 1080 x 1920) on a screen of the given size.
class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(glm::vec2 screen = {1080.0f, 1920.0f}) {
    ui.SetScreenSize(screen);
    canvasObject = world.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }

  // A child placed by its top-left corner and size in the parent (anchors and pivot top-left).
  SceneObject* Box(const std::string& name, SceneObject* parent, UiRect rect) {
    SceneObject* object = world.CreateObject(name, parent ? parent : canvasObject);
    UiTransform& t = UiTransform::Of(*object);
    t.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    t.SetPivot({0.0f, 0.0f});
    t.SetAnchoredPosition(rect.Min());
    t.SetSizeDelta(rect.Size());
    return object;
  }

  // A box with a flat image (a raycast target).
  SceneObject* Panel(const std::string& name, SceneObject* parent, UiRect rect) {
    SceneObject* object = Box(name, parent, rect);
    object->AddComponent<Image>();
    return object;
  }

  Button* MakeButton(const std::string& name, SceneObject* parent, UiRect rect) {
    return Panel(name, parent, rect)->AddComponent<Button>();
  }

  World world;
  UiSystem& ui = UiSystem::Get(world);
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

// Counts a signal's raises.
struct Counter {
  int count = 0;
  void operator()() { ++count; }
};

}  // namespace engine::test

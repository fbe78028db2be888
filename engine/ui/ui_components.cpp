/*
 * Ties each UI component type to the name that scene files use for it, with one Register call per
 * type on the registry the caller passes in. The strings are a contract with saved scenes:
 * renaming one here means renaming it in the scenes too, even if the class keeps its name.
 */
#include "engine/ui/ui_components.h"

#include "engine/scene/component_registry.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<UiTransform>("UiTransform");
  registry.Register<Canvas>("Canvas");
  registry.Register<LandscapeLayout>("LandscapeLayout");
  registry.Register<Image>("Image");
  registry.Register<TextureImage>("TextureImage");
  registry.Register<Label>("Label");
  registry.Register<Button>("Button");
  registry.Register<Slider>("Slider");
  registry.Register<Toggle>("Toggle");
  registry.Register<InputField>("InputField");
  registry.Register<ToggleGroup>("ToggleGroup");
  registry.Register<Dropdown>("Dropdown");
  registry.Register<ScrollView>("ScrollView");
  registry.Register<OpacityGroup>("OpacityGroup");
  registry.Register<VerticalLayout>("VerticalLayout");
  registry.Register<GridLayout>("GridLayout");
  registry.Register<WorldAnchor>("WorldAnchor");
  registry.Register<PointerEvents>("PointerEvents");
}

}  // namespace engine

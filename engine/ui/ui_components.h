// ui_components.h - every UI component, and their names for scene files.
//
//   ComponentRegistry registry;
//   RegisterUiComponents(registry);   // "UiTransform", "Canvas", "Image", "Label", ...
//
// Scene files name them as: UiTransform, Canvas, Image, Label, Button, Slider, Toggle,
// ToggleGroup, Dropdown, ScrollView, OpacityGroup, VerticalLayout, GridLayout,
// WorldAnchor, PointerEvents, LandscapeLayout. Each reads its fields in its Load (see its header).
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/landscape_layout.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture_image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_interactive.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/world_anchor.h"

namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine

// dropdown.h - a control that shows one of several options and opens a list to pick one.
//
// A click opens the list: a panel under the dropdown (above it when there is no room below)
// with one row per option, put on top of everything in the dropdown's canvas, with a
// transparent blocker behind it that closes the list when anything else is pressed. A click
// on a row sets the value and closes the list. The objects are named for scripts and tests:
// "Dropdown Blocker", "Dropdown List" and its rows "Item 0", "Item 1", ... each with a
// "Label" child. onValueChanged(index) comes whenever the value changes. The caption label
// shows the chosen option. With no options the value is -1.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_interactive.h"

namespace engine {

class Label;
class SceneObject;

class Dropdown final : public UiSelectable {
 public:
  Signal<int> onValueChanged;

  const std::vector<std::string>& Options() const { return options_; }
  void SetOptions(std::vector<std::string> options);  // keeps the value when still in range
  int Value() const { return value_; }
  void SetValue(int index);  // clamped to the options
  void SetValueWithoutNotify(int index);
  Label* Caption() const;
  void SetCaption(Label* caption);

  bool IsOpen() const;
  void Open();
  void Close();

  // The list's look.
  float itemHeight = 0.0f;  // 0: the dropdown's own height
  float fontSize = 36.0f;
  glm::vec4 listColor{0.12f, 0.14f, 0.18f, 0.96f};
  glm::vec4 itemColor{1.0f, 1.0f, 1.0f, 0.0f};
  glm::vec4 selectedItemColor{1.0f, 1.0f, 1.0f, 0.15f};
  glm::vec4 textColor{1.0f};

  void Load(Fields& fields) override;

 protected:
  bool WantsPress() const override { return true; }
  void OnPointerClick(const PointerInfo& pointer) override;
  void OnControlEnabled() override;
  void OnControlDisabled() override;

 private:
  int ClampIndex(int index) const;
  void Apply(int index, bool notify);
  void ShowCaption();

  std::vector<std::string> options_;
  int value_ = -1;
  Handle<Label> caption_;
  Handle<SceneObject> list_;
  Handle<SceneObject> blocker_;
};

}  // namespace engine

// card_texts.h - the localized texts of a window or popup card, set from the copy's root.
//
// A template copy can add components only to its root, so the card's labels take their keys
// from this component there:
//   { "id": "shop", "template": "ui/WindowCard",
//     "components": [ { "type": "CardTexts", "title": "Shop.Title" } ] }
// Fields (each a localization key; absent: that label keeps the template's text):
//   title        "Card/Title"
//   text         "Card/Text"                (popups)
//   button       "Card/MainButton/Label"    (popups)
//   videoButton  "Card/VideoButton/Label"   (popups); "showVideoButton" (false) shows the
//                second "watch a video" button at all
// The texts follow language changes. A key the tables lack shows as the key (logged once by
// the localization service).
#pragma once

#include <string>

#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace game {

class CardTexts : public engine::Component {
 public:
  std::string title;
  std::string text;
  std::string button;
  std::string videoButton;
  bool showVideoButton = false;

  // Sets every label again in the current language.
  void Apply();

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void SetLabel(const char* path, const std::string& key);

  engine::SubscriptionId subscription_ = 0;
};

}  // namespace game

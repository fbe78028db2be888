// localized_rich_text.h - keeps one rich-text label translated and in a font of the current
// language.
//
// Authored fields: "LocalizationKey" (empty: the label keeps its authored text), "args" (the
// texts for {0}, {1}, ...), "text" (the authored text) and "font" (the authored font name).
// When it starts it translates the label and follows every language change until destroyed.
// The label itself is not drawn by this component: `text` and `fontName` are what the label
// shows, and the UI label binds to them.
//
// Font rule: when the current font is one of the current language's fonts it stays, otherwise
// the label switches to that language's first font (also for a label with no key).
#pragma once

#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace game {

class LocalizationData;
class LocalizationManager;

class LocalizedRichText : public engine::Component {
 public:
  std::string LocalizationKey;    // the text's key; empty keeps `text` as authored
  std::vector<std::string> args;  // the format arguments; empty for none
  std::string text;               // what the label shows
  std::string fontName;           // the font the label uses

  // The service to translate with; the world's when not set. It must
  // outlive this component.
  void SetManager(LocalizationManager* manager) { manager_ = manager; }
  // Translates the label and fixes its font. Does nothing while no language list is loaded.
  void Localize();
  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  LocalizationManager& Manager() const;

  LocalizationManager* manager_ = nullptr;
  const LocalizationData* languages_ = nullptr;  // the language list, once found
  engine::SubscriptionId subscription_ = 0;      // to LocalizationChanged; 0 when none
};

}  // namespace game

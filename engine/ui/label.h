// label.h - text in a rectangle.
//
//   label->SetText("<b>1.2K</b> coins<br><link=\"shop\">Shop</link>");
//   label->SetFontSize(48);                       // canvas units (em size)
//   label->SetAlignment(UiAlignment::Center);
//   label->SetAutoSize(true); label->SetSizeRange(24, 64);
//
// The text is rich text by default (see rich_text.h for the tags; a malformed tag shows as
// text). It wraps at the rectangle's width when word wrap is on; lines that don't fit run
// past the bottom. With auto-size on, the label picks the largest font size between the
// minimum and the maximum at which the text fits the rectangle (the minimum when nothing
// fits); <size=N> spans shrink with it (N is read as meant at the maximum). Preferred sizes (for layout groups and for code that
// sizes a rectangle to its text) are measured at the font size (the maximum with auto-size).
//
// Setting the same text again costs nothing; a new text is parsed and laid out again at the
// next layout. Labels are not raycast targets unless asked (a label with links that should
// be clicked is one: put a PointerEvents on it and ask LinkAt in its onClick).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class Label final : public UiGraphic {
 public:
  Label() : UiGraphic(false) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  // The rounded face (numbers and titles; scene field "font": "rounded" or "regular").
  bool Rounded() const { return rounded_; }
  void SetRounded(bool rounded);
  UiAlignment Alignment() const { return alignment_; }
  void SetAlignment(UiAlignment alignment);
  bool WordWrap() const { return wrap_; }
  void SetWordWrap(bool wrap);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  float MinSize() const { return minSize_; }
  float MaxSize() const { return maxSize_; }
  void SetSizeRange(float minSize, float maxSize);
  bool RichTextEnabled() const { return richText_; }
  void SetRichText(bool richText);
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);

  // ---- measured ----
  // The size chosen by auto-size (or the font size), as of the last layout.
  float EffectiveFontSize() const { return effectiveSize_; }
  int LineCount() const { return static_cast<int>(layout_.lines.size()); }
  // The text's size with no wrapping (width) and wrapped at `width` (height), canvas units.
  float PreferredWidth();
  float PreferredHeight(float width);
  float PreferredHeight();  // at the rectangle's current width
  // The parsed text (visible characters, styles and links).
  const RichText& Parsed();

  // The link under a screen point: its index in Parsed().links, or -1 (also when the label
  // isn't shown). LinkIdAt gives its id, or an empty view.
  int LinkAt(glm::vec2 screenPoint);
  std::string_view LinkIdAt(glm::vec2 screenPoint);

  void Load(Fields& fields) override;

 protected:
  void Prepare(UiPassContext& context, UiTransform& node) override;
  void Emit(UiPassContext& context, const UiTransform& node) const override;

 private:
  struct Glyph {
    glm::vec2 position;   // top-left, from the rectangle's top-left, canvas units
    glm::vec2 size;       // canvas units
    glm::vec2 uv0, uv1;   // atlas texels
    uint16_t style;       // into parsed_.styles
  };
  struct LinkBox {
    UiRect box;  // from the rectangle's top-left, canvas units
    int link;
  };

  void ParseIfNeeded();
  void Changed();
  // Takes up the UI system's text scale (the player's larger text); a change lays out again.
  void FollowTextScale();
  // The size the text is laid out at before auto-size shrinks it, text scale included.
  float TopSize() const { return (autoSize_ ? maxSize_ : fontSize_) * textScale_; }
  TextLayoutSettings SettingsAt(float size, float width) const;
  float ChooseSize(FontLibrary& fonts, glm::vec2 box);
  void BuildGlyphs(UiPassContext& context, glm::vec2 box);

  std::string text_;
  float fontSize_ = 36.0f;
  bool bold_ = false;
  bool rounded_ = false;
  UiAlignment alignment_ = UiAlignment::TopLeft;
  bool wrap_ = true;
  bool autoSize_ = false;
  float minSize_ = 10.0f;
  float maxSize_ = 72.0f;
  bool richText_ = true;
  float lineSpacing_ = 1.0f;

  RichText parsed_;
  bool parseDirty_ = true;
  bool layoutDirty_ = true;   // settings or text changed since the glyphs were built
  TextLayout layout_;         // of the drawn text
  TextLayout scratch_;        // for measuring
  std::vector<Glyph> glyphs_;
  std::vector<LinkBox> links_;
  float effectiveSize_ = 36.0f;
  glm::vec2 builtBox_{-1.0f};  // the rectangle size the glyphs were built for
  float builtScale_ = 0.0f;
  float textScale_ = 1.0f;     // UiSystem::TextScale() as last seen
  uint64_t builtAtlas_ = ~0ull;
  float preferredWidth_ = -1.0f;  // cached; -1 unknown
  float preferredHeightWidth_ = -1.0f;
  float preferredHeight_ = 0.0f;
};

}  // namespace engine

// text_layout.h - breaking parsed text into lines and placing each character.
//
//   TextLayout layout;
//   LayoutText(richText, {.fontSize = 40, .maxWidth = 600}, fonts, layout);
//   layout.width, layout.height, layout.lines[i], layout.chars[j].x ...
//
// Units are whatever the font size is given in (the UI uses canvas units). Lines break at
// '\n', and with wrapping on, after spaces and around Chinese, Japanese and Korean
// characters; a word wider than the whole line is split between characters. Spaces at the
// end of a line hang past the edge and don't count in its width. Each line is as tall as
// its largest character (line height from the font, times lineSpacing).
// The arrays of `out` keep their capacity, so laying out again allocates nothing once they
// have grown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/font_library.h"
#include "engine/ui/rich_text.h"

namespace engine {

struct TextLayoutSettings {
  float fontSize = 36.0f;
  bool bold = false;        // the whole text bold (<b> adds bold to a span)
  bool rounded = false;     // the rounded face (numbers and titles)
  bool wrap = true;
  float maxWidth = 1e30f;   // the wrapping width
  float lineSpacing = 1.0f; // line height multiplier
  float tagScale = 1.0f;    // multiplies <size=N> values (auto-size shrinks them with the text)
};

struct PlacedChar {
  float x = 0.0f;        // pen position from the left edge of its line
  float advance = 0.0f;
  float size = 0.0f;     // its font size
  uint32_t line = 0;
  bool bold = false;
  bool rounded = false;
};

struct TextLine {
  uint32_t first = 0;     // index of its first character
  uint32_t count = 0;
  float width = 0.0f;     // without trailing spaces
  float top = 0.0f;       // from the top of the text
  float height = 0.0f;
  float baseline = 0.0f;  // from the top of the text
};

struct TextLayout {
  std::vector<PlacedChar> chars;  // one per RichText code point
  std::vector<TextLine> lines;    // none for an empty text
  float width = 0.0f;             // the widest line
  float height = 0.0f;            // all lines

  void Clear() {
    chars.clear();
    lines.clear();
    width = height = 0.0f;
  }
};

void LayoutText(const RichText& text, const TextLayoutSettings& settings, FontLibrary& fonts, TextLayout& out);

}  // namespace engine

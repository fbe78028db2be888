// rich_text.h - the label's small markup language.
//
//   Coins: <color=#FFD700><b>1.2K</b></color><br>Tap <link="privacy">here</link>
//
// Tags (names are case-insensitive):
//   <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>    colour of the enclosed text
//   <b> ... </b>                                         bold face
//   <size=N> ... </size>                                 font size N (canvas units, N > 0)
//   <br> (or <br/>)                                      line break, like "\n"
//   <link="id"> ... </link> (or <link=id>)               a clickable span, found by LinkAt
// Tags nest; an opening tag that is never closed lasts to the end of the text. Anything that
// is not exactly one of these - an unknown name, a bad colour or size, a closing tag with
// nothing open, a link inside a link, a '<' with no '>' - is shown as plain text, so a typo
// in a translation is visible on screen instead of breaking the label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// The style of a span of characters.
struct TextStyle {
  glm::vec4 color{1.0f};   // only used when hasColor; otherwise the label's colour shows
  bool hasColor = false;
  bool bold = false;
  float size = 0.0f;       // 0: the label's font size
  int link = -1;           // index into RichText::links, -1 outside links
  bool operator==(const TextStyle&) const = default;
};

// A run of characters that share one style (for tests and tools; layout reads the arrays).
struct TextRun {
  std::string text;  // UTF-8
  TextStyle style;
};

struct RichText {
  std::vector<uint32_t> codepoints;  // the visible characters; '\n' for every line break
  std::vector<uint16_t> styleIndex;  // per code point, into styles
  std::vector<TextStyle> styles;     // styles[0] is always the plain style
  std::vector<std::string> links;    // link ids by index, in order of appearance

  // Keeps the capacity of every array.
  void Clear();
  std::string PlainText() const;
  void Runs(std::vector<TextRun>& out) const;
  const TextStyle& StyleAt(size_t i) const { return styles[styleIndex[i]]; }
};

// Parses `markup` into `out` (cleared first). With `richText` false every character is
// literal and only '\n' breaks lines. Never fails: malformed tags become text.
void ParseRichText(std::string_view markup, RichText& out, bool richText = true);

}  // namespace engine

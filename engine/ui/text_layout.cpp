/*
 * Turns parsed text into positioned characters and lines in one pass. LayoutText moves a pen along
 * the current line and remembers the last place where it may break; when a character would cross
 * the wrapping width, it closes the line there. LineBuilder::EndLine then measures the finished
 * range and stacks it under the earlier lines, so the x positions in that range must be final
 * before it is called.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

namespace engine {
namespace {

constexpr size_t kNoBreak = static_cast<size_t>(-1);

bool IsBreakingSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

class LineBuilder {
 public:
  LineBuilder(const RichText& text, const TextLayoutSettings& settings, const FontMetrics& metrics, TextLayout& out)
      : text_(text), settings_(settings), metrics_(metrics), out_(out) {}

  // Closes the line holding characters [first, end).
  void EndLine(size_t first, size_t end) {
    TextLine line;
    line.first = static_cast<uint32_t>(first);
    line.count = static_cast<uint32_t>(end - first);
    line.top = out_.height;
    float size = 0.0f;
    for (size_t j = first; j < end; ++j) {
      PlacedChar& c = out_.chars[j];
      c.line = static_cast<uint32_t>(out_.lines.size());
      size = std::max(size, c.size);
      // Spaces and the newline are skipped, so the width ends at the last visible character.
      if (!IsBreakingSpace(text_.codepoints[j]) && text_.codepoints[j] != '\n')
        line.width = std::max(line.width, c.x + c.advance);
    }
    // An empty line, such as the one after a final newline, has no character to take a size from.
    if (size <= 0.0f) size = settings_.fontSize;
    line.height = size * metrics_.LineHeight() * settings_.lineSpacing;
    line.baseline = line.top + size * (metrics_.ascent + metrics_.lineGap * 0.5f) * settings_.lineSpacing;
    out_.height += line.height;
    out_.width = std::max(out_.width, line.width);
    out_.lines.push_back(line);
  }

 private:
  const RichText& text_;
  const TextLayoutSettings& settings_;
  const FontMetrics& metrics_;
  TextLayout& out_;
};

}  // namespace

void LayoutText(const RichText& text, const TextLayoutSettings& settings, FontLibrary& fonts, TextLayout& out) {
  out.Clear();
  const size_t n = text.codepoints.size();
  out.chars.resize(n);
  if (n == 0) return;
  LineBuilder lines(text, settings, fonts.Metrics(), out);

  size_t lineStart = 0;
  size_t breakAt = kNoBreak;  // the first character of the next line, if we break at the last chance
  float x = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t cp = text.codepoints[i];
    const TextStyle& style = text.StyleAt(i);
    PlacedChar& c = out.chars[i];
    c.size = style.size > 0.0f ? style.size * settings.tagScale : settings.fontSize;
    c.bold = settings.bold || style.bold;
    c.rounded = settings.rounded;
    if (cp == '\n') {
      c.x = x;
      c.advance = 0.0f;
      lines.EndLine(lineStart, i + 1);
      lineStart = i + 1;
      x = 0.0f;
      breakAt = kNoBreak;
      continue;
    }
    const GlyphInfo& glyph = fonts.Find(cp, c.bold, c.rounded);
    const float advance = glyph.advance * c.size;
    const bool space = IsBreakingSpace(cp);
    if (settings.wrap && !space) {
      // A wide glyph allows a break before itself; the end of the loop also allows one after it.
      if (glyph.wide && i > lineStart) breakAt = i;
      // Repeats because the moved word may itself be too wide; with breakAt cleared, the next pass
      // splits it at this character.
      while (x + advance > settings.maxWidth && i > lineStart) {
        if (breakAt != kNoBreak && breakAt > lineStart && breakAt <= i) {
          // Move the last word down to a new line.
          lines.EndLine(lineStart, breakAt);
          // With width 100 and advances of 20, the second b of "aaa bbb" would end at 120. The
          // first b, at 80, moves to 0 and the pen from 100 to 20. When the break is at i itself,
          // its x is not set yet, so the pen position is used.
          const float shift = breakAt < i ? out.chars[breakAt].x : x;
          for (size_t j = breakAt; j < i; ++j) out.chars[j].x -= shift;
          x -= shift;
          lineStart = breakAt;
          breakAt = kNoBreak;
        } else {
          lines.EndLine(lineStart, i);  // a word wider than the line: split it here
          lineStart = i;
          x = 0.0f;
        }
      }
    }
    c.x = x;
    c.advance = advance;
    x += advance;
    if (space || glyph.wide) breakAt = i + 1;
  }
  lines.EndLine(lineStart, n);
}

}  // namespace engine

/*
 * Turns markup into one code point and one style index per visible character, with the styles
 * themselves kept once in a table. ParseRichText offers each closed tag to Parser::Tag, which
 * updates the open-tag state or refuses it, and a refused tag is shown as text. A style tag only
 * marks the style as changed; the next Char looks it up, so tags with no text between them add
 * nothing to the table.
 */
#include "engine/ui/rich_text.h"

#include "engine/core/hex_color.h"

#include <cctype>
#include <charconv>

#include "engine/core/number_chars.h"
#include "engine/ui/utf8.h"

namespace engine {

void RichText::Clear() {
  codepoints.clear();
  styleIndex.clear();
  styles.clear();
  links.clear();
}

std::string RichText::PlainText() const {
  std::string out;
  for (uint32_t cp : codepoints) AppendUtf8(out, cp);
  return out;
}

void RichText::Runs(std::vector<TextRun>& out) const {
  out.clear();
  for (size_t i = 0; i < codepoints.size(); ++i) {
    const TextStyle& style = StyleAt(i);
    // Styles are compared by value, link index included, so neighbouring links stay separate runs
    // even when they look alike.
    if (out.empty() || !(out.back().style == style)) out.push_back({{}, style});
    AppendUtf8(out.back().text, codepoints[i]);
  }
}

namespace {

// Only the tag is lowered, so `name` has to be given in lower case.
bool TagNameIs(std::string_view tag, std::string_view name) {
  if (tag.size() != name.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tag[i])) != name[i]) return false;
  return true;
}



bool ParseSize(std::string_view v, float& out) {
  float value = 0.0f;
  const auto result = engine::FromChars(v.data(), v.data() + v.size(), value);
  // The whole value must be a number: "12px" is refused.
  if (result.ec != std::errc() || result.ptr != v.data() + v.size()) return false;
  // Written as a negation so that NaN is refused too.
  if (!(value > 0.0f) || value > 1000.0f) return false;
  out = value;
  return true;
}

std::string_view Unquote(std::string_view v) {
  // The length check keeps a single quote character from matching itself as both ends.
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    return v.substr(1, v.size() - 2);
  return v;
}

// Each kind of tag has its own state, so tags may close out of order: in
// "<b><color=#FF0000>x</b>y" the y is still red but no longer bold.
class Parser {
 public:
  // Style 0 must exist before the first Char: current_ starts at 0 and is not dirty, so plain text
  // uses it without a lookup.
  explicit Parser(RichText& out) : out_(out) { out_.styles.push_back({}); }

  void Char(uint32_t cp) {
    if (styleDirty_) {
      current_ = FindOrAddStyle();
      styleDirty_ = false;
    }
    out_.codepoints.push_back(cp);
    out_.styleIndex.push_back(current_);
  }

  // True when `inner` (the text between '<' and '>') is a tag we understand; applies it.
  bool Tag(std::string_view inner) {
    if (TagNameIs(inner, "b")) {
      ++bold_;
      return Changed();
    }
    if (TagNameIs(inner, "/b")) {
      if (bold_ == 0) return false;
      --bold_;
      return Changed();
    }
    if (TagNameIs(inner, "br") || TagNameIs(inner, "br/") || TagNameIs(inner, "br /")) {
      Char('\n');
      return true;
    }
    if (TagNameIs(inner, "/color")) {
      if (colors_.empty()) return false;
      colors_.pop_back();
      return Changed();
    }
    if (TagNameIs(inner, "/size")) {
      if (sizes_.empty()) return false;
      sizes_.pop_back();
      return Changed();
    }
    if (TagNameIs(inner, "/link")) {
      if (link_ < 0) return false;
      link_ = -1;
      return Changed();
    }
    const size_t eq = inner.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view name = inner.substr(0, eq);
    const std::string_view value = Unquote(inner.substr(eq + 1));
    if (TagNameIs(name, "color")) {
      glm::vec4 color;
      if (!ParseHexColor(value, color)) return false;
      colors_.push_back(color);
      return Changed();
    }
    if (TagNameIs(name, "size")) {
      float size = 0.0f;
      if (!ParseSize(value, size)) return false;
      sizes_.push_back(size);
      return Changed();
    }
    if (TagNameIs(name, "link")) {
      // Each accepted link gets a new entry, even for an id used before, so two links with one id
      // keep different indexes.
      if (link_ >= 0 || value.empty()) return false;
      link_ = static_cast<int>(out_.links.size());
      out_.links.emplace_back(value);
      return Changed();
    }
    return false;
  }

 private:
  bool Changed() {
    styleDirty_ = true;
    return true;
  }

  uint16_t FindOrAddStyle() {
    TextStyle s;
    s.hasColor = !colors_.empty();
    if (s.hasColor) s.color = colors_.back();
    s.bold = bold_ > 0;
    s.size = sizes_.empty() ? 0.0f : sizes_.back();
    s.link = link_;
    // Text after a closing tag usually returns to an earlier style and reuses its index here.
    for (size_t i = 0; i < out_.styles.size(); ++i)
      if (out_.styles[i] == s) return static_cast<uint16_t>(i);
    // Indexes are 16 bits wide, so the table must not outgrow them.
    if (out_.styles.size() >= 0xFFFF) return current_;  // absurd markup: keep the last style
    out_.styles.push_back(s);
    return static_cast<uint16_t>(out_.styles.size() - 1);
  }

  RichText& out_;
  std::vector<glm::vec4> colors_;
  std::vector<float> sizes_;
  int bold_ = 0;
  int link_ = -1;
  uint16_t current_ = 0;
  bool styleDirty_ = false;
};

}  // namespace

void ParseRichText(std::string_view markup, RichText& out, bool richText) {
  out.Clear();
  Parser parser(out);
  size_t i = 0;
  while (i < markup.size()) {
    if (richText && markup[i] == '<') {
      // The tag ends at the next '>' unless another '<' comes first.
      size_t end = i + 1;
      while (end < markup.size() && markup[end] != '>' && markup[end] != '<') ++end;
      if (end < markup.size() && markup[end] == '>' && parser.Tag(markup.substr(i + 1, end - i - 1))) {
        i = end + 1;
        continue;
      }
      // Only the '<' is consumed. The rest is scanned again, so in "<x <b>hi" the first '<' is
      // shown and the <b> still works.
      parser.Char('<');
      ++i;
      continue;
    }
    if (markup[i] == '\r') {  // "\r\n" counts as one break
      ++i;
      continue;
    }
    // The decoder moves i past the bytes it read.
    parser.Char(DecodeUtf8(markup, i));
  }
}

}  // namespace engine

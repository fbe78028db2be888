/*
 * Turns a string into positioned glyph quads and draws them through the UI batcher. Setters store
 * a value and mark work dirty; parsing, measuring and glyph building wait until someone needs the
 * result. Drawing has two stages: Prepare parses, picks a size and rebuilds the glyph list when
 * something it depends on has changed, then Emit replays that list with the current transform and
 * colours. Measuring calls share the parsed text but lay it out into a scratch layout, so they
 * leave the drawn one alone. Link hit tests use boxes gathered during the glyph build.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/font_library.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/ui_batch.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace engine {

// ---- settings ----------------------------------------------------------------------------

void Label::FollowTextScale() {
  // Without a UI system the scale falls back to 1. A new scale drops the cached measurements as
  // well as the layout, so callers run this before they trust a cached width or height.
  const UiSystem* ui = UiSystem::Find(GetWorld());
  const float scale = ui ? ui->TextScale() : 1.0f;
  if (scale == textScale_) return;
  textScale_ = scale;
  layoutDirty_ = true;
  preferredWidth_ = -1.0f;
  preferredHeightWidth_ = -1.0f;
}

// Shared tail of the setters. It leaves parseDirty_ alone, since size, face or alignment changes
// don't alter the parsed text; SetText and SetRichText raise that flag themselves.
void Label::Changed() {
  layoutDirty_ = true;
  preferredWidth_ = -1.0f;
  preferredHeightWidth_ = -1.0f;
  // The parent's layout group may size this label by its text.
  if (UiTransform* t = UiTransform::Find(Object())) t->MarkDirty();
}

void Label::SetText(std::string_view text) {
  if (text_ == text) return;
  text_.assign(text);
  parseDirty_ = true;
  Changed();
}

void Label::SetFontSize(float size) {
  // Clamping comes before the comparison, so asking for 0 twice triggers one relayout, at 0.1.
  size = std::max(size, 0.1f);
  if (fontSize_ == size) return;
  fontSize_ = size;
  Changed();
}

void Label::SetRounded(bool rounded) {
  if (rounded_ == rounded) return;
  rounded_ = rounded;
  Changed();
}

void Label::SetBold(bool bold) {
  if (bold_ == bold) return;
  bold_ = bold;
  Changed();
}

void Label::SetAlignment(UiAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Changed();
}

void Label::SetWordWrap(bool wrap) {
  if (wrap_ == wrap) return;
  wrap_ = wrap;
  Changed();
}

void Label::SetAutoSize(bool autoSize) {
  if (autoSize_ == autoSize) return;
  autoSize_ = autoSize;
  Changed();
}

void Label::SetSizeRange(float minSize, float maxSize) {
  // Keeps 0.1 <= minSize_ <= maxSize_, so a reversed range such as (24, 10) becomes 24 to 24.
  // SettingsAt divides by maxSize_, which therefore must stay above zero.
  minSize = std::max(minSize, 0.1f);
  maxSize = std::max(maxSize, minSize);
  if (minSize_ == minSize && maxSize_ == maxSize) return;
  minSize_ = minSize;
  maxSize_ = maxSize;
  Changed();
}

void Label::SetRichText(bool richText) {
  if (richText_ == richText) return;
  richText_ = richText;
  parseDirty_ = true;
  Changed();
}

void Label::SetLineSpacing(float spacing) {
  spacing = std::max(spacing, 0.0f);
  if (lineSpacing_ == spacing) return;
  lineSpacing_ = spacing;
  Changed();
}

// ---- measuring ---------------------------------------------------------------------------

void Label::ParseIfNeeded() {
  // Several text changes between two layouts cost a single parse.
  if (!parseDirty_) return;
  ParseRichText(text_, parsed_, richText_);
  parseDirty_ = false;
}

const RichText& Label::Parsed() {
  ParseIfNeeded();
  return parsed_;
}

// Widths matter only with wrapping on; otherwise 1e30 stands for no limit. The tag scale already
// includes the player's text scale under auto-size, because size is compared with the unscaled
// maximum: with a maximum of 72, a size of 108 gives 1.5 and a size of 36 gives 0.5.
TextLayoutSettings Label::SettingsAt(float size, float width) const {
  TextLayoutSettings settings;
  settings.fontSize = size;
  settings.bold = bold_;
  settings.rounded = rounded_;
  settings.wrap = wrap_;
  settings.maxWidth = wrap_ ? std::max(width, 0.0f) : 1e30f;
  settings.lineSpacing = lineSpacing_;
  // <size=N> is meant at the largest size; auto-size shrinks it with the rest.
  settings.tagScale = autoSize_ ? size / maxSize_ : textScale_;
  return settings;
}

float Label::PreferredWidth() {
  FollowTextScale();
  if (preferredWidth_ >= 0.0f) return preferredWidth_;
  ParseIfNeeded();
  TextLayoutSettings settings = SettingsAt(TopSize(), 0.0f);
  // Overrides the label's own wrap setting, so the result is the width of the unbroken text and
  // doesn't depend on the rectangle.
  settings.wrap = false;
  settings.maxWidth = 1e30f;
  LayoutText(parsed_, settings, UiSystem::Get(GetWorld()).Fonts(), scratch_);
  preferredWidth_ = scratch_.width;
  return preferredWidth_;
}

float Label::PreferredHeight(float width) {
  FollowTextScale();
  // One width is remembered. Asking for alternating widths lays the text out each time.
  if (preferredHeightWidth_ == width) return preferredHeight_;
  ParseIfNeeded();
  LayoutText(parsed_, SettingsAt(TopSize(), width), UiSystem::Get(GetWorld()).Fonts(), scratch_);
  preferredHeightWidth_ = width;
  preferredHeight_ = scratch_.height;
  return preferredHeight_;
}

float Label::PreferredHeight() { return PreferredHeight(Transform().Rect().width); }

// Bisects for the largest size that fits. lo has always passed the test and hi has always failed
// it, so the result fits and is at most 0.5 below the limit found. A range of 24 to 64 needs seven
// halvings, from 40 down to 0.3125. Each probe overwrites scratch_, so the caller must lay the
// text out again at the chosen size.
float Label::ChooseSize(FontLibrary& fonts, glm::vec2 box) {
  // Larger text raises the top size only: a label already squeezed to its floor stays there.
  const float lo0 = std::min(minSize_, maxSize_), hi0 = std::max(std::max(minSize_, maxSize_) * textScale_, lo0);
  auto fits = [&](float size) {
    LayoutText(parsed_, SettingsAt(size, box.x), fonts, scratch_);
    return scratch_.height <= box.y + 0.01f && scratch_.width <= box.x + 0.01f;
  };
  if (fits(hi0)) return hi0;
  if (!fits(lo0)) return lo0;
  float lo = lo0, hi = hi0;
  while (hi - lo > 0.5f) {
    const float middle = (lo + hi) * 0.5f;
    if (fits(middle))
      lo = middle;
    else
      hi = middle;
  }
  return lo;
}

// ---- layout and drawing ------------------------------------------------------------------

void Label::Prepare(UiPassContext& context, UiTransform& node) {
  FollowTextScale();
  ParseIfNeeded();
  // Compares the rectangle's size, not its place: glyph positions are relative to its top-left
  // corner, so moving a label needs no rebuild. The canvas scale counts because glyphs are baked
  // at pixel size, and the atlas generation because glyphs hold atlas coordinates.
  const glm::vec2 box = node.Rect().Size();
  if (!layoutDirty_ && box == builtBox_ && context.canvasScale == builtScale_ &&
      builtAtlas_ == context.atlas.Generation())
    return;
  BuildGlyphs(context, box);
  if (UiSystem* system = UiSystem::Find(GetWorld())) ++system->stats_.textLayouts;
}

void Label::BuildGlyphs(UiPassContext& context, glm::vec2 box) {
  FontLibrary& fonts = context.fonts;
  effectiveSize_ = autoSize_ ? ChooseSize(fonts, box) : fontSize_ * textScale_;
  LayoutText(parsed_, SettingsAt(effectiveSize_, box.x), fonts, layout_);
  glyphs_.clear();
  links_.clear();
  // The factors share out the spare room: a 120-wide line in a 200-wide box with a factor of 0.5
  // starts at 40. Text taller than the box makes top negative when down is above zero.
  const float across = HorizontalFactor(alignment_), down = VerticalFactor(alignment_);
  const float top = (box.y - layout_.height) * down;
  for (const TextLine& line : layout_.lines) {
    const float left = (box.x - line.width) * across;
    // j indexes the laid-out characters and the parsed code points and styles alike, so layout_
    // must come from the current parsed_.
    for (uint32_t j = line.first; j < line.first + line.count; ++j) {
      const PlacedChar& c = layout_.chars[j];
      const uint16_t styleIndex = parsed_.styleIndex[j];
      const TextStyle& style = parsed_.styles[styleIndex];
      const uint32_t cp = parsed_.codepoints[j];
      // Runs before spaces are skipped, so the gaps between a link's words can be hit too.
      // Touching boxes of one link on one line merge: a box at 30 of width 10 followed by one at
      // 40 of width 12 becomes 30 to 52. A link that wraps gets a separate box per line.
      if (style.link >= 0 && cp != '\n') {
        const UiRect box{left + c.x, top + line.top, c.advance, line.height};
        if (!links_.empty() && links_.back().link == style.link &&
            std::fabs(links_.back().box.y - box.y) < 0.01f &&
            std::fabs(links_.back().box.x + links_.back().box.width - box.x) < 0.01f)
          links_.back().box.width += box.width;
        else
          links_.push_back({box, style.link});
      }
      if (cp == '\n' || cp == ' ') continue;
      const GlyphInfo& info = fonts.Find(cp, c.bold, c.rounded);
      // Bakes at the size seen on screen, then k converts back: size 36 at canvas scale 1.5 bakes
      // at 54 pixels, and each baked pixel covers 36/54 of a canvas unit.
      const int pixels = static_cast<int>(std::lround(c.size * context.canvasScale));
      const BakedGlyph& baked = fonts.Bake(info, pixels);
      if (baked.region.width <= 0 || baked.region.height <= 0) continue;
      const float k = c.size / static_cast<float>(baked.pixelSize);  // canvas units per baked pixel
      Glyph glyph;
      glyph.position = {left + c.x + baked.offsetX * k, top + line.baseline + baked.offsetY * k};
      glyph.size = {baked.region.width * k, baked.region.height * k};
      glyph.uv0 = {static_cast<float>(baked.region.x), static_cast<float>(baked.region.y)};
      glyph.uv1 = {static_cast<float>(baked.region.x + baked.region.width),
                   static_cast<float>(baked.region.y + baked.region.height)};
      glyph.style = styleIndex;
      glyphs_.push_back(glyph);
    }
  }
  builtBox_ = box;
  builtScale_ = context.canvasScale;
  builtAtlas_ = context.atlas.Generation();
  layoutDirty_ = false;
}

void Label::Emit(UiPassContext& context, const UiTransform& node) const {
  if (glyphs_.empty()) return;
  const glm::vec4 base = DrawColor(node);
  // Styled colours are multiplied by this alpha as well, so at zero nothing would show.
  if (base.a <= 0.0f) return;
  const uint32_t basePacked = PackColor(base);
  const glm::vec4 tint = Tint();
  // Styled colours, packed once per draw (a handful of styles at most in practice).
  constexpr size_t kCached = 16;
  uint32_t stylePacked[kCached];
  const size_t styleCount = parsed_.styles.size();
  // A style's colour replaces the base colour but still takes the tint and the base alpha: a style
  // alpha of 0.8 under a base alpha of 0.5 draws at 0.4.
  auto styleColor = [&](const TextStyle& style) {
    if (!style.hasColor) return basePacked;
    return PackColor({style.color.r * tint.r, style.color.g * tint.g, style.color.b * tint.b, style.color.a * base.a});
  };
  for (size_t i = 0; i < styleCount && i < kCached; ++i) stylePacked[i] = styleColor(parsed_.styles[i]);

  const Affine2& map = node.ToScreen();
  const glm::vec2 origin = node.Rect().Min();
  const UiTexture& texture = context.atlas.Texture();
  const glm::vec2 toUv = context.atlas.TexelToUv();
  UiBatcher& batch = *context.batch;
  const bool aligned = map.AxisAligned();
  const glm::vec2 scale{map.m00, map.m11};
  for (const Glyph& g : glyphs_) {
    // Styles past the sixteenth have no cached entry and are packed per glyph.
    const uint32_t color = g.style < kCached ? stylePacked[g.style] : styleColor(parsed_.styles[g.style]);
    if (aligned) {
      // Whole pixels keep small text sharp.
      glm::vec2 p0 = map.Apply(origin + g.position);
      p0 = glm::vec2(std::round(p0.x), std::round(p0.y));
      // The far corner is measured from the rounded one, so snapping shifts a glyph without
      // changing its size. A negative scale puts p1 before p0, hence the min and max below.
      const glm::vec2 p1 = p0 + g.size * scale;
      batch.AddRect(texture, glm::min(p0, p1), glm::max(p0, p1), g.uv0 * toUv, g.uv1 * toUv, color);
    } else {
      const glm::vec2 q = origin + g.position;
      // Under rotation or skew each corner is mapped by itself, in order around the quad, and no
      // pixel snapping is done.
      const UiVertex corners[4] = {
          {map.Apply(q), g.uv0 * toUv, color},
          {map.Apply({q.x + g.size.x, q.y}), glm::vec2(g.uv1.x, g.uv0.y) * toUv, color},
          {map.Apply(q + g.size), g.uv1 * toUv, color},
          {map.Apply({q.x, q.y + g.size.y}), glm::vec2(g.uv0.x, g.uv1.y) * toUv, color},
      };
      batch.AddPolygon(texture, corners, 4);
    }
  }
}

// ---- links -------------------------------------------------------------------------------

int Label::LinkAt(glm::vec2 screenPoint) {
  // Brings the rectangle up to date before the point is converted into its space.
  UiSystem::Get(GetWorld()).UpdateLayout();
  const UiTransform* t = UiTransform::Find(Object());
  if (!t || !t->IsVisible() || !IsActiveAndEnabled()) return -1;
  const glm::vec2 local = t->ScreenToLocal(screenPoint) - t->Rect().Min();
  for (const LinkBox& link : links_)
    if (link.box.Contains(local)) return link.link;
  return -1;
}

std::string_view Label::LinkIdAt(glm::vec2 screenPoint) {
  const int link = LinkAt(screenPoint);
  // The range check matters because parsed_ can be newer than the link boxes: Parsed() after
  // SetText parses again without rebuilding them.
  if (link < 0 || link >= static_cast<int>(parsed_.links.size())) return {};
  return parsed_.links[link];
}

// ---- loading -----------------------------------------------------------------------------

void Label::Load(Fields& fields) {
  // Each missing field falls back to the current value, so loading changes just what the scene
  // names. Going through the setters applies their clamps and dirty flags.
  LoadGraphic(fields);
  SetText(fields.String("text", text_));
  SetFontSize(fields.Float("fontSize", fontSize_));
  SetBold(fields.Bool("bold", bold_));
  // An unknown name is reported and leaves the face as it was.
  if (fields.Has("font")) {
    const std::string font = fields.String("font");
    if (font == "rounded")
      SetRounded(true);
    else if (font == "regular")
      SetRounded(false);
    else
      fields.Fail("font", "expected \"regular\" or \"rounded\"");
  }
  if (fields.Has("alignment")) {
    UiAlignment alignment;
    if (ParseAlignment(fields.String("alignment"), alignment))
      SetAlignment(alignment);
    else
      fields.Fail("alignment", "expected TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom or BottomRight");
  }
  SetWordWrap(fields.Bool("wrap", wrap_));
  SetAutoSize(fields.Bool("autoSize", autoSize_));
  // Both ends are set together; a minSize of 80 given alone against a maximum of 72 raises the
  // maximum to 80.
  SetSizeRange(fields.Float("minSize", minSize_), fields.Float("maxSize", maxSize_));
  SetRichText(fields.Bool("richText", richText_));
  SetLineSpacing(fields.Float("lineSpacing", lineSpacing_));
}

}  // namespace engine

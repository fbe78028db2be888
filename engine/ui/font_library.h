// font_library.h - the UI's fonts: metrics for layout and glyphs baked into the atlas.
//
//   FontLibrary fonts(atlas);
//   const GlyphInfo& g = fonts.Find(U'A', /*bold=*/false);   // advance in em
//   const BakedGlyph& b = fonts.Bake(g, 24);                  // 24-pixel glyph in the atlas
//
// Four faces, each read the first time it is needed:
//   Regular  DejaVuSans.ttf        (dejavu directory)
//   Bold     DejaVuSans-Bold.ttf   (dejavu directory)
//   Wide     wqy-microhei.ttc      (wqy directory): Chinese, Japanese and Korean
//   Rounded  Comfortaa-Bold.ttf    (comfortaa directory): numbers and titles
// A character missing from the wanted face comes from the next one (Rounded, then Bold, then
// Regular, then Wide), so a rounded label in a script Comfortaa lacks still reads. The files are looked for in the directory given to SetDirectory(), else in the one
// named by the environment variable ISLAND_FONT_DIR, else in the system font directories
// (/usr/share/fonts/truetype/dejavu, .../wqy and .../comfortaa).
//
// A face whose file is missing or unreadable logs one error and is skipped. Characters that
// no face has are drawn as hollow boxes of a fixed width, so text still lays out (and tests
// still measure) on a machine with no fonts at all.
//
// Sizes: a font size is the em size, in whatever units the caller lays out in. Metrics are
// given per em; glyphs are baked at a whole number of pixels per em (2..kMaxBakedSize).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/glyph_atlas.h"

namespace engine {

enum class FontFace : uint8_t { Regular = 0, Bold = 1, Wide = 2, Rounded = 3 };
constexpr int kFontFaceCount = 4;
constexpr uint8_t kBoxFace = 255;  // no face has the character: a hollow box

// A character resolved to a face.
struct GlyphInfo {
  uint8_t face = kBoxFace;  // FontFace, or kBoxFace
  bool wide = false;        // an ideograph-like character (box width, line breaking)
  int glyph = 0;            // glyph index in the face
  float advance = 0.0f;     // pen advance, em
};

// A glyph in the atlas at one pixel size.
struct BakedGlyph {
  AtlasRegion region;          // texels; empty for blank glyphs (space)
  float offsetX = 0.0f;        // from the pen position to the bitmap's left edge, pixels
  float offsetY = 0.0f;        // from the baseline to the bitmap's top edge (negative: above)
  int pixelSize = 0;           // pixels per em it was baked at
};

// Vertical metrics per em, from the Regular face (fallback values when it is missing).
struct FontMetrics {
  float ascent = 0.8f;    // above the baseline (positive)
  float descent = 0.2f;   // below the baseline (positive)
  float lineGap = 0.05f;
  float LineHeight() const { return ascent + descent + lineGap; }
};

class FontLibrary {
 public:
  static constexpr const char* kDirectoryVariable = "ISLAND_FONT_DIR";
  static constexpr int kMaxBakedSize = 200;

  // Every FontLibrary made afterwards reads its files from `directory` (all three names in
  // that one directory). Empty goes back to ISLAND_FONT_DIR or the system directories.
  static void SetDirectory(std::string directory);
  // The full path a face is read from under the current settings.
  static std::string PathOf(FontFace face);

  explicit FontLibrary(GlyphAtlas& atlas);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  const FontMetrics& Metrics();
  // The face and advance of a character. Control characters (line breaks) advance 0.
  // rounded: the rounded face first (bold or not).
  const GlyphInfo& Find(uint32_t codepoint, bool bold, bool rounded = false);
  // The glyph baked at `pixelSize` pixels per em (clamped to 2..kMaxBakedSize). When the
  // atlas is full the glyph comes back blank (and the atlas says Full()).
  const BakedGlyph& Bake(const GlyphInfo& glyph, int pixelSize);
  // Forgets every baked glyph; call after GlyphAtlas::Reset().
  void ForgetBaked() { baked_.clear(); }

  // Whether a face's file was read (reads it now if it wasn't tried yet).
  bool HasFace(FontFace face);

 private:
  struct Face;

  Face* LoadedFace(uint8_t face);
  GlyphInfo Resolve(uint32_t codepoint, int style);
  void BakeBox(const GlyphInfo& glyph, int pixelSize, BakedGlyph& out);

  GlyphAtlas& atlas_;
  std::array<std::unique_ptr<Face>, kFontFaceCount> faces_;
  std::array<bool, kFontFaceCount> tried_{};
  FontMetrics metrics_;
  bool metricsReady_ = false;
  static constexpr int kStyles = 3;  // regular, bold, rounded
  std::array<std::array<GlyphInfo, 128>, kStyles> ascii_{};  // [style][code point]
  std::array<std::array<bool, 128>, kStyles> asciiKnown_{};
  std::array<std::unordered_map<uint32_t, GlyphInfo>, kStyles> others_;
  std::unordered_map<uint64_t, BakedGlyph> baked_;
  BakedGlyph blank_;
};

}  // namespace engine

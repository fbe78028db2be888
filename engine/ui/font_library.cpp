/*
 * Finds which font face can draw a character and turns its outline into coverage pixels in the
 * glyph atlas. Find() resolves a codepoint and style once into a GlyphInfo with its advance in em;
 * Bake() takes that with a pixel size and gives the atlas region and offsets. Both get faces from
 * LoadedFace(), which reads a file on first use, and both keep their results for later calls. A
 * character no face has becomes a hollow box, so the text around it keeps its layout.
 */
#include "engine/ui/font_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/ui/utf8.h"

// The only place the TrueType reader is compiled. Static, so it never clashes with the copy
// that the system's stb library carries.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// ---- where the files are -----------------------------------------------------------------

namespace {

// Guards directoryOverride, which all FontLibrary objects share.
std::mutex directoryMutex;
std::string directoryOverride;

struct FaceFile {
  const char* fileName;
  const char* systemDirectory;
};
constexpr FaceFile kFaceFiles[kFontFaceCount] = {
    {"DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu"},
    {"DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu"},
    {"wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy"},
    {"Comfortaa-Bold.ttf", "/usr/share/fonts/truetype/comfortaa"},
};

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

}  // namespace

void FontLibrary::SetDirectory(std::string directory) {
  std::lock_guard lock(directoryMutex);
  directoryOverride = std::move(directory);
}

// A directory from SetDirectory() wins, then the environment variable, then the face's system
// directory. Faces already tried never ask again, so a directory set later affects only the
// others.
std::string FontLibrary::PathOf(FontFace face) {
  const FaceFile& file = kFaceFiles[static_cast<int>(face)];
  std::string directory;
  {
    std::lock_guard lock(directoryMutex);
    directory = directoryOverride;
  }
  if (directory.empty())
    if (const char* env = std::getenv(kDirectoryVariable)) directory = env;
  if (directory.empty()) directory = file.systemDirectory;
  if (directory.back() != '/') directory.push_back('/');
  return directory + file.fileName;
}

// ---- faces -------------------------------------------------------------------------------

struct FontLibrary::Face {
  std::vector<unsigned char> data;  // stb_truetype reads from it for the face's whole life
  stbtt_fontinfo info{};
  float emScale = 0.0f;  // font units to em
};

FontLibrary::FontLibrary(GlyphAtlas& atlas) : atlas_(atlas) {}

FontLibrary::~FontLibrary() = default;

FontLibrary::Face* FontLibrary::LoadedFace(uint8_t face) {
  if (face >= kFontFaceCount) return nullptr;
  // Marked as tried before the file is read, so a missing or broken font costs one read and one
  // log line per library; later calls return the null left in faces_.
  if (!tried_[face]) {
    tried_[face] = true;
    const std::string path = PathOf(static_cast<FontFace>(face));
    auto loaded = std::make_unique<Face>();
    if (!ReadFile(path, loaded->data)) {
      Log::Error(fmt::format("Font file missing or unreadable: {} (its text is drawn as boxes)", path));
      return nullptr;
    }
    // Index 0 takes the first font of a collection such as the .ttc file. A negative result means
    // the data is not a font.
    const int offset = stbtt_GetFontOffsetForIndex(loaded->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&loaded->info, loaded->data.data(), offset)) {
      Log::Error(fmt::format("Font file is not a TrueType font: {} (its text is drawn as boxes)", path));
      return nullptr;
    }
    // With 2048 units to the em this is 1/2048, so an advance of 1024 units becomes 0.5 em,
    // whatever the pixel size.
    loaded->emScale = stbtt_ScaleForMappingEmToPixels(&loaded->info, 1.0f);
    faces_[face] = std::move(loaded);
  }
  return faces_[face].get();
}

bool FontLibrary::HasFace(FontFace face) { return LoadedFace(static_cast<uint8_t>(face)) != nullptr; }

const FontMetrics& FontLibrary::Metrics() {
  if (!metricsReady_) {
    metricsReady_ = true;
    if (Face* face = LoadedFace(static_cast<uint8_t>(FontFace::Regular))) {
      int ascent = 0, descent = 0, gap = 0;
      stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
      metrics_.ascent = ascent * face->emScale;
      // stb_truetype gives the descent as a negative number below the baseline; here it becomes a
      // positive distance.
      metrics_.descent = -descent * face->emScale;
      metrics_.lineGap = gap * face->emScale;
    }
  }
  return metrics_;
}

// ---- characters --------------------------------------------------------------------------

const GlyphInfo& FontLibrary::Find(uint32_t codepoint, bool bold, bool rounded) {
  // Rounded wins when both flags are set.
  const int style = rounded ? 2 : bold ? 1 : 0;
  if (codepoint < 128) {
    if (!asciiKnown_[style][codepoint]) {
      ascii_[style][codepoint] = Resolve(codepoint, style);
      asciiKnown_[style][codepoint] = true;
    }
    return ascii_[style][codepoint];
  }
  auto& map = others_[style];
  auto it = map.find(codepoint);
  if (it == map.end()) it = map.emplace(codepoint, Resolve(codepoint, style)).first;
  return it->second;
}

GlyphInfo FontLibrary::Resolve(uint32_t codepoint, int style) {
  GlyphInfo info;
  info.wide = IsWideScript(codepoint);
  if (codepoint < 0x20 || (codepoint >= 0x7F && codepoint < 0xA0)) {
    info.advance = 0.0f;  // line breaks and other control characters take no room
    info.face = kBoxFace;
    info.glyph = -1;      // blank: never drawn
    return info;
  }
  constexpr uint8_t regular = static_cast<uint8_t>(FontFace::Regular);
  constexpr uint8_t bold = static_cast<uint8_t>(FontFace::Bold);
  constexpr uint8_t wide = static_cast<uint8_t>(FontFace::Wide);
  constexpr uint8_t rounded = static_cast<uint8_t>(FontFace::Rounded);
  // Faces to try, per style (regular, bold, rounded); kBoxFace ends a shorter list.
  constexpr uint8_t kOrders[3][4] = {{regular, wide, kBoxFace, kBoxFace},
                                     {bold, regular, wide, kBoxFace},
                                     {rounded, bold, regular, wide}};
  for (uint8_t f : kOrders[style]) {
    if (f == kBoxFace) break;
    Face* face = LoadedFace(f);
    if (!face) continue;
    const int glyph = stbtt_FindGlyphIndex(&face->info, static_cast<int>(codepoint));
    // Glyph 0 is the font's own missing-character shape, so the search goes on to the next face.
    if (glyph == 0) continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
    info.face = f;
    info.glyph = glyph;
    info.advance = advance * face->emScale;
    return info;
  }
  // Nobody has it: a box. A space still advances like a space.
  info.face = kBoxFace;
  // A glyph of -1 makes Bake() return blank_, so these spaces draw nothing but keep their advance.
  info.glyph = codepoint == ' ' || codepoint == 0xA0 || codepoint == 0x3000 ? -1 : 0;
  info.advance = codepoint == ' ' || codepoint == 0xA0 ? 0.3f : (info.wide ? 1.0f : 0.6f);
  return info;
}

// ---- baking ------------------------------------------------------------------------------

const BakedGlyph& FontLibrary::Bake(const GlyphInfo& glyph, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 2, kMaxBakedSize);
  if (glyph.glyph < 0) return blank_;
  // The face sits from bit 56, the size from bit 40, wide at bit 39 and the glyph in the low 32
  // bits: face 1, size 20, glyph 5, not wide gives 0x0100140000000005. Wide is part of the key
  // because boxes share glyph 0 and differ only in width. kMaxBakedSize must fit in 16 bits or
  // sizes would run into the face.
  const uint64_t key = (static_cast<uint64_t>(glyph.face) << 56) | (static_cast<uint64_t>(pixelSize) << 40) |
                       (static_cast<uint64_t>(glyph.wide) << 39) | static_cast<uint32_t>(glyph.glyph);
  if (auto it = baked_.find(key); it != baked_.end()) return it->second;

  BakedGlyph baked;
  baked.pixelSize = pixelSize;
  Face* face = glyph.face == kBoxFace ? nullptr : LoadedFace(glyph.face);
  if (!face) {
    BakeBox(glyph, pixelSize, baked);
  } else {
    const float scale = face->emScale * pixelSize;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face->info, glyph.glyph, scale, scale, &x0, &y0, &x1, &y1);
    baked.offsetX = static_cast<float>(x0);
    baked.offsetY = static_cast<float>(y0);
    if (x1 > x0 && y1 > y0) {
      if (!atlas_.Allocate(x1 - x0, y1 - y0, baked.region)) return blank_;  // full: not cached
      // The stride is the atlas width, not the glyph's, since the region is a window into the
      // shared pixel rows.
      stbtt_MakeGlyphBitmap(&face->info, atlas_.PixelsAt(baked.region), baked.region.width,
                            baked.region.height, atlas_.Width(), scale, scale, glyph.glyph);
      atlas_.MarkChanged();
    }
  }
  return baked_.emplace(key, baked).first->second;
}

void FontLibrary::BakeBox(const GlyphInfo& glyph, int pixelSize, BakedGlyph& out) {
  const FontMetrics& m = Metrics();
  // At size 40 a narrow box is 18 wide at offset 3, which centres it in the 24 pixels of its 0.6
  // em advance; a wide one is 32 at offset 4 in 40.
  const int width = std::max(2, static_cast<int>(std::lround(pixelSize * (glyph.wide ? 0.8f : 0.45f))));
  const int height = std::max(2, static_cast<int>(std::lround(pixelSize * m.ascent * 0.9f)));
  out.offsetX = std::round(pixelSize * (glyph.wide ? 0.1f : 0.075f));
  // Negative y is above the baseline, so the box stands on it.
  out.offsetY = static_cast<float>(-height);
  if (!atlas_.Allocate(width, height, out.region)) {
    out.region = {};
    return;
  }
  // Size 40 gives a line of 2; sizes under 14 would divide to 0, so at least 1 is kept.
  const int line = std::max(1, pixelSize / 14);
  uint8_t* p = atlas_.PixelsAt(out.region);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = x < line || y < line || x >= width - line || y >= height - line;
      p[static_cast<size_t>(y) * atlas_.Width() + x] = edge ? 255 : 0;
    }
  atlas_.MarkChanged();
}

}  // namespace engine

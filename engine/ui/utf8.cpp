/*
 * Converts between UTF-8 bytes and code points, and tells which code points belong to wide
 * scripts. Decoding takes the sequence length from the lead byte, gathers six bits from each byte
 * after it and checks the value once it is whole. Both directions turn surrogates and values above
 * 0x10FFFF into U+FFFD. No state is kept between calls: the caller's index is the decoder's only
 * position.
 */
#include "engine/ui/utf8.h"


namespace engine {

// index must be below text.size() on entry, as the lead byte is read unchecked. Every path
// advances it, so a loop over damaged text still ends.
uint32_t DecodeUtf8(std::string_view text, size_t& index) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(index);
  if (lead < 0x80) {
    ++index;
    return lead;
  }
  int extra = 0;
  uint32_t cp = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++index;
    return kReplacementCharacter;
  }
  // For the bytes E2 82 alone, 0 + 2 >= 2 holds: E2 is given up here and 82 fails as a lead byte
  // on the next call.
  if (index + extra >= text.size()) {  // cut off at the end
    ++index;
    return kReplacementCharacter;
  }
  for (int i = 1; i <= extra; ++i) {
    const uint8_t b = byte(index + i);
    if ((b & 0xC0) != 0x80) {
      ++index;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++index;
    return kReplacementCharacter;
  }
  index += extra + 1;
  return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsWideScript(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) ||   // Hangul Jamo
         (cp >= 0x2E80 && cp <= 0x9FFF) ||   // CJK radicals, kana, ideographs, ...
         (cp >= 0xAC00 && cp <= 0xD7AF) ||   // Hangul syllables
         (cp >= 0xF900 && cp <= 0xFAFF) ||   // compatibility ideographs
         (cp >= 0xFF00 && cp <= 0xFFEF) ||   // full-width forms
         (cp >= 0x20000 && cp <= 0x2FFFF);   // supplementary ideographs
}

}  // namespace engine

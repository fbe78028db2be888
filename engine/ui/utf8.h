// utf8.h - decoding and encoding UTF-8 for the text system.
//
// Damaged input never stops the decoder: each bad byte becomes U+FFFD and decoding goes on
// with the next byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at text[index] and moves index past it.
uint32_t DecodeUtf8(std::string_view text, size_t& index);
void AppendUtf8(std::string& out, uint32_t codepoint);

// Characters that the wrapper may break a line before or after (Chinese, Japanese, Korean
// scripts, which have no spaces between words).
bool IsWideScript(uint32_t codepoint);

}  // namespace engine

/*
 * Moves pictures between RGBA8 memory and PNG files through the stb image libraries. WritePng
 * flips and repacks the rows before encoding, and WriteScreenshot wraps it to turn its error text
 * into a log line. ReadPng goes the other way and hands back RGBA with the top row first.
 */
#include "engine/render/png_writer.h"

#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
// Our own static copies: other parts of the program may carry stb too, and static
// functions can never clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba,
              bool bottomRowFirst, std::string& error) {
  // Tested before the size_t casts below, which would turn a negative side into a huge allocation.
  if (width <= 0 || height <= 0 || !rgba) {
    error = "nothing to write (empty picture)";
    return false;
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // A bare file name has no parent to make. With ec passed, a failure here does not throw; a
  // folder that is still absent shows up as the failed write below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    // With height 4 and the bottom row first, output row 0 reads source row 3 and output row 3
    // reads source row 0.
    const int sourceRow = bottomRowFirst ? height - 1 - y : y;
    // Source rows must be packed without padding, 4 bytes a pixel.
    const uint8_t* source = rgba + static_cast<size_t>(sourceRow) * static_cast<size_t>(width) * 4;
    uint8_t* target = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      target[x * 3 + 0] = source[x * 4 + 0];
      target[x * 3 + 1] = source[x * 4 + 1];
      target[x * 3 + 2] = source[x * 4 + 2];
    }
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    error = "the file can't be written";
    return false;
  }
  return true;
}

bool WriteScreenshot(const std::string& path, int width, int height, const uint8_t* rgba,
                     bool bottomRowFirst) {
  std::string error;
  if (!WritePng(path, width, height, rgba, bottomRowFirst, error)) {
    Log::Error(fmt::format("Screenshot \"{}\" not written: {}", path, error));
    return false;
  }
  Log::Info(fmt::format("Screenshot written to {}", path));
  return true;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error) {
  int channels = 0;
  // Asking for 4 channels makes stb expand an RGB file, such as WritePng makes, to RGBA with alpha
  // 255; channels receives the file's own count.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "can't be read";
    return false;
  }
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine

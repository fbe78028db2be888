// png_writer.h - writes pixels read back from GL as a PNG file.
//
//   std::string error;
//   engine::WritePng("shots/frame.png", width, height, rgba, /*bottomRowFirst=*/true, error);
//
// GL hands rows bottom first; pass bottomRowFirst so the picture comes out upright. The file
// is RGB (alpha dropped: a frame is opaque). Missing parent folders are made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// False with the reason in `error` when the size is not positive or the file can't be
// written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba,
              bool bottomRowFirst, std::string& error);

// The last step of every screenshot: WritePng, then one log line either way ("Screenshot
// written to ...", or why not). False when the file was not written.
bool WriteScreenshot(const std::string& path, int width, int height, const uint8_t* rgba,
                     bool bottomRowFirst);

// Reads a PNG back as RGBA8 (for tests and tools). False with the reason when it can't.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

}  // namespace engine

/*
 * Answers a headless screenshot request with an error line and false, writing no file.
 */
#include "engine/render/renderer.h"

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

bool NullRenderer::SaveScreenshot(const std::string& path) {
  Log::Error(fmt::format("Screenshot \"{}\" not written: the null renderer draws nothing", path));
  return false;
}

}  // namespace engine

// gl_api.h - which kind of GL context the window made.
//
// The renderer writes one set of shaders and prefixes the matching preamble: GLES 3.0
// ("#version 300 es", the same language as WebGL 2) or, where the driver offers no GLES,
// desktop GL 3.3 core ("#version 330 core"). Either way only the GLES 3.0 subset of calls
// is used, so the code runs unchanged in a browser later.
#pragma once

namespace engine {

enum class GlApi { Es30, Core33 };

// The first lines of every shader for that API.
inline const char* ShaderPreamble(GlApi api) {
  return api == GlApi::Es30 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                            : "#version 330 core\n";
}

}  // namespace engine

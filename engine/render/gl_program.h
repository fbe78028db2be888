// gl_program.h - shader programs and render targets for the GL renderer and its passes.
//
//   const GLuint program = engine::LinkProgram(api, vertexSource, fragmentSource, "sky");
//   if (!program) ...;  // the reason is logged
//
// Each source gets the preamble of the GL flavour in use (desktop GL or GLES 3.0 / WebGL 2)
// and then its defines, so one source can build several variants.
#pragma once

#include <GLES3/gl3.h>

#include <glm/vec2.hpp>

#include "engine/platform/gl_api.h"

namespace engine {

// 0 when the shader does not compile; the log says why, under `label`.
GLuint CompileShader(GlApi api, GLenum type, const char* defines, const char* body, const char* label);
// 0 when a shader does not compile or the program does not link; the shaders are freed.
GLuint LinkProgram(GlApi api, const char* vertex, const char* fragment, const char* label,
                   const char* fragmentDefines = "", const char* vertexDefines = "");

// A framebuffer with an RGBA8 colour and a 24-bit depth renderbuffer of `size`, left bound.
// False when it is incomplete; the names are filled in either way, for the caller to free.
bool MakeColourDepthTarget(glm::ivec2 size, GLuint& framebuffer, GLuint (&renderbuffers)[2]);

}  // namespace engine

/*
 * Compiles and links shader programs and makes offscreen render targets. LinkProgram runs
 * CompileShader for both stages and gives back a program or 0, with no GL object left over after a
 * failure. MakeColourDepthTarget works on its own and leaves cleaning up to its caller.
 */
#include "engine/render/gl_program.h"

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

GLuint CompileShader(GlApi api, GLenum type, const char* defines, const char* body,
                     const char* label) {
  const GLuint shader = glCreateShader(type);
  // GL joins the three strings in this order. The defines have to stand before the body, since a
  // define only affects the text after it.
  const char* sources[3] = {ShaderPreamble(api), defines, body};
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    Log::Error(fmt::format("Renderer: the {} shader does not compile: {}", label, log));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkProgram(GlApi api, const char* vertex, const char* fragment, const char* label,
                   const char* fragmentDefines, const char* vertexDefines) {
  const GLuint vs = CompileShader(api, GL_VERTEX_SHADER, vertexDefines, vertex, label);
  const GLuint fs = CompileShader(api, GL_FRAGMENT_SHADER, fragmentDefines, fragment, label);
  // Both stages are compiled before this check, so one run logs the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // A shader attached to a program is only marked here and goes away with the program, so nothing
  // has to remember the two names.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    Log::Error(fmt::format("Renderer: the {} shaders do not link: {}", label, log));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool MakeColourDepthTarget(glm::ivec2 size, GLuint& framebuffer, GLuint (&renderbuffers)[2]) {
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(2, renderbuffers);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
  // Completeness is asked of the bound framebuffer, so this has to come after both attachments.
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace engine

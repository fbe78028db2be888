/*
 * Draws a world's 3D scene and its interface with OpenGL, into the window or an offscreen buffer
 * for screenshots. Draw clears the target, may mask the pixels the interface will cover, draws the
 * scene and then the interface over it. For the scene, GatherDraws turns the library's renderers
 * into the culled and sorted draws_, which the shadow map and the mesh loop both read; clouds,
 * contact shadows and the sky follow. GPU copies are kept between frames and dropped when the
 * library's serial changes or a texture falls idle. The GL context has to be current throughout,
 * for the destructor too.
 */
#include "engine/render/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/gl_program.h"
#include "engine/render/mesh_library.h"
#include "engine/object/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_writer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Frames a UI texture may go unused before its GL copy is freed (about ten seconds).
constexpr uint64_t kTextureIdleFrames = 600;

// Contact shadows: a fan of this many wedges per disc, three vertices each.
constexpr int kShadowWedges = 10;
// AddShadow writes this many vertices for each disc: 10 wedges of 3 make 30. Initialise reserves
// room for 256 discs, 7680 vertices.
constexpr int kShadowDiscVertices = kShadowWedges * 3;
constexpr float kShadowDarkness = 0.38f;    // alpha at a shadow's centre
// Reaches the sea shader as uWater.y. Its three swells are weighted 0.5, 0.35 and 0.15, which add
// up to 1, so the surface moves at most 0.06 units up or down. Qualities without waves pass 0
// instead, which leaves the sea flat.
constexpr float kWaveHeight = 0.06f;

// The texture unit the shadow map is bound to (the interface's textures use unit 0).
constexpr int kShadowMapUnit = 1;
// Room the shadow map leaves around the island's ground, and above it for what stands on it.
constexpr float kShadowMapMargin = 3.0f;
constexpr float kShadowMapHeadroom = 6.0f;

// Static batches: the side of a patch of ground, and how many frames a mesh must keep still
// before it joins one (longer once it has moved out of one: it is likely to move again).
constexpr float kBatchCell = 12.0f;
// At 60 frames a second this is half a second. A mesh that moved out of a batch waits 600 frames,
// ten seconds, since each joining and leaving rebuilds the whole batch's vertices.
constexpr uint32_t kStillFrames = 30;
constexpr uint32_t kStillFramesAfterMoving = 600;

// The clouds: where each drifts (x at time 0, height, distance ahead), its size and speed.
struct CloudPlace {
  float x, y, z, scale, speed;
};
// DrawClouds adds half of kCloudSpan to x before it wraps, and fmod keeps the sign of its input,
// so each x has to stay at or above -180. The lowest here, -130, becomes 50.
constexpr CloudPlace kClouds[] = {
    {-60.0f, 30.0f, 120.0f, 7.0f, 0.8f},  {10.0f, 38.0f, 170.0f, 10.0f, 0.6f},
    {80.0f, 26.0f, 100.0f, 6.0f, 1.0f},   {-130.0f, 44.0f, 210.0f, 12.0f, 0.5f},
    {140.0f, 34.0f, 150.0f, 8.0f, 0.7f},  {-20.0f, 22.0f, 90.0f, 5.0f, 1.1f},
};
constexpr float kCloudSpan = 360.0f;  // clouds wrap around across this width
constexpr float kCloudFog = 0.3f;     // clouds are far, but full fog would hide them

// ---- shaders ----

// Light, fog and the display curve are all worked out per vertex: every face is flat, so
// only the fog changes across a face, and a software rasteriser at 720 x 1280 pays for each
// instruction of the fragment shader almost a million times a frame.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uTint;
uniform vec3 uSunDirection;  // the way the light travels, unit length
uniform vec3 uSunColor;      // colour times intensity
uniform vec3 uAmbientColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec3 uFogRange;      // start, 1 / (end - start), how much fog (0 off .. 1 full)
uniform vec3 uEmission;      // light the mesh gives off itself (lamps, windows at night)
uniform vec4 uWater;         // the sea's variant (WATER): y wave height, zw its centre (x, z)
uniform vec3 uWaterDeep;     // the open sea's colour as a share of the shallows' (the mesh colour)
uniform float uTime;         // game seconds, for the waves
uniform vec3 uGlintDirection; // the way the sun's (by night the moon's) light travels
uniform vec3 uGlintColor;
uniform vec3 uSkyReflection; // the sky the sea mirrors at grazing angles
#ifdef SHADOW_MAP
// The shadow map's test is per pixel: the colour is worked out twice here, in shadow and in
// the sun, and the fragment shader blends the two by how much light reaches it (in display
// values, which only bends the soft edge a little and keeps the per-pixel work small).
uniform mat4 uLightMatrix;   // world to the shadow map (texture xy, depth z)
uniform float uNormalOffset; // how far a receiver is lifted off its face before the test
out vec3 vShaded;
out vec3 vSunlit;
out vec3 vShadow;
#else
out vec3 vColor;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 normal = normalize(uNormalMatrix * aNormal);
  vec3 base = aColor.rgb * uTint.rgb;
  float glint = 0.0;
#ifdef WATER
  // Three long swells crossing each other; their slopes tilt the normal, which is what the
  // eye reads as waves (the height itself is a few centimetres).
  vec2 p = world.xz;
  float a1 = p.x * 0.31 + uTime * 0.9;
  float a2 = p.y * 0.23 + p.x * 0.11 - uTime * 0.7;
  float a3 = (p.x + p.y) * 0.57 + uTime * 1.6;
  world.y += uWater.y * (0.5 * sin(a1) + 0.35 * sin(a2) + 0.15 * sin(a3));
  float dx = uWater.y * (0.155 * cos(a1) + 0.0385 * cos(a2) + 0.0855 * cos(a3)) * 3.0;
  float dz = uWater.y * (0.0805 * cos(a2) + 0.0855 * cos(a3)) * 3.0;
  normal = normalize(vec3(-dx, 1.0, -dz));
  float away = length(p - uWater.zw);
  float deep = clamp((away - 16.0) / 70.0, 0.0, 1.0);
  base = mix(base * 0.8, base * uWaterDeep, sqrt(deep));
  vec3 toEye = normalize(uCameraPosition - world.xyz);
  vec3 halfway = normalize(toEye - uGlintDirection);
  glint = pow(max(dot(normal, halfway), 0.0), 180.0) * 0.9;
#endif
  float sun = max(dot(normal, -uSunDirection), 0.0);
#ifdef SHADOW_MAP
  vec3 lit = base * uAmbientColor + uGlintColor * glint + uEmission;
  vec3 sunlit = base * uSunColor * sun;
#ifdef WATER
  float facing = max(dot(normal, normalize(uCameraPosition - world.xyz)), 0.0);
  float mirror = pow(1.0 - facing, 4.0) * 0.8;
  lit = mix(lit, uSkyReflection, mirror);
  sunlit *= 1.0 - mirror;
#endif
  float distance = length(world.xyz - uCameraPosition);
  float fog = clamp((distance - uFogRange.x) * uFogRange.y, 0.0, 1.0) * uFogRange.z;
  vShaded = pow(max(mix(lit, uFogColor, fog), vec3(0.0)), vec3(1.0 / 2.2));
  vSunlit = pow(max(mix(lit + sunlit, uFogColor, fog), vec3(0.0)), vec3(1.0 / 2.2));
  vShadow = (uLightMatrix * vec4(world.xyz + normal * uNormalOffset, 1.0)).xyz;
#else
  vec3 lit = base * (uAmbientColor + uSunColor * sun) + uGlintColor * glint + uEmission;
#ifdef WATER
  // Water mirrors the sky more the flatter it is seen; the waves' slopes make it shimmer.
  float facing = max(dot(normal, normalize(uCameraPosition - world.xyz)), 0.0);
  float mirror = pow(1.0 - facing, 4.0) * 0.8;
  lit = mix(lit, uSkyReflection, mirror);
#endif
  float distance = length(world.xyz - uCameraPosition);
  float fog = clamp((distance - uFogRange.x) * uFogRange.y, 0.0, 1.0) * uFogRange.z;
  vColor = pow(max(mix(lit, uFogColor, fog), vec3(0.0)), vec3(1.0 / 2.2));
#endif
  gl_Position = uViewProjection * world;
}
)";

// Has to be built with the same SHADOW_MAP setting as the vertex shader, or its inputs would have
// no matching outputs; LoadMeshProgram passes one set of defines to both. A light of 0 shows
// vShaded, 1 shows vSunlit, and 0.5, when one tap is lit and the other is not, the even mix. Alpha
// is written as 1, so meshes leave the target opaque.
const char* const kMeshFragmentShader = R"(
#ifdef SHADOW_MAP
out vec4 fragColor;
in vec3 vShaded;
in vec3 vSunlit;
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // one texel of the map, in its texture coordinates
void main() {
  // Two filtered taps a texel apart across the diagonal: each is already a 2 x 2
  // comparison, so the edge is a soft ramp about two texels wide (each tap costs a software
  // rasteriser about a tenth of the frame). Outside the map (the far sea, the clouds) is lit.
  float light = 1.0;
  if (all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0)))) {
    vec3 d = vec3(uShadowTexel * 0.5, uShadowTexel * 0.5, 0.0);
    light = 0.5 * (texture(uShadowMap, vShadow + d) + texture(uShadowMap, vShadow - d));
  }
  fragColor = vec4(mix(vShaded, vSunlit, light), 1.0);
}
#else
in vec3 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
#endif
)";

// The sky behind everything: one triangle over the screen at the far plane, so with the depth
// test it only shades the pixels no mesh covered. The gradient runs from the fog colour at the
// horizon (the sea fades into it there) to the sky colour overhead; the sun, the moon and the
// stars are worked out per pixel, which is cheap because little of the screen is sky.
const char* const kSkyVertexShader = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPosition;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The thresholds are cosines of the angle between the ray and the body. The sun's disc starts to
// show at 0.9985, about 3.1 degrees from its centre, and is full at 0.9992, about 2.3 degrees; the
// moon's edge lies between 1.5 and 1.3 degrees. For stars the ray is cut into cells of 1/400 and
// each cell is hashed to a number from 0 to 1: those at or above 0.993, about 7 in 1000, light up.
// The cells depend on the ray's direction alone, so the stars keep still when the camera moves.
const char* const kSkyFragmentShader = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunBody;
uniform vec3 uMoonBody;
uniform vec3 uSunColor;
uniform float uNight;
out vec4 fragColor;
void main() {
  vec3 ray = normalize(vRay);
  float up = max(ray.y, 0.0);
  vec3 color = mix(uHorizon, uZenith, smoothstep(0.0, 0.45, up));
  float above = step(0.0, ray.y);
  float sun = max(dot(ray, uSunBody), 0.0);
  color += above * uSunColor * (smoothstep(0.9985, 0.9992, sun) * 4.0 +
                                pow(sun, 48.0) * 0.35 * smoothstep(0.0, 0.03, ray.y));
  float moon = dot(ray, uMoonBody);
  color = mix(color, vec3(0.9, 0.92, 0.98), above * smoothstep(0.99965, 0.99975, moon) * uNight);
  color += uNight * 0.18 * pow(max(moon, 0.0), 200.0) * vec3(0.7, 0.8, 1.0);
  vec3 cell = floor(ray * 400.0);
  float star = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  color += vec3(0.8) * uNight * above * step(0.993, star) * smoothstep(0.0, 0.05, ray.y);
  fragColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), 1.0);
}
)";

// Contact shadows: soft dark discs on the ground, black with an alpha that fades to the rim.
const char* const kShadowVertexShader = R"(
layout(location = 0) in vec4 aPositionAlpha;
layout(location = 1) in float aReach;
uniform mat4 uViewProjection;
uniform vec2 uLean;  // how far a disc slides away from the sun, per unit of its radius
out float vAlpha;
void main() {
  vAlpha = aPositionAlpha.w;
  vec3 position = aPositionAlpha.xyz + vec3(uLean.x, 0.0, uLean.y) * aReach;
  gl_Position = uViewProjection * vec4(position, 1.0);
}
)";

// uShade arrives already encoded for the display, since DrawShadows does that, so it is written as
// it is. vAlpha runs from kShadowDarkness at the centre to 0 at the rim, and blending turns that
// into the soft edge.
const char* const kShadowFragmentShader = R"(
in float vAlpha;
uniform vec3 uShade;
out vec4 fragColor;
void main() {
  fragColor = vec4(uShade, vAlpha);
}
)";

// Positions are canvas pixels with y running down, while clip space has y running up, hence the
// two different lines. On a 360 x 640 canvas the point (180, 0) becomes x = 0, y = 1, the middle
// of the top edge. DrawInterfaceMask and DrawUi both go through this arithmetic with the same
// canvas size, so a masked pixel is one that the interface later covers.
const char* const kUiVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uCanvasSize;
uniform float uDepth;  // 0; the near plane (-1) when the interface masks the 3D scene
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uCanvasSize.x * 2.0 - 1.0,
                     1.0 - aPosition.y / uCanvasSize.y * 2.0, uDepth, 1.0);
}
)";

// UI_MODE 0: flat colour; 1: a picture, tinted; 2: a single-channel texture (the glyph
// atlas) that is coverage: white with that alpha. Done here rather than with texture
// swizzles, which WebGL 2 lacks.
const char* const kUiFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if UI_MODE == 0
  fragColor = vColor;
#elif UI_MODE == 1
  fragColor = vColor * texture(uTexture, vUv);
#else
  fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
#endif
}
)";

const char* const kUiModeDefines[] = {"#define UI_MODE 0\n", "#define UI_MODE 1\n",
                                      "#define UI_MODE 2\n"};

// Lighting is linear; the screen shows display values.
glm::vec3 EncodeForDisplay(const glm::vec3& linear) {
  // The same 1/2.2 power the shaders apply, so a cleared background matches what they draw: linear
  // 0.5 becomes about 0.73. Negative parts are raised to 0 first, because this power of a negative
  // number is not a real number.
  return glm::pow(glm::max(linear, glm::vec3(0.0f)), glm::vec3(1.0f / 2.2f));
}

// The six planes of the view volume (inside: dot(plane.xyz, p) + plane.w >= 0), normalised.
void FrustumPlanes(const glm::mat4& m, glm::vec4 planes[6]) {
  // glm stores matrices by column, so m[column][row] is read across the columns to get a row. A
  // point is inside when its clip x, y and z all lie between -w and w; x >= -w, for instance, is
  // dot(row3 + row0, p) >= 0, which gives the first plane. The other five follow in the same way:
  // right, bottom, top, near, far.
  const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
  const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
  const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
  const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
  planes[0] = row3 + row0;
  planes[1] = row3 - row0;
  planes[2] = row3 + row1;
  planes[3] = row3 - row1;
  planes[4] = row3 + row2;
  planes[5] = row3 - row2;
  for (int i = 0; i < 6; ++i) {
    const float length = glm::length(glm::vec3(planes[i]));
    if (length > 0.0f) planes[i] /= length;
  }
}

// A sphere is outside once its centre lies more than a radius behind one plane: at distance -3 a
// radius of 2 is outside and a radius of 4 is not. The test errs towards drawing, since a sphere
// near a corner of the volume can miss it and still be behind no single plane by that much.
bool SphereOutside(const glm::vec4 planes[6], const glm::vec3& centre, float radius) {
  for (int i = 0; i < 6; ++i)
    if (glm::dot(glm::vec3(planes[i]), centre) + planes[i].w < -radius) return true;
  return false;
}

}  // namespace

// ---- setting up ----

std::unique_ptr<GlRenderer> GlRenderer::Create(GlApi api) {
  // Held by a unique_ptr from the start, so when Initialise fails half way the destructor frees
  // the GL objects made so far.
  std::unique_ptr<GlRenderer> renderer(new GlRenderer(api));
  if (!renderer->Initialise()) return nullptr;
  return renderer;
}

bool GlRenderer::LoadMeshProgram(MeshProgram& p, const char* defines, const char* label) {
  p.program = LinkProgram(api_, kMeshVertexShader, kMeshFragmentShader, label, defines, defines);
  if (!p.program) return false;
  const GLuint mp = p.program;
  // A variant that does not use a uniform reports location -1, and GL ignores a value set at -1.
  // That is why DrawMeshes can set one full list on each variant, such as uTime on a program
  // without WATER.
  p.viewProjection = glGetUniformLocation(mp, "uViewProjection");
  p.model = glGetUniformLocation(mp, "uModel");
  p.normalMatrix = glGetUniformLocation(mp, "uNormalMatrix");
  p.tint = glGetUniformLocation(mp, "uTint");
  p.cameraPosition = glGetUniformLocation(mp, "uCameraPosition");
  p.sunDirection = glGetUniformLocation(mp, "uSunDirection");
  p.sunColor = glGetUniformLocation(mp, "uSunColor");
  p.ambientColor = glGetUniformLocation(mp, "uAmbientColor");
  p.fogColor = glGetUniformLocation(mp, "uFogColor");
  p.fogRange = glGetUniformLocation(mp, "uFogRange");
  p.emission = glGetUniformLocation(mp, "uEmission");
  p.water = glGetUniformLocation(mp, "uWater");
  p.waterDeep = glGetUniformLocation(mp, "uWaterDeep");
  p.time = glGetUniformLocation(mp, "uTime");
  p.glintDirection = glGetUniformLocation(mp, "uGlintDirection");
  p.glintColor = glGetUniformLocation(mp, "uGlintColor");
  p.skyReflection = glGetUniformLocation(mp, "uSkyReflection");
  p.lightMatrix = glGetUniformLocation(mp, "uLightMatrix");
  p.normalOffset = glGetUniformLocation(mp, "uNormalOffset");
  p.shadowTexel = glGetUniformLocation(mp, "uShadowTexel");
  // Only the shadow-mapped variants have this sampler. A sampler's unit is part of the program's
  // state, so it is set once here and lasts; glUniform acts on the program in use, hence the
  // glUseProgram around it.
  if (const GLint sampler = glGetUniformLocation(mp, "uShadowMap"); sampler >= 0) {
    glUseProgram(mp);
    glUniform1i(sampler, kShadowMapUnit);
    glUseProgram(0);
  }
  return true;
}

bool GlRenderer::Initialise() {
  if (!LoadMeshProgram(meshProgram_, "", "mesh")) return false;
  if (!LoadMeshProgram(seaProgram_, "#define WATER 1\n", "sea")) return false;
  for (int mode = 0; mode < kUiModeCount; ++mode) {
    UiProgram& ui = uiPrograms_[mode];
    ui.program = LinkProgram(api_, kUiVertexShader, kUiFragmentShader, "UI", kUiModeDefines[mode]);
    if (!ui.program) return false;
    ui.canvasSize = glGetUniformLocation(ui.program, "uCanvasSize");
    ui.texture = glGetUniformLocation(ui.program, "uTexture");
    ui.depth = glGetUniformLocation(ui.program, "uDepth");
    glUseProgram(ui.program);
    if (ui.texture >= 0) glUniform1i(ui.texture, 0);
  }
  glUseProgram(0);

  skyProgram_.program = LinkProgram(api_, kSkyVertexShader, kSkyFragmentShader, "sky");
  if (!skyProgram_.program) return false;
  const GLuint sp = skyProgram_.program;
  skyProgram_.inverseViewProjection = glGetUniformLocation(sp, "uInverseViewProjection");
  skyProgram_.cameraPosition = glGetUniformLocation(sp, "uCameraPosition");
  skyProgram_.zenith = glGetUniformLocation(sp, "uZenith");
  skyProgram_.horizon = glGetUniformLocation(sp, "uHorizon");
  skyProgram_.sunBody = glGetUniformLocation(sp, "uSunBody");
  skyProgram_.moonBody = glGetUniformLocation(sp, "uMoonBody");
  skyProgram_.sunColor = glGetUniformLocation(sp, "uSunColor");
  skyProgram_.night = glGetUniformLocation(sp, "uNight");
  glGenVertexArrays(1, &skyVao_);

  shadowProgram_.program = LinkProgram(api_, kShadowVertexShader, kShadowFragmentShader, "shadow");
  if (!shadowProgram_.program) return false;
  shadowProgram_.viewProjection = glGetUniformLocation(shadowProgram_.program, "uViewProjection");
  shadowProgram_.shade = glGetUniformLocation(shadowProgram_.program, "uShade");
  shadowProgram_.lean = glGetUniformLocation(shadowProgram_.program, "uLean");
  glGenVertexArrays(1, &shadowVao_);
  glGenBuffers(1, &shadowBuffer_);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                        reinterpret_cast<const void*>(offsetof(ShadowVertex, reach)));
  glBindVertexArray(0);
  shadowVertices_.reserve(256 * kShadowDiscVertices);
  if (!MakeClouds()) return false;

  // Texture 0 of the UI: one white texel for flat shapes.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVertexBuffer_);
  glGenBuffers(1, &uiIndexBuffer_);
  glGenBuffers(1, &uiMaskBuffer_);
  glBindVertexArray(uiVao_);
  // The vertex array remembers the index buffer bound to it, but an array buffer only through the
  // attribute pointers set below. So both are bound before the pointers, and DrawInterfaceMask,
  // which swaps the index buffer, has to put this one back.
  glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    Log::Error(fmt::format("Renderer: GL error 0x{:x} while setting up", error));
    return false;
  }
  return true;
}

// Runs after a half-finished Initialise as well, which is why names are checked for 0 first.
// textures_ needs no check: UploadTextures fills in an entry's name in the same step that adds it.
GlRenderer::~GlRenderer() {
  ReleaseScaledBuffer();
  ReleaseMeshes();
  ReleaseBatches();
  if (cloudMesh_.vao) glDeleteVertexArrays(1, &cloudMesh_.vao);
  if (cloudMesh_.vbo) glDeleteBuffers(1, &cloudMesh_.vbo);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (shadowVao_) glDeleteVertexArrays(1, &shadowVao_);
  if (shadowBuffer_) glDeleteBuffers(1, &shadowBuffer_);
  if (skyProgram_.program) glDeleteProgram(skyProgram_.program);
  if (shadowProgram_.program) glDeleteProgram(shadowProgram_.program);
  for (auto& [id, texture] : textures_) glDeleteTextures(1, &texture.texture);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
  if (uiVertexBuffer_) glDeleteBuffers(1, &uiVertexBuffer_);
  if (uiIndexBuffer_) glDeleteBuffers(1, &uiIndexBuffer_);
  if (uiMaskBuffer_) glDeleteBuffers(1, &uiMaskBuffer_);
  if (meshProgram_.program) glDeleteProgram(meshProgram_.program);
  if (shadowedMeshProgram_.program) glDeleteProgram(shadowedMeshProgram_.program);
  if (seaProgram_.program) glDeleteProgram(seaProgram_.program);
  if (shadowedSeaProgram_.program) glDeleteProgram(shadowedSeaProgram_.program);
  for (const UiProgram& ui : uiPrograms_)
    if (ui.program) glDeleteProgram(ui.program);
}

// ---- frames ----

void GlRenderer::RenderFrame(World& world, glm::ivec2 framebufferSize) {
  // Remembered for SaveScreenshot, which draws this world again at this size. The pointer is not
  // owned, so the world has to outlive any later screenshot.
  lastWorld_ = &world;
  lastSize_ = framebufferSize;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Draw(world, framebufferSize);
}

void GlRenderer::Draw(World& world, glm::ivec2 size) {
  ++frame_;
  stats_ = {};
  if (size.x <= 0 || size.y <= 0) return;  // a minimised window
  static const RenderSettings kDefaultSettings;
  const RenderSettings* settings = world.FindService<RenderSettings>();
  if (!settings) settings = &kDefaultSettings;

  // The caller's framebuffer: 0 for the window, the offscreen one from RenderToPixels. The
  // reduced-size path and the shadow map draw into buffers of their own and need this to come back
  // to.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glViewport(0, 0, size.x, size.y);
  const glm::vec3 sky = EncodeForDisplay(settings->skyColor);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const UiDrawList* list = uiOverride_ ? uiOverride_ : world.FindService<UiDrawList>();
  if (!list)
    if (const UiSystem* ui = UiSystem::Find(world)) list = &ui->DrawList();
  if (list && list->commands.empty()) list = nullptr;
  // uploadedUi_ says whether the UI buffers hold this list already. With a mask the list is
  // uploaded before the 3D scene and not a second time before DrawUi. It is cleared at both ends
  // of the frame, so a list whose contents changed at the same address is not taken for uploaded.
  uploadedUi_ = nullptr;

  const bool scaled = settings->resolutionScale > 0.0f && settings->resolutionScale < 1.0f;
  // At a reduced resolution a masked pixel of the small picture would bleed the clear colour
  // past the panel's edge when stretched, so the mask is for the full-size picture only.
  if (list && !scaled && settings->maskUnderInterface && UploadUi(*list))
    DrawInterfaceMask(*list, size);
  // When the small buffer can't be made, DrawMeshesScaled has drawn nothing and has bound the
  // target again, so the meshes are drawn at full size.
  if (!scaled || !DrawMeshesScaled(world, *settings, size, static_cast<uint32_t>(target))) {
    DrawMeshes(world, *settings, size);
    stats_.renderSize = size;
  }
  if (list && (uploadedUi_ == list || UploadUi(*list))) DrawUi(*list, size);
  uploadedUi_ = nullptr;
  DropUnusedTextures();
}

bool GlRenderer::DrawMeshesScaled(World& world, const RenderSettings& settings, glm::ivec2 size, uint32_t target) {
  // Rounded down, but to at least one pixel each way: 720 x 1280 at 0.5 gives 360 x 640, and a
  // side of 3 pixels at 0.25 gives 1 rather than 0, which no usable framebuffer can have.
  const glm::ivec2 small = glm::max(
      glm::ivec2(glm::floor(glm::dvec2(size) * static_cast<double>(settings.resolutionScale) + 1e-6)), glm::ivec2(1));
  // The buffer is kept until the size changes. After a failure it is released, so each later frame
  // tries again, while the error is logged only the first time.
  if (small != scaledSize_ || !scaledFramebuffer_) {
    ReleaseScaledBuffer();
    const bool complete = MakeColourDepthTarget(small, scaledFramebuffer_, scaledBuffers_);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    if (!complete) {
      if (!warnedScaledBuffer_) Log::Error("Renderer: no buffer for the reduced resolution; drawing at full size");
      warnedScaledBuffer_ = true;
      ReleaseScaledBuffer();
      return false;
    }
    scaledSize_ = small;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
  glViewport(0, 0, small.x, small.y);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawMeshes(world, settings, small);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, small.x, small.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, size.x, size.y);
  stats_.renderSize = small;
  return true;
}

void GlRenderer::ReleaseScaledBuffer() {
  if (scaledFramebuffer_) glDeleteFramebuffers(1, &scaledFramebuffer_);
  if (scaledBuffers_[0] || scaledBuffers_[1]) glDeleteRenderbuffers(2, scaledBuffers_);
  scaledFramebuffer_ = 0;
  scaledBuffers_[0] = scaledBuffers_[1] = 0;
  scaledSize_ = glm::ivec2(0);
}

Camera* GlRenderer::FindCamera(World& world) {
  // The camera found last is kept while it is active and the world's scene generation is the same,
  // so a second camera that turns active does not take over from it. Otherwise the first active
  // camera that FindAll lists is taken.
  Camera* camera = camera_.Get();
  if (camera && camera->IsActiveAndEnabled() &&
      cameraSceneGeneration_ == world.SceneGeneration())
    return camera;
  camera_.Reset();
  cameraScratch_.clear();
  world.FindAll<Camera>(cameraScratch_);
  for (Camera* candidate : cameraScratch_) {
    if (candidate->IsActiveAndEnabled()) {
      camera_ = candidate->HandleAs<Camera>();
      cameraSceneGeneration_ = world.SceneGeneration();
      warnedNoCamera_ = false;
      return candidate;
    }
  }
  return nullptr;
}

void GlRenderer::DrawMeshes(World& world, const RenderSettings& lighting, glm::ivec2 size) {
  const RenderSettings* settings = &lighting;
  MeshLibrary* library = world.FindService<MeshLibrary>();
  // Without any renderers nothing of the scene is drawn, not even the sky: the target keeps the
  // clear colour.
  if (!library || library->Renderers().empty()) return;
  Camera* camera = FindCamera(world);
  if (!camera) {
    if (!warnedNoCamera_) Log::Error("Renderer: no active camera, the 3D scene is not drawn");
    warnedNoCamera_ = true;
    return;
  }
  // gpuMeshes_ is indexed by mesh id, which says nothing across libraries: id 3 of a new one would
  // show the old one's vertices. So a new serial drops the copies, and the batches with them,
  // before anything is looked up.
  if (library->Serial() != meshLibrarySerial_) {
    ReleaseMeshes();
    ReleaseBatches();
    meshLibrarySerial_ = library->Serial();
  }
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const glm::mat4 viewProjection = camera->Projection(aspect) * camera->View();
  const glm::vec3 cameraPosition = camera->Object().Position();
  glm::vec4 planes[6];
  FrustumPlanes(viewProjection, planes);

  glEnable(GL_DEPTH_TEST);
  // The sky is drawn at depth 1, which is also the value the buffer is cleared to, so it needs
  // less-or-equal to pass. The interface mask lies at the near plane, and meshes behind it fail.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind so that cross(b - a, c - a) points out; in our left-handed world that is
  // clockwise on screen.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  const QualityFeatures features = FeaturesOf(settings->quality);
  const bool shadowMapped = features.shadowMap && ShadowMapReady();
  // The sea has a program of its own: a software rasteriser runs both sides of a branch
  // for every corner, so the waves' work would otherwise be paid by every mesh.
  const MeshProgram& p = shadowMapped ? shadowedMeshProgram_ : meshProgram_;
  const MeshProgram& sea = shadowMapped ? shadowedSeaProgram_ : seaProgram_;
  const glm::vec3 sunDirection = glm::length(settings->sunDirection) > 0.0f
                                     ? glm::normalize(settings->sunDirection)
                                     : glm::vec3(0.0f, -1.0f, 0.0f);
  const glm::vec3 sunColor = settings->sunColor * settings->sunIntensity;
  // The shader multiplies by 1 / span, so the span is kept above zero even when fogEnd is at or
  // before fogStart. With fog from 20 to 60 the factor is 0.025, and a point 40 away gets (40 -
  // 20) * 0.025 = 0.5.
  const float fogSpan = std::max(settings->fogEnd - settings->fogStart, 1e-3f);
  fogRange_ = {settings->fogStart, 1.0f / fogSpan, settings->fogEnabled ? 1.0f : 0.0f};
  // Kept as a double for the clouds. For the waves it is wrapped below at 200 pi seconds, by which
  // time the swells' rates of 0.9, 0.7 and 1.6 have gone through 90, 70 and 160 whole turns, so
  // the sea does not jump at the wrap. A new rate has to be a multiple of 0.01 to keep that.
  const double time = world.GetClock().Time();
  // The glint is the sun's by day and the moon's by night, where each body really stands.
  const bool moonlit = settings->night > 0.5f;
  const glm::vec3 body = moonlit ? settings->moonBody : settings->sunBody;
  const glm::vec3 glintDirection = glm::length(body) > 0.0f ? -glm::normalize(body) : sunDirection;
  const glm::vec3 glintColor = moonlit ? glm::vec3(0.55f, 0.6f, 0.7f) * settings->night
                                       : sunColor * (1.0f - settings->night);
  const glm::vec3 reflection = glm::mix(settings->fogColor, settings->skyColor, 0.35f);
  // Uniforms belong to a program, so both need the whole set. The mesh loop and DrawClouds count
  // on p being the one in use, so it goes last.
  for (const MeshProgram* program : {&sea, &p}) {  // p stays in use
    const MeshProgram& q = *program;
    glUseProgram(q.program);
    glUniformMatrix4fv(q.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(q.cameraPosition, 1, glm::value_ptr(cameraPosition));
    glUniform3fv(q.sunDirection, 1, glm::value_ptr(sunDirection));
    glUniform3fv(q.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(q.ambientColor, 1, glm::value_ptr(settings->ambientColor));
    glUniform3fv(q.fogColor, 1, glm::value_ptr(settings->fogColor));
    glUniform3fv(q.fogRange, 1, glm::value_ptr(fogRange_));
    // Waves repeat every few minutes of game time; wrapping keeps the shader's floats
    // precise over a long session.
    glUniform1f(q.time, static_cast<float>(std::fmod(time, 2.0 * 3.14159265358979 * 100.0)));
    glUniform3fv(q.glintDirection, 1, glm::value_ptr(glintDirection));
    glUniform3fv(q.glintColor, 1, glm::value_ptr(glintColor));
    glUniform3fv(q.skyReflection, 1, glm::value_ptr(reflection));
  }

  GatherDraws(*library, planes, cameraPosition, features.shadows, settings->staticBatches);
  if (shadowMapped) DrawShadowMap(*library, sea, p, sunDirection, size);
  bool seaDrawn = false;
  float seaLevel = 0.0f;
  // A contact shadow slides away from the sun by this much per unit of its radius: light along
  // (0.6, -0.8, 0) gives 0.21, which moves a disc of radius 2 by 0.42. A sun straight overhead
  // gives no slide.
  const glm::vec2 lean = glm::vec2(sunDirection.x, sunDirection.z) * 0.35f;
  shadowVertices_.clear();
  for (const MeshDraw& draw : draws_) {
    const StaticBatch* batch = draw.batch;
    const GpuMesh* gpu = batch ? &batch->gpu : GpuMeshFor(*draw.mesh);
    // Normals need the inverse transpose so that a stretched mesh keeps them square to its faces.
    // The inverse exists, as GatherDraws leaves out matrices with a determinant near 0. A batch's
    // vertices and normals are in world space already, so it gets the identity.
    const glm::mat3 normalMatrix =
        batch ? glm::mat3(1.0f) : glm::transpose(glm::inverse(glm::mat3(draw.model)));
    const bool water = !batch && draw.renderer->water;
    const MeshProgram& q = water ? sea : p;
    if (water) {
      glUseProgram(sea.program);
      // The open sea is the shallows' own colour, darker and bluer, so a location's palette
      // sets both.
      glUniform3f(sea.waterDeep, 0.2f, 0.42f, 0.75f);
      // The sea's own origin is taken as the centre from which the water grows deeper: the shader
      // starts to darken it 16 units away and is done at 86.
      glUniform4f(sea.water, 1.0f, features.waves ? kWaveHeight : 0.0f, draw.model[3].x,
                  draw.model[3].z);
      seaDrawn = true;
      seaLevel = draw.model[3].y;
    }
    glUniformMatrix4fv(q.model, 1, GL_FALSE, glm::value_ptr(draw.model));
    glUniformMatrix3fv(q.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(q.tint, 1, glm::value_ptr(batch ? batch->tint : draw.renderer->tint));
    glUniform3fv(q.emission, 1, glm::value_ptr(batch ? batch->emission : draw.renderer->emission));
    glBindVertexArray(gpu->vao);
    glDrawArrays(GL_TRIANGLES, 0, gpu->vertexCount);
    // Back to the plain program, since the next dry draw sets its uniforms without a glUseProgram
    // of its own.
    if (water) glUseProgram(p.program);
    ++stats_.meshDrawCalls;
    stats_.triangles += gpu->vertexCount / 3;
    if (batch) {
      stats_.meshDraws += static_cast<int>(batch->memberCount);
      stats_.batched += static_cast<int>(batch->memberCount);
      if (features.shadows)
        shadowVertices_.insert(shadowVertices_.end(), batch->shadows.begin(), batch->shadows.end());
      continue;
    }
    ++stats_.meshDraws;
    if (features.shadows && !water && draw.renderer->castShadow) AddShadow(draw, shadowVertices_);
  }
  if (features.clouds) DrawClouds(p, time);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  if (!shadowVertices_.empty()) DrawShadows(viewProjection, lean, *settings);
  // Below the far sea nothing of the sky shows: shade only the rows above it (a software
  // rasteriser pays for the sky's pixels even where the sea hides them).
  int skyBottom = 0;
  if (seaDrawn) {
    glm::vec3 ahead = camera->Object().Forward();
    ahead.y = 0.0f;
    if (glm::length(ahead) > 1e-4f) {
      ahead = glm::normalize(ahead) * std::max(settings->fogEnd, 1.0f) * 0.8f;
      // A point on the sea's surface, ahead of the camera at 0.8 of fogEnd, is projected to find
      // its row. If its clip y / w is -0.2 in a picture 1280 high, the row is (-0.1 + 0.5) * 1280
      // = 512, and the sky starts at 510, two rows lower to leave no gap. A point behind the
      // camera has w at or below 0 and no meaningful row, so skyBottom stays 0.
      const glm::vec4 clip = viewProjection * glm::vec4(cameraPosition.x + ahead.x, seaLevel,
                                                        cameraPosition.z + ahead.z, 1.0f);
      if (clip.w > 0.0f) {
        const float row = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(size.y);
        skyBottom = std::clamp(static_cast<int>(row) - 2, 0, size.y);
      }
    }
  }
  DrawSky(viewProjection, cameraPosition, *settings, skyBottom, size);
  glDisable(GL_DEPTH_TEST);
}

// ---- the shadow map (high quality) ----

bool GlRenderer::ShadowMapReady() {
  // Tried once only: shadowMapWorks_ stays false after a failure, and the renderer goes on with
  // the plain programs instead of compiling again every frame.
  if (shadowMapTried_) return shadowMapWorks_;
  // Made on the first frame that asks for it: the default quality never pays for the
  // depth texture or the second program.
  shadowMapTried_ = true;
  if (!shadowMap_.Initialise(api_)) return false;
  if (!LoadMeshProgram(shadowedMeshProgram_, "#define SHADOW_MAP 1\n", "shadowed mesh") ||
      !LoadMeshProgram(shadowedSeaProgram_, "#define SHADOW_MAP 1\n#define WATER 1\n", "shadowed sea")) {
    Log::Error("Renderer: drawing without the shadow map");
    return false;
  }
  shadowMapWorks_ = true;
  return true;
}

// The box the shadow map covers: the island's ground (the meshes too big to be anything
// else, the sea aside) and room above and around it for what stands on it. It doesn't
// follow the camera or what moves, so the shadows' edges keep still. False without ground.
bool GlRenderer::IslandBounds(const MeshLibrary& library, glm::vec3& lower, glm::vec3& upper) {
  bool found = false;
  for (MeshRenderer* renderer : library.Renderers()) {
    if (renderer->water || !renderer->IsActiveAndEnabled()) continue;
    const Mesh* mesh = renderer->Resolve();
    if (!mesh || mesh->data.vertices.empty()) continue;
    const glm::mat4 model = renderer->Object().LocalToWorld();
    const MeshData& data = mesh->data;
    if (!IsGroundSized(data, glm::length(glm::mat3(model)[0]))) continue;
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of corner pick the low or high side of x, y and z: corner 5, binary 101, is
      // high x, low y, high z. All eight are moved into the world, since after a rotation the two
      // extreme corners alone no longer bound the box.
      const glm::vec3 local{corner & 1 ? data.boundsMax.x : data.boundsMin.x,
                            corner & 2 ? data.boundsMax.y : data.boundsMin.y,
                            corner & 4 ? data.boundsMax.z : data.boundsMin.z};
      const glm::vec3 world(model * glm::vec4(local, 1.0f));
      // The first corner replaces whatever the caller passed in, and later ones widen the box.
      // Without any ground both ends are left untouched, so DrawShadowMap can go on from its own
      // starting values.
      lower = found ? glm::min(lower, world) : world;
      upper = found ? glm::max(upper, world) : world;
      found = true;
    }
  }
  if (!found) return false;
  lower -= glm::vec3(kShadowMapMargin, 0.0f, kShadowMapMargin);
  upper += glm::vec3(kShadowMapMargin, kShadowMapHeadroom, kShadowMapMargin);
  return true;
}

// Everything this frame draws but the sea throws a shadow, into a map fitted to the island
// (or, with no ground, to what the frame draws); then the mesh program `p` is readied to
// read it.
void GlRenderer::DrawShadowMap(const MeshLibrary& library, const MeshProgram& sea, const MeshProgram& p,
                               const glm::vec3& sunDirection, glm::ivec2 size) {
  glm::vec3 lower(std::numeric_limits<float>::max());
  glm::vec3 upper(std::numeric_limits<float>::lowest());
  if (!IslandBounds(library, lower, upper)) {
    for (const MeshDraw& draw : draws_) {
      if (draw.batch) {
        lower = glm::min(lower, draw.batch->centre - glm::vec3(draw.batch->radius));
        upper = glm::max(upper, draw.batch->centre + glm::vec3(draw.batch->radius));
        continue;
      }
      if (draw.renderer->water) continue;
      const MeshData& data = draw.mesh->data;
      for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local{corner & 1 ? data.boundsMax.x : data.boundsMin.x,
                              corner & 2 ? data.boundsMax.y : data.boundsMin.y,
                              corner & 4 ? data.boundsMax.z : data.boundsMin.z};
        const glm::vec3 world(draw.model * glm::vec4(local, 1.0f));
        lower = glm::min(lower, world);
        upper = glm::max(upper, world);
      }
    }
  }
  // With no casters the box is still inside out, its lowest end above its highest; it collapses to
  // a point at the origin so that Begin gets an ordered box.
  if (!(lower.x <= upper.x)) lower = upper = glm::vec3(0.0f);  // nothing but the sea
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  shadowMap_.Begin(sunDirection, lower, upper);
  for (const MeshDraw& draw : draws_) {
    if (draw.batch) {
      shadowMap_.Cast(draw.batch->gpu.vao, draw.batch->gpu.vertexCount, draw.model);
    } else if (!draw.renderer->water) {
      const GpuMesh* gpu = GpuMeshFor(*draw.mesh);
      shadowMap_.Cast(gpu->vao, gpu->vertexCount, draw.model);
    }
  }
  shadowMap_.End(static_cast<uint32_t>(target), size);
  for (const MeshProgram* program : {&sea, &p}) {  // p stays in use
    glUseProgram(program->program);
    glUniformMatrix4fv(program->lightMatrix, 1, GL_FALSE, glm::value_ptr(shadowMap_.LightMatrix()));
    // One and a half texels, measured in the world, so the lift follows the map's fineness: with
    // texels 0.02 units wide a receiver is raised 0.03 along its normal before the test. Without a
    // lift a lit face could shade itself in stripes.
    glUniform1f(program->normalOffset, shadowMap_.TexelWorldSize() * 1.5f);
    glUniform1f(program->shadowTexel, 1.0f / static_cast<float>(ShadowMap::kSize));
  }
  glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.Texture());
  // Unit 0 is made active again because UploadTextures binds textures without choosing a unit, and
  // would otherwise replace the shadow map's binding.
  glActiveTexture(GL_TEXTURE0);
}

// ---- static batches ----

namespace {

// A mix of who is in a batch: equal member lists give equal values, and one renderer
// swapped for another almost surely changes it.
uint64_t MemberMark(const MeshRenderer* renderer) {
  // The marks are added up, so the order of the members does not count. Raw addresses would be too
  // regular for a sum: 100 + 400 and 200 + 300 both give 500, and swapping one pair for the other
  // would go unseen. The shifts and the multiplication scatter each address's bits first.
  uint64_t x = reinterpret_cast<uintptr_t>(renderer);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  return x;
}

}  // namespace

void GlRenderer::GatherDraws(MeshLibrary& library, const glm::vec4 planes[6],
                             const glm::vec3& cameraPosition, bool shadows, bool batching) {
  // Each GlRenderer, and each gather after a ReleaseBatches, takes a fresh number from a counter
  // that starts at 1. Notes left in a MeshRenderer from before then carry another number and are
  // reset instead of pointing into the wrong batches_.
  if (batchGeneration_ == 0) {
    static uint64_t lastGeneration = 0;  // one GL context per thread: no race
    batchGeneration_ = ++lastGeneration;
  }
  // Membership is collected again each frame, while memberCount and signature keep what the
  // buffers were last built from. Comparing the two after the loop finds members that were hidden,
  // removed or swapped without their batch being marked dirty.
  for (StaticBatch& batch : batches_) {
    batch.members.clear();
    batch.seenSignature = 0;
  }
  draws_.clear();
  for (MeshRenderer* renderer : library.Renderers()) {
    if (!renderer->IsActiveAndEnabled()) continue;
    const Mesh* mesh = renderer->Resolve();
    if (!mesh || mesh->data.vertices.empty()) continue;
    const glm::mat4 model = renderer->Object().LocalToWorld();
    const glm::mat3 linear(model);
    // Written as a negated comparison so that a NaN determinant is left out too. It also keeps
    // BuildBatch and DrawMeshes from inverting a matrix that has no inverse.
    if (!(std::abs(glm::determinant(linear)) > 1e-12f)) continue;  // squashed flat: unseen

    MeshRenderer::BatchNotes& notes = renderer->batchNotes;
    if (notes.generation != batchGeneration_) {
      notes = {};
      notes.generation = batchGeneration_;
      notes.patience = kStillFrames;
    }
    // The comparison is exact: the smallest move counts. A changed member leaves its batch, which
    // is marked for a rebuild, and has to keep still for 600 frames instead of 30 before it joins
    // again. A mesh that was in no batch keeps its patience and only starts its count over.
    if (notes.model != model || notes.mesh != mesh || notes.tint != renderer->tint ||
        notes.emission != renderer->emission) {
      if (notes.batch >= 0) {
        batches_[static_cast<size_t>(notes.batch)].dirty = true;
        notes.batch = -1;
        notes.patience = kStillFramesAfterMoving;
      }
      notes.model = model;
      notes.mesh = mesh;
      notes.tint = renderer->tint;
      notes.emission = renderer->emission;
      notes.stillFrames = 0;
    } else if (notes.stillFrames < notes.patience) {
      // The count stops at patience, so it can't overflow however long a mesh stands. After a
      // change it starts at 0, and a mesh with a patience of 30 becomes ready on its 30th
      // unchanged frame.
      ++notes.stillFrames;
    }
    // The sea's waves and colour are worked out per draw: it always draws alone.
    // A batch handed on while this renderer was hidden is no longer its own.
    if (notes.batch >= 0 && batches_[static_cast<size_t>(notes.batch)].use != notes.batchUse)
      notes.batch = -1;
    if (!batching && notes.batch >= 0) {
      batches_[static_cast<size_t>(notes.batch)].dirty = true;
      notes.batch = -1;
    }
    if (batching && notes.batch < 0 && !renderer->water && notes.stillFrames >= notes.patience) {
      // The cell is chosen by the mesh's origin alone; a mesh that reaches into the next cell
      // widens its batch's sphere instead. The use number is copied so that the check above
      // notices when the batch has been handed to another cell or look.
      notes.batch = BatchFor(*renderer, glm::vec3(model[3]));
      StaticBatch& batch = batches_[static_cast<size_t>(notes.batch)];
      batch.dirty = true;
      notes.batchUse = batch.use;
    }
    if (notes.batch >= 0) {
      StaticBatch& batch = batches_[static_cast<size_t>(notes.batch)];
      batch.members.push_back(renderer);
      batch.seenSignature += MemberMark(renderer);
      continue;
    }

    // A sphere around the mesh's box, scaled by the longest axis. Under an uneven scale it is
    // larger than the other axes need: a mesh of radius 1 scaled by (1, 3, 1) is tested with
    // radius 3.
    const glm::vec3 localCentre = (mesh->data.boundsMin + mesh->data.boundsMax) * 0.5f;
    const float localRadius = glm::length(mesh->data.boundsMax - mesh->data.boundsMin) * 0.5f;
    const float scale = std::max({glm::length(linear[0]), glm::length(linear[1]),
                                  glm::length(linear[2])});
    const glm::vec3 centre(model * glm::vec4(localCentre, 1.0f));
    const float radius = localRadius * scale;
    if (SphereOutside(planes, centre, radius)) {
      ++stats_.culled;
      continue;
    }
    // Sorted by the far side of the sphere: ground 10 away with radius 30 counts as 40 and comes
    // after a tree 12 away with radius 2, which counts as 14.
    draws_.push_back({glm::length(centre - cameraPosition) + radius, renderer, mesh, model});
  }
  // The shadows a batch holds follow the quality: remake them all when it changes.
  const bool remakeAll = shadows != batchShadows_;
  batchShadows_ = shadows;
  // Building comes before culling because it sets the centre and radius the test needs. The
  // pointers to batches put into draws_ stay good for the frame, as no batch is added until the
  // next gather.
  for (StaticBatch& batch : batches_) {
    if (remakeAll || batch.dirty || batch.members.size() != batch.memberCount ||
        batch.seenSignature != batch.signature)
      BuildBatch(batch, shadows);
    if (batch.memberCount == 0) continue;
    if (SphereOutside(planes, batch.centre, batch.radius)) {
      stats_.culled += static_cast<int>(batch.memberCount);
      continue;
    }
    // The renderer and mesh of a batch's entry are null, so whoever reads draws_ has to look at
    // batch first.
    draws_.push_back({glm::length(batch.centre - cameraPosition) + batch.radius, nullptr, nullptr,
                      glm::mat4(1.0f), &batch});
  }
  // Nearest first: what is in front hides what is behind before it is shaded (the sea,
  // whose far side is farthest, comes last).
  std::sort(draws_.begin(), draws_.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.farthest < b.farthest; });
}

int GlRenderer::BatchFor(const MeshRenderer& renderer, const glm::vec3& position) {
  // This needs floor, because a plain cast rounds towards zero: x = -1 belongs to cell -1 and x =
  // 1 to cell 0, and a cast would put both in 0. With cells 12 units wide, x = 13 is in cell 1.
  const glm::ivec2 cell(static_cast<int>(std::floor(position.x / kBatchCell)),
                        static_cast<int>(std::floor(position.z / kBatchCell)));
  int empty = -1;
  for (size_t i = 0; i < batches_.size(); ++i) {
    const StaticBatch& batch = batches_[i];
    // A batch is drawn with one tint and one emission, so its members have to agree on both
    // exactly.
    if (batch.cell == cell && batch.tint == renderer.tint && batch.emission == renderer.emission)
      return static_cast<int>(i);
    // Both counts have to be 0: memberCount is from the last build and members from this frame so
    // far. A batch whose members have not been reached yet this frame still has its old
    // memberCount, and is not given away.
    if (empty < 0 && batch.memberCount == 0 && batch.members.empty()) empty = static_cast<int>(i);
  }
  // An empty batch is handed on rather than a new one made: looks that come and go (a
  // fading tint) would otherwise leave batches behind without end.
  if (empty < 0) {
    batches_.emplace_back();
    empty = static_cast<int>(batches_.size() - 1);
  }
  StaticBatch& batch = batches_[static_cast<size_t>(empty)];
  batch.cell = cell;
  batch.tint = renderer.tint;
  batch.emission = renderer.emission;
  // Renderers that were hidden may still hold this index in their notes. The new number makes
  // their copy stale, and GatherDraws then takes them out.
  ++batch.use;
  return empty;
}

void GlRenderer::BuildBatch(StaticBatch& batch, bool shadows) {
  ++stats_.batchBuilds;
  batch.dirty = false;
  batch.memberCount = batch.members.size();
  batch.signature = batch.seenSignature;
  batch.shadows.clear();
  batchScratch_.clear();
  glm::vec3 lower(std::numeric_limits<float>::max());
  glm::vec3 upper(std::numeric_limits<float>::lowest());
  for (MeshRenderer* renderer : batch.members) {
    const MeshRenderer::BatchNotes& notes = renderer->batchNotes;
    const glm::mat4& model = notes.model;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    for (const MeshVertex& vertex : notes.mesh->data.vertices) {
      MeshVertex placed = vertex;
      placed.position = glm::vec3(model * glm::vec4(vertex.position, 1.0f));
      placed.normal = glm::normalize(normalMatrix * vertex.normal);
      lower = glm::min(lower, placed.position);
      upper = glm::max(upper, placed.position);
      batchScratch_.push_back(placed);
    }
    if (shadows && renderer->castShadow) AddShadow({0.0f, renderer, notes.mesh, model}, batch.shadows);
  }
  batch.gpu.vertexCount = static_cast<int>(batchScratch_.size());
  // An emptied batch keeps its GL objects and capacity for the next group BatchFor hands it to,
  // and with a memberCount of 0 it is not drawn.
  if (batchScratch_.empty()) return;
  batch.centre = (lower + upper) * 0.5f;
  batch.radius = glm::length(upper - lower) * 0.5f;
  const size_t bytes = batchScratch_.size() * sizeof(MeshVertex);
  if (!batch.gpu.vao) {
    const int count = batch.gpu.vertexCount;
    UploadMesh(batchScratch_, batch.gpu);  // leaves the array bound
    batch.gpu.vertexCount = count;
    batch.capacity = bytes;
  } else {
    glBindVertexArray(batch.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.gpu.vbo);
    // The first upload fits exactly; growth adds a quarter, so 40000 bytes get a buffer of 50000
    // and a few more members can join without a new allocation. A batch that shrinks keeps the
    // large buffer, and vertexCount limits what is drawn.
    if (bytes > batch.capacity) {
      batch.capacity = bytes + bytes / 4;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.capacity), nullptr, GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batchScratch_.data());
  }
  glBindVertexArray(0);
}

void GlRenderer::ReleaseBatches() {
  for (StaticBatch& batch : batches_) {
    if (batch.gpu.vao) glDeleteVertexArrays(1, &batch.gpu.vao);
    if (batch.gpu.vbo) glDeleteBuffers(1, &batch.gpu.vbo);
  }
  batches_.clear();
  batchGeneration_ = 0;  // every renderer's notes are stale: they start over
}

// ---- shadows, clouds and the sky ----

// The disc's centre is darkest and its rim clear (see contact_shadow.h for where it lies).
void GlRenderer::AddShadow(const MeshDraw& draw, std::vector<ShadowVertex>& out) {
  ContactShadowDisc disc;
  if (!ContactShadowOf(*draw.renderer, draw.mesh->data, draw.model, disc)) return;
  const glm::vec3 centre = disc.centre;
  const float radius = disc.radius;
  // The rim is walked from angle 0 in ten steps of 36 degrees: with radius 2 the first wedge runs
  // from (2, 0) to about (1.62, 1.18) in x and z. Each vertex carries the radius, because the
  // shader slides it by the lean times the radius, and equal values move the disc as one piece.
  glm::vec3 previous = centre + glm::vec3(radius, 0.0f, 0.0f);
  for (int i = 1; i <= kShadowWedges; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kShadowWedges;
    const glm::vec3 next = centre + glm::vec3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
    out.push_back({centre, kShadowDarkness, radius});
    out.push_back({previous, 0.0f, radius});
    out.push_back({next, 0.0f, radius});
    previous = next;
  }
}

void GlRenderer::DrawShadows(const glm::mat4& viewProjection, const glm::vec2& lean,
                             const RenderSettings& settings) {
  const size_t bytes = shadowVertices_.size() * sizeof(ShadowVertex);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
  if (bytes > shadowCapacity_) {
    shadowCapacity_ = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), shadowVertices_.data());
  glUseProgram(shadowProgram_.program);
  glUniformMatrix4fv(shadowProgram_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform2fv(shadowProgram_.lean, 1, glm::value_ptr(lean));
  // The shade is the ambient light's own tint, very dark: shadows by night stay bluish.
  const glm::vec3 shade = EncodeForDisplay(settings.ambientColor * 0.15f);
  glUniform3fv(shadowProgram_.shade, 1, glm::value_ptr(shade));
  glEnable(GL_BLEND);
  // Colour is blended by the disc's alpha; the target's own alpha is kept by the factors 0 and 1,
  // so a screenshot does not turn see-through under a shadow.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // Depth writes are off so that discs do not hide one another. Where two overlap both darken the
  // ground: two centres leave 0.62 * 0.62, about 0.38, of its own colour.
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the discs a little towards the viewer in depth, so they win over the ground they lie
  // almost on instead of flickering with it.
  glPolygonOffset(-1.0f, -4.0f);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(shadowVertices_.size()));
  stats_.triangles += static_cast<int>(shadowVertices_.size() / 3);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

bool GlRenderer::MakeClouds() {
  // A cloud is a few flattened, faceted puffs merged into one mesh.
  MeshRecipe puff = DefaultRecipe(MeshShape::Sphere);
  puff.radius = 1.0f;
  puff.segments = 7;
  puff.rings = 4;
  puff.jitter = 0.06f;
  puff.color = glm::vec3(1.0f);
  const struct {
    glm::vec3 offset;
    float size;
  } puffs[] = {{{0.0f, 0.0f, 0.0f}, 1.0f}, {{1.1f, -0.15f, 0.1f}, 0.75f},
               {{-1.0f, -0.2f, -0.1f}, 0.7f}, {{0.4f, 0.35f, -0.2f}, 0.6f}};
  std::vector<MeshVertex> vertices;
  uint32_t seed = 11;
  for (const auto& p : puffs) {
    puff.seed = seed++;
    MeshData data = BuildMesh(puff);
    for (MeshVertex v : data.vertices) {
      v.position = p.offset + v.position * glm::vec3(p.size, p.size * 0.55f, p.size);
      vertices.push_back(v);
    }
  }
  UploadMesh(vertices, cloudMesh_);
  glBindVertexArray(0);
  return true;
}

// Drawn with the mesh program (its light and fog already set), after the island so most of
// each cloud is hidden behind nothing and shaded once.
void GlRenderer::DrawClouds(const MeshProgram& p, double time) {
  const glm::vec3& range = fogRange_;
  // Only the amount of fog is lowered. It is put back after the loop, so the program is left as
  // DrawMeshes set it.
  glUniform3f(p.fogRange, range[0], range[1], range[2] * kCloudFog);
  // Brighter than white: seen from below the sun lights little of a cloud but its top.
  const glm::vec4 bright(1.35f, 1.35f, 1.4f, 1.0f);
  glUniform4fv(p.tint, 1, glm::value_ptr(bright));
  glBindVertexArray(cloudMesh_.vao);
  for (const CloudPlace& cloud : kClouds) {
    // Shifted by half the span, wrapped, and shifted back. The first cloud starts at -60 with
    // speed 0.8: after 300 seconds -60 + 180 + 240 = 360 wraps to 0, which is x = -180, the left
    // edge. The sum is worked out in double, so the drift stays smooth in a long session.
    const float travelled = static_cast<float>(std::fmod(cloud.x + kCloudSpan * 0.5 +
                                                             time * cloud.speed, kCloudSpan));
    const float x = travelled - kCloudSpan * 0.5f;
    glm::mat4 model = glm::mat4(1.0f);
    model[0][0] = model[1][1] = model[2][2] = cloud.scale;
    model[3] = glm::vec4(x, cloud.y, cloud.z, 1.0f);
    const glm::mat3 normalMatrix(1.0f / cloud.scale);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glDrawArrays(GL_TRIANGLES, 0, cloudMesh_.vertexCount);
    stats_.triangles += cloudMesh_.vertexCount / 3;
  }
  glUniform3f(p.fogRange, range[0], range[1], range[2]);
}

void GlRenderer::DrawSky(const glm::mat4& viewProjection, const glm::vec3& cameraPosition,
                         const RenderSettings& settings, int bottomRow, glm::ivec2 size) {
  // The sea reaches the top of the picture, so there is no row left for the sky. Past this point
  // the scissor's height is at least 1.
  if (bottomRow >= size.y) return;
  const SkyProgram& p = skyProgram_;
  glUseProgram(p.program);
  const glm::mat4 inverse = glm::inverse(viewProjection);
  glUniformMatrix4fv(p.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(p.cameraPosition, 1, glm::value_ptr(cameraPosition));
  glUniform3fv(p.zenith, 1, glm::value_ptr(settings.skyColor));
  glUniform3fv(p.horizon, 1, glm::value_ptr(settings.fogColor));
  // Normalising a zero vector would divide by zero, so a body without a direction gets a fixed
  // place: the sun straight up, the moon straight down.
  const auto unit = [](const glm::vec3& v, const glm::vec3& fallback) {
    return glm::length(v) > 0.0f ? glm::normalize(v) : fallback;
  };
  const glm::vec3 sunBody = unit(settings.sunBody, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::vec3 moonBody = unit(settings.moonBody, glm::vec3(0.0f, -1.0f, 0.0f));
  glUniform3fv(p.sunBody, 1, glm::value_ptr(sunBody));
  glUniform3fv(p.moonBody, 1, glm::value_ptr(moonBody));
  const glm::vec3 sunColor = settings.sunColor * settings.sunIntensity * (1.0f - settings.night);
  glUniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
  glUniform1f(p.night, std::clamp(settings.night, 0.0f, 1.0f));
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, bottomRow, size.x, size.y - bottomRow);
  glBindVertexArray(skyVao_);
  // The array bound above holds no attributes. Vertex ids 0, 1 and 2 give the corners (-1, -1),
  // (3, -1) and (-1, 3): one triangle that covers the whole screen, with the excess cut off. The
  // scissor then keeps it above bottomRow.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
}

const GlRenderer::GpuMesh* GlRenderer::GpuMeshFor(const Mesh& mesh) {
  // Grows the table to the highest id seen, so its size follows the largest id and not the number
  // of meshes. The pointer handed back is good until the next call, which can move the table by
  // growing it.
  if (mesh.id >= gpuMeshes_.size()) gpuMeshes_.resize(mesh.id + 1);
  GpuMesh& gpu = gpuMeshes_[mesh.id];
  if (gpu.vao) return &gpu;
  UploadMesh(mesh.data.vertices, gpu);
  return &gpu;
}

void GlRenderer::UploadMesh(const std::vector<MeshVertex>& vertices, GpuMesh& gpu) {
  // Makes new names without freeing old ones, so gpu must not hold any yet. The new vertex array
  // is left bound when this returns.
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
  gpu.vertexCount = static_cast<int>(vertices.size());
}

void GlRenderer::ReleaseMeshes() {
  for (GpuMesh& gpu : gpuMeshes_) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
  }
  gpuMeshes_.clear();
}

// ---- the UI ----

void GlRenderer::UploadTextures(const UiDrawList& list) {
  // Single-channel rows are packed without padding, while GL by default expects each row to start
  // on a multiple of 4 bytes: a picture 5 wide would be read as rows of 8. The default is put back
  // at the end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const UiTexture* source : list.textures) {
    if (!source || source->id == 0) continue;  // 0 is our white texel
    const size_t channels = source->alphaOnly ? 1 : 4;
    // Sizes are checked before GL reads the pixels, since it would read width * height * channels
    // bytes whatever the vector holds: 64 x 64 needs 16384 bytes in colour and 4096 in alpha only.
    // A texture that does not match is left out, and its commands draw flat unless an earlier
    // upload exists.
    const size_t expected = static_cast<size_t>(std::max(source->width, 0)) *
                            static_cast<size_t>(std::max(source->height, 0)) * channels;
    if (source->width <= 0 || source->height <= 0 || source->pixels.size() != expected) continue;
    GpuTexture& gpu = textures_[source->id];
    // Marked even when the version is unchanged, so that a texture in use is not freed by
    // DropUnusedTextures.
    gpu.lastUsedFrame = frame_;
    const bool fresh = gpu.texture == 0;
    if (!fresh && gpu.version == source->version) continue;
    if (fresh) {
      glGenTextures(1, &gpu.texture);
      glBindTexture(GL_TEXTURE_2D, gpu.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
      glBindTexture(GL_TEXTURE_2D, gpu.texture);
    }
    const GLenum format = source->alphaOnly ? GL_RED : GL_RGBA;
    if (fresh || gpu.width != source->width || gpu.height != source->height ||
        gpu.alphaOnly != source->alphaOnly) {
      glTexImage2D(GL_TEXTURE_2D, 0, source->alphaOnly ? GL_R8 : GL_RGBA8, source->width,
                   source->height, 0, format, GL_UNSIGNED_BYTE, source->pixels.data());
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, source->width, source->height, format,
                      GL_UNSIGNED_BYTE, source->pixels.data());
    }
    gpu.version = source->version;
    gpu.width = source->width;
    gpu.height = source->height;
    gpu.alphaOnly = source->alphaOnly;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

uint32_t GlRenderer::TextureFor(uint32_t id, UiMode& mode) {
  mode = kUiFlat;
  if (id == 0) return whiteTexture_;
  const auto found = textures_.find(id);
  if (found == textures_.end()) return whiteTexture_;  // never uploaded (broken): flat
  mode = found->second.alphaOnly ? kUiCoverage : kUiPicture;
  return found->second.texture;
}

void GlRenderer::DropUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Used last in frame 100, a texture goes in frame 701, the first for which 100 + 600 is less
    // than frame_. The sum stands on the left so that nothing is subtracted from an unsigned
    // count. erase gives the next iterator, so ++it is only for entries that stay. A dropped
    // texture that comes back is uploaded again as new.
    if (it->second.lastUsedFrame + kTextureIdleFrames < frame_) {
      glDeleteTextures(1, &it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

bool GlRenderer::IsSolid(const UiDrawList& list, uint32_t firstIndex) {
  const uint32_t vertex = list.indices[firstIndex];
  // Solid triangles are marked by a negative u. Only the first corner is looked at, so the mark
  // has to hold for the whole triangle. An index past the vertices counts as not solid.
  return vertex < list.vertices.size() && list.vertices[vertex].uv.x < 0.0f;
}

void GlRenderer::DrawUiRun(uint32_t firstIndex, uint32_t indexCount) {
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
  ++stats_.uiDrawCalls;
  stats_.triangles += static_cast<int>(indexCount / 3);
}

bool GlRenderer::IsOpaque(const UiDrawList& list, uint32_t firstIndex) {
  for (uint32_t corner = 0; corner < 3; ++corner) {
    const uint32_t vertex = list.indices[firstIndex + corner];
    if (vertex >= list.vertices.size() || (list.vertices[vertex].color >> 24) != 0xffu) return false;
  }
  return true;
}

bool GlRenderer::ScissorFor(const glm::vec4& clip, glm::vec2 toPixels, glm::ivec2 size, Scissor& out) {
  // The clip is top-left based in canvas pixels; GL's scissor is bottom-left in pixels.
  const float x0 = std::clamp(clip.x * toPixels.x, 0.0f, static_cast<float>(size.x));
  // On a 360 x 640 canvas drawn at 720 x 1280, toPixels is 2. A clip at (10, 20) sized 100 x 50
  // runs from 20 to 220 across and from 40 to 140 down, which gives the box {20, 1280 - 140 =
  // 1140, 200, 100} counted from the bottom.
  const float y0 = std::clamp(clip.y * toPixels.y, 0.0f, static_cast<float>(size.y));
  const float x1 = std::clamp((clip.x + clip.z) * toPixels.x, 0.0f, static_cast<float>(size.x));
  const float y1 = std::clamp((clip.y + clip.w) * toPixels.y, 0.0f, static_cast<float>(size.y));
  // Rounded outwards so that a pixel the clip covers in part is kept. A clip that is empty or
  // wholly off the canvas ends with no width or height, and the caller skips its command.
  const int left = static_cast<int>(std::floor(x0));
  const int right = static_cast<int>(std::ceil(x1));
  const int top = static_cast<int>(std::floor(y0));
  const int bottom = static_cast<int>(std::ceil(y1));
  if (right <= left || bottom <= top) return false;
  out = {left, size.y - bottom, right - left, bottom - top};
  return true;
}

bool GlRenderer::UploadUi(const UiDrawList& list) {
  // TextureFor answers from textures_, so this has to come before DrawInterfaceMask and DrawUi ask
  // it for modes.
  UploadTextures(list);
  const size_t vertexBytes = list.vertices.size() * sizeof(UiVertex);
  const size_t indexBytes = list.indices.size() * sizeof(uint32_t);
  if (vertexBytes == 0 || indexBytes == 0) return false;

  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
  if (vertexBytes > uiVertexCapacity_) {
    uiVertexCapacity_ = vertexBytes + vertexBytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertexCapacity_), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), list.vertices.data());
  if (indexBytes > uiIndexCapacity_) {
    uiIndexCapacity_ = indexBytes + indexBytes / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndexCapacity_), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                  list.indices.data());
  glBindVertexArray(0);
  uploadedUi_ = &list;
  return true;
}

void GlRenderer::DrawInterfaceMask(const UiDrawList& list, glm::ivec2 size) {
  const glm::vec2 canvas = list.canvasSize.x > 0.0f && list.canvasSize.y > 0.0f
                               ? list.canvasSize
                               : glm::vec2(size);
  const glm::vec2 toPixels = glm::vec2(size) / canvas;
  // Only triangles the interface will paint over fully: solid (no texel read decides their
  // coverage) and opaque at every corner. They are drawn by the same program and vertices as
  // later in DrawUi, so the masked pixels are exactly the ones they cover.
  maskIndices_.clear();
  maskRuns_.clear();
  for (const UiDrawCommand& command : list.commands) {
    if (command.indexCount < 3) continue;
    if (static_cast<size_t>(command.firstIndex) + command.indexCount > list.indices.size()) continue;
    UiMode mode = kUiFlat;
    TextureFor(command.texture, mode);
    if (mode == kUiPicture) continue;  // its texels decide what is opaque
    Scissor scissor;
    if (!ScissorFor(command.clip, toPixels, size, scissor)) continue;
    const uint32_t first = static_cast<uint32_t>(maskIndices_.size());
    const uint32_t end = command.firstIndex + command.indexCount / 3 * 3;
    for (uint32_t index = command.firstIndex; index < end; index += 3) {
      if (mode == kUiCoverage && !IsSolid(list, index)) continue;
      if (!IsOpaque(list, index)) continue;
      maskIndices_.insert(maskIndices_.end(), list.indices.begin() + index, list.indices.begin() + index + 3);
    }
    const uint32_t count = static_cast<uint32_t>(maskIndices_.size()) - first;
    if (count == 0) continue;
    // Runs that share a scissor box lie next to each other in maskIndices_, so they become one
    // draw call. Drawing order does not matter for a mask, as every triangle writes the same
    // depth.
    if (!maskRuns_.empty() && maskRuns_.back().scissor == scissor)
      maskRuns_.back().indexCount += count;  // the next in the buffer, with the same box
    else
      maskRuns_.push_back({scissor, first, count});
  }
  if (maskIndices_.empty()) return;

  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiMaskBuffer_);
  const size_t bytes = maskIndices_.size() * sizeof(uint32_t);
  if (bytes > uiMaskCapacity_) {
    uiMaskCapacity_ = bytes + bytes / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiMaskCapacity_), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), maskIndices_.data());
  const UiProgram& flat = uiPrograms_[kUiFlat];
  glUseProgram(flat.program);
  glUniform2f(flat.canvasSize, canvas.x, canvas.y);
  // -1 in clip space is the near plane, so what the scene draws behind a masked pixel fails its
  // depth test and is not shaded. Colour writes are off: the pixels keep the clear colour until
  // DrawUi paints them.
  glUniform1f(flat.depth, -1.0f);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // GL writes depth only while the depth test is enabled, so the test stays on and is set to pass
  // every time.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  for (const MaskRun& run : maskRuns_) {
    glScissor(run.scissor.x, run.scissor.y, run.scissor.width, run.scissor.height);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(run.firstIndex) * sizeof(uint32_t)));
  }
  stats_.maskTriangles = static_cast<int>(maskIndices_.size() / 3);
  glDisable(GL_SCISSOR_TEST);
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUniform1f(flat.depth, 0.0f);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_);  // the array's own indices again
  glBindVertexArray(0);
}

void GlRenderer::DrawUi(const UiDrawList& list, glm::ivec2 size) {
  const glm::vec2 canvas = list.canvasSize.x > 0.0f && list.canvasSize.y > 0.0f
                               ? list.canvasSize
                               : glm::vec2(size);
  const glm::vec2 toPixels = glm::vec2(size) / canvas;

  glBindVertexArray(uiVao_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has factors of its own, so an opaque target stays opaque: a shape of alpha 0.5 over
  // alpha 1 gives 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  bool blending = true;
  glEnable(GL_SCISSOR_TEST);
  for (const UiProgram& ui : uiPrograms_) {
    glUseProgram(ui.program);
    glUniform2f(ui.canvasSize, canvas.x, canvas.y);
    glUniform1f(ui.depth, 0.0f);
  }
  glActiveTexture(GL_TEXTURE0);

  // These stand for nothing bound yet. From here on the texture, the mode and the blending are
  // tracked, and GL is told only of changes.
  uint32_t boundTexture = ~0u;
  int boundMode = -1;
  for (const UiDrawCommand& command : list.commands) {
    if (command.indexCount == 0) continue;
    if (static_cast<size_t>(command.firstIndex) + command.indexCount > list.indices.size())
      continue;  // a broken command: draw the rest rather than read past the buffer
    UiMode mode = kUiFlat;
    const uint32_t texture = TextureFor(command.texture, mode);
    if (mode != boundMode) {
      glUseProgram(uiPrograms_[mode].program);
      boundMode = mode;
    }
    if (mode != kUiFlat && texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, texture);
      boundTexture = texture;
    }
    Scissor scissor;
    if (!ScissorFor(command.clip, toPixels, size, scissor)) continue;
    glScissor(scissor.x, scissor.y, scissor.width, scissor.height);
    if (mode == kUiPicture) {
      if (!blending) glEnable(GL_BLEND);
      blending = true;
      // Pictures go out whole with blending on: their texels can be translucent even where the
      // vertices are opaque.
      DrawUiRun(command.firstIndex, command.indexCount);
      continue;
    }
    // Coverage commands hold text and the UI's flat shapes together; the solid triangles
    // (see kSolidUv) go to the flat program in runs, keeping the painter's order. Opaque
    // solid runs are drawn without blending, which gives the same pixels for less work.
    enum Kind { kTextured, kTranslucent, kOpaque };
    const auto kindOf = [&](uint32_t index) {
      if (mode == kUiCoverage && !IsSolid(list, index)) return kTextured;
      return IsOpaque(list, index) ? kOpaque : kTranslucent;
    };
    const uint32_t end = command.firstIndex + command.indexCount / 3 * 3;
    if (end == command.firstIndex) continue;
    uint32_t runStart = command.firstIndex;
    Kind runKind = kindOf(runStart);
    // Goes one step past the last triangle so that the final run is drawn by the same code. With
    // nine indices from 0, two opaque triangles and one of text: at 3 the kind is the same, at 6
    // it changes and indices 0 to 5 are drawn, and at 9, which equals end, indices 6 to 8 follow.
    for (uint32_t index = runStart + 3; index <= end; index += 3) {
      const Kind kind = index < end ? kindOf(index) : runKind;
      if (index < end && kind == runKind) continue;
      const int runMode = runKind == kTextured ? kUiCoverage : kUiFlat;
      if (runMode != boundMode) {
        glUseProgram(uiPrograms_[runMode].program);
        boundMode = runMode;
      }
      const bool blend = runKind != kOpaque;
      if (blend != blending) {
        if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
        blending = blend;
      }
      DrawUiRun(runStart, index - runStart);
      runStart = index;
      runKind = kind;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// ---- screenshots ----

bool GlRenderer::RenderToPixels(World& world, glm::ivec2 size, std::vector<uint8_t>& rgba) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (size.x <= 0 || size.y <= 0 || size.x > maxSize || size.y > maxSize) {
    Log::Error(fmt::format("Renderer: can't draw offscreen at {} x {}", size.x, size.y));
    return false;
  }
  GLuint framebuffer = 0;
  GLuint buffers[2] = {0, 0};
  bool ok = MakeColourDepthTarget(size, framebuffer, buffers);
  if (ok) {
    // Draw takes the bound offscreen buffer as its target and comes back to it, so glReadPixels
    // reads the finished picture. The frame counter and stats_ move on as for a window frame.
    Draw(world, size);
    rgba.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // glReadPixels reports failure only through glGetError, which can also hand back an error left
    // by the drawing before it.
    ok = glGetError() == GL_NO_ERROR;
    if (!ok) Log::Error("Renderer: reading the offscreen picture back failed");
  } else {
    Log::Error("Renderer: the offscreen buffer can't be made");
  }
  // Done on success and failure alike: MakeColourDepthTarget fills in the names even when it gives
  // false.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(2, buffers);
  return ok;
}

bool GlRenderer::SaveScreenshot(const std::string& path) {
  if (!lastWorld_) {
    Log::Error(fmt::format("Screenshot \"{}\" not written: no frame was drawn yet", path));
    return false;
  }
  std::vector<uint8_t> rgba;
  // The frame is drawn again, from the world as it is now, and not copied from the window.
  if (!RenderToPixels(*lastWorld_, lastSize_, rgba)) {
    Log::Error(fmt::format("Screenshot \"{}\" not written: the frame can't be drawn", path));
    return false;
  }
  return WriteScreenshot(path, lastSize_.x, lastSize_.y, rgba.data(), /*bottomRowFirst=*/true);
}

}  // namespace engine

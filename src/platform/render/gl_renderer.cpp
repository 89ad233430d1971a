/*
 * Draws each frame with OpenGL: a shadow map, the scene, the sky and the interface. Init compiles
 * the programs, uploads the built-in shapes and sets up ImGui, and until it succeeds Render
 * returns at once. Render takes the view from the main camera and hands it to DrawScene, which
 * gathers list_, renders the shadow map, lays out the interface and then draws the batches,
 * instanced, from one shared stream buffer. The interface is drawn over the result, then
 * screenshots are read back and custom meshes nobody else holds are freed. The passes share GL
 * state, so each relies on what the one before it left bound or enabled. A GL context has to be
 * current for all of this, Shutdown included.
 */
#include "platform/render/gl_renderer.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl.h"
#include "platform/render/image_file.h"
#include "platform/render/light.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen.h"
#include "platform/render/shadow_fit.h"
#include "platform/core/time.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/ui_skin.h"

namespace {

// Locations 0 to 2, 13 and 14 are read per vertex, 3 to 12 per instance; the numbers must agree
// with Upload and InstanceAttributes. aPaint sets how far the instance's colour tints a vertex: at
// 0 the vertex keeps aColor, at 1 it shows aColor times iColor.
const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec3 iN0;
layout(location = 8) in vec3 iN1;
layout(location = 9) in vec3 iN2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUv;
layout(location = 12) in float iUnlit;
layout(location = 13) in vec4 aColor;
layout(location = 14) in float aPaint;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out float vUnlit;
out vec3 vWorld;
out vec4 vShadow;
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iN0, iN1, iN2) * aNormal;
  vUv = aUv * iUv.xy + iUv.zw;
  vColor = aColor * mix(vec4(1.0), iColor, aPaint);
  vUnlit = iUnlit;
  vShadow = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

// Opaque shapes are drawn without the alpha test: a shader that may discard makes the software
// renderer shade before it depth-tests.
const char* kSceneFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in float vUnlit;
in vec3 vWorld;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform bool uShadows;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uGroundHaze;
uniform vec2 uFog;
out vec4 fragColor;
float Lit() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  return texture(uShadowMap, p);  // filtered: a 2x2 comparison softens the edge
}
// Gamma 2 (a square and a square root) stands in for the screen's 2.2: the same look at a
// fraction of the cost of pow() on a software renderer.
vec3 Linear(vec3 c) { return c * c; }
void main() {
#ifdef PLAIN
  vec4 base = vColor;  // no texture: the sampling is most of a plain shape's cost
#else
  vec4 base = vColor * texture(uTex, vUv);
#endif
#ifdef ALPHA_TEST
  if (base.a < 0.02) discard;
#endif
  // Colours are authored as seen on screen; light adds up in linear space and the result is
  // brought back to the screen's gamma at the end.
  vec3 c = Linear(base.rgb);
  if (vUnlit < 0.5) {
    vec3 n = normalize(vNormal);
    float direct = max(dot(n, -uLightDir), 0.0);
    if (uShadows && direct > 0.0) direct *= Lit();
    // Ambient light comes from the sky above and, dimmer and warmer, from the ground below.
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    c = c * (ambient + uLightColor * direct);
  }
  vec3 toFrag = vWorld - uCameraPos;
  float distance = length(toFrag);
  float fog = clamp((distance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  if (fog > 0.0) {
    // The haze looking down is the ground's, as the sky paints below the horizon.
    vec3 haze = mix(uFogColor, uGroundHaze, clamp(-toFrag.y / max(distance, 0.001) * 4.0, 0.0, 1.0));
    c = mix(c, Linear(haze), fog * fog);
  }
  fragColor = vec4(sqrt(c), base.a);
}
)";

// The sky behind everything: deep blue overhead fading to the horizon's colour (the fog's, so
// far shapes melt into it), a warm glow and a disc where the sun is, the ground colour below.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's view ray is found by taking its point on the far plane back to the world. The near
// range is painted after the far one and so covers it. The snow line is a share of the highest
// possible ridge: with uSnow.a at 0.25, the far range turns white above 0.115 * 0.75 = 0.08625.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uMountainsFar;
uniform vec3 uMountainsNear;
uniform vec4 uSnow;  // the peaks' colour, and the share of the highest peak's height that is white
out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPos);
  float up = dir.y;
  vec3 sky = mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55));
  vec3 c = up >= 0.0 ? sky : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
  // Distant mountains all round: two ranges of ridges by compass direction, hazy with distance.
  float az = atan(dir.z, dir.x);
  float far1 = 0.05 + 0.035 * sin(az * 3.0 + 1.0) + 0.02 * sin(az * 7.0 + 2.0) + 0.01 * sin(az * 17.0);
  float near1 = 0.025 + 0.025 * sin(az * 5.0 + 4.0) + 0.012 * sin(az * 11.0 + 1.0) + 0.006 * sin(az * 29.0);
  // Peaks above the snow line are white: the highest ridges reach 0.115 (far) and 0.068 (near).
  if (up < far1 && up > -0.02) c = mix(uHorizon, up > 0.115 * (1.0 - uSnow.a) ? uSnow.rgb : uMountainsFar, 0.55);
  if (up < near1 && up > -0.02) c = mix(uHorizon, up > 0.068 * (1.0 - uSnow.a) ? uSnow.rgb : uMountainsNear, 0.75);
  float sun = max(dot(dir, -uSunDir), 0.0);
  c += uSunColor * (pow(sun, 8.0) * 0.25 + smoothstep(0.9993, 0.9996, sun) * 1.5);
  fragColor = vec4(c, 1.0);
}
)";

// Uses the same locations as the scene shader for position (0) and model matrix (3), so the same
// set-up code serves both vertex layouts.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * iModel * vec4(aPos, 1.0); }
)";

// Empty because the shadow framebuffer has no colour attachment; the depth is written without the
// shader's help.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Returns 0 after logging the driver's message when the source does not compile, which Link takes
// as failure.
unsigned Compile(GLenum type, const char* src) {
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("Shader compile failed: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns the program, or 0 if either stage fails to compile or the two do not link.
unsigned Link(const std::string& vs, const std::string& fs) {
  unsigned v = Compile(GL_VERTEX_SHADER, vs.c_str()), f = Compile(GL_FRAGMENT_SHADER, fs.c_str());
  if (!v || !f) return 0;
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader attached to a program is only marked for deletion here; it goes when the program
  // does.
  glDeleteShader(v);
  glDeleteShader(f);
  int ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("Shader link failed: ") + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// A name the program does not use gives -1, and GL ignores a uniform set at -1. That lets
// DrawScene set the same list on all three scene programs, though the plain one samples no uTex.
int U(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// GL_FALSE means the floats are taken as they lie, so the matrix must be stored column by column.
void SetMat(unsigned program, const char* name, const Matrix4x4& m) { glUniformMatrix4fv(U(program, name), 1, GL_FALSE, m.m); }

// Points the per-instance attributes at the instance buffer bound to GL_ARRAY_BUFFER.
void InstanceAttributes(bool full) {
  // The scene's instance buffer holds whole DrawInstance records and the shadow pass's holds bare
  // matrices, so the step from one instance to the next differs.
  GLsizei stride = full ? sizeof(DrawInstance) : sizeof(Matrix4x4);
  auto attrib = [&](int loc, int count, std::size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
    glVertexAttribDivisor(loc, 1);
  };
  // A mat4 attribute takes four locations, one per column of 16 bytes: column 2 is location 5, 32
  // bytes into the matrix.
  for (int i = 0; i < 4; ++i) attrib(3 + i, 4, (full ? offsetof(DrawInstance, model) : 0) + i * 16);
  if (!full) return;
  // The normal matrix goes in as three vec3 columns packed 12 bytes apart, at locations 7, 8 and
  // 9.
  for (int i = 0; i < 3; ++i) attrib(7 + i, 3, offsetof(DrawInstance, normalMatrix) + i * 12);
  attrib(10, 4, offsetof(DrawInstance, color));
  attrib(11, 4, offsetof(DrawInstance, uvTransform));
  attrib(12, 1, offsetof(DrawInstance, unlit));
}

}  // namespace

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() { Shutdown(); }

// ready_ is set and the renderer made current only once every step has worked. The shaders and
// meshes come first, then the ImGui context, which the fonts and the painter need.
bool GlRenderer::Init() {
  if (!BuildShaders()) return false;
  BuildMeshes();
  // Bound for batches that have no texture: multiplying by white leaves the shape's colour as it
  // is. One texel is a complete mipmap chain, so GL's default filter works without further
  // settings.
  unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the overlay keeps no files
  io.LogFilename = nullptr;
  // The skin's body font first (ImGui's default), then its display font.
  ImFontConfig config;
  // One sample across per pixel instead of several keeps the glyph atlas narrower.
  config.OversampleH = 1;
  const UiSkin& skin = UiSkin::Get();
  int loaded = 0;
  // The first font that loads becomes ImGui's default, so if the body font is missing the display
  // font takes its place. The file is looked for first because ImGui treats a failed load as a
  // programming error and asserts.
  for (const std::string* path : {&skin.bodyFont, &skin.displayFont}) {
    if (std::filesystem::exists(*path) && io.Fonts->AddFontFromFileTTF(path->c_str(), kUiFontPixels, &config, kUiGlyphRanges)) ++loaded;
    else Log::Warning("UI font " + *path + " not found");
  }
  if (loaded == 0) {
    Log::Warning("No UI font found; texts use the built-in pixel font");
    io.Fonts->AddFontDefault();
  }
  bool drawing = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!drawing || !UploadFonts()) {
    Log::Error("The UI drawing layer couldn't start");
    // The backend keeps its data in the ImGui context, so it has to shut down before the context
    // is destroyed.
    if (drawing) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  imguiReady_ = true;
  painter_ = std::make_unique<UiPainter>(textures_);
  ready_ = true;
  Renderer::SetCurrent(this);
  return true;
}

// Replaces the backend's own font texture with a one-channel one. Needs the backend started and
// the fonts already added; false means that the device objects or the atlas pixels could not be
// made.
bool GlRenderer::UploadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* fonts = io.Fonts;
  // The drawing layer makes its shaders and buffers with a font texture of its own, four bytes
  // a texel; it makes that one from a small stand-in atlas, and the stand-in's texture goes.
  {
    ImFontAtlas standIn;
    // The swap lasts for the two backend calls only. io.Fonts is put back before any return, as
    // standIn dies at the end of this block.
    io.Fonts = &standIn;
    bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = fonts;
    if (!made) return false;
  }
  // The interface's glyphs as one byte a texel, their coverage, read as white with that alpha.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // This builds the atlas if it is not built yet. One byte a texel takes a quarter of the memory:
  // a 512 by 512 atlas needs 256 KB instead of 1 MB.
  fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  if (!pixels) return false;
  glGenTextures(1, &fontTex_);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Red, green and blue read as 1 and alpha reads the stored byte, so a coverage of 255 samples as
  // (1, 1, 1, 1) and 0 as (1, 1, 1, 0). The backend's shader then tints it like a four-channel
  // atlas.
  const GLint whiteWithCoverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, whiteWithCoverage);
  // The rows are packed without padding. With GL's default alignment of 4, an atlas 510 wide would
  // be read in steps of 512 bytes and come out slanted. The default is restored after the upload
  // because the setting is global.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The backend binds this id when it draws text, so it must be the GL name of the texture.
  fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTex_)));
  // Drawing text needs the glyphs' places in the atlas only: the pixels and the font files go.
  fonts->ClearTexData();
  // From here on the atlas cannot be rebuilt, so every font and glyph range has to be in it before
  // this point.
  fonts->ClearInputData();
  return true;
}

// Unregisters the renderer first, so that it is no longer the current one while its resources go.
void GlRenderer::Shutdown() {
  if (&Renderer::Current() == this) Renderer::SetCurrent(nullptr);
  // A second call ends here, so the destructor can run after an explicit Shutdown.
  if (!ready_ && !imguiReady_) return;
  // The painter was built on textures_, so it goes before they are cleared.
  painter_.reset();
  if (imguiReady_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    imguiReady_ = false;
  }
  textures_.Clear();
  auto release = [](MeshBuffers& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.shadowVao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (auto& m : meshes_) release(m);
  for (auto& [_, entry] : customMeshes_) release(entry.second);
  meshes_.clear();
  customMeshes_.clear();
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  skyVao_ = 0;
  glDeleteProgram(skyProgram_);
  // GL ignores the name 0 in delete calls, so buffers and programs need no test.
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &shadowInstanceVbo_);
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  glDeleteTextures(1, &whiteTex_);
  if (fontTex_) glDeleteTextures(1, &fontTex_);
  fontTex_ = 0;
  glDeleteProgram(program_);
  glDeleteProgram(blendProgram_);
  glDeleteProgram(plainProgram_);
  glDeleteProgram(shadowProgram_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = shadowFbo_ = shadowTex_ = 0;
  ready_ = false;
}

// The three scene programs share one fragment source. GLSL wants #version ahead of everything
// else, so the define goes between it and the body. All programs are built before the result is
// tested, so one run logs each that fails.
bool GlRenderer::BuildShaders() {
  program_ = Link(kSceneVertex, std::string("#version 330 core\n") + kSceneFragment);
  blendProgram_ = Link(kSceneVertex, std::string("#version 330 core\n#define ALPHA_TEST 1\n") + kSceneFragment);
  plainProgram_ = Link(kSceneVertex, std::string("#version 330 core\n#define PLAIN 1\n") + kSceneFragment);
  shadowProgram_ = Link(kShadowVertex, kShadowFragment);
  skyProgram_ = Link(kSkyVertex, kSkyFragment);
  glGenVertexArrays(1, &skyVao_);
  return program_ && blendProgram_ && plainProgram_ && shadowProgram_ && skyProgram_;
}

// The instance buffers must exist before the first Upload, which records them in each vertex
// array.
void GlRenderer::BuildMeshes() {
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &shadowInstanceVbo_);
  // Pushed in enum order, so meshes_[k] belongs to MeshKind k; BuffersOf and DrawShadows index by
  // that.
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) meshes_.push_back(Upload(GetShapeMesh(static_cast<MeshKind>(k))));
}

// Makes one vertex and one index buffer with two vertex arrays over them: the full layout for the
// scene, and position plus model matrix for shadows. Indices are 16 bits, so a mesh can address at
// most 65536 vertices.
GlRenderer::MeshBuffers GlRenderer::Upload(const ShapeMesh& shape) {
  MeshBuffers m;
  m.indexCount = static_cast<int>(shape.indices.size());
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, shape.vertices.size() * sizeof(MeshVertex), shape.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  for (int pass = 0; pass < 2; ++pass) {
    unsigned& vao = pass == 0 ? m.vao : m.shadowVao;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    auto vertexAttrib = [](int loc, int count, std::size_t offset) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, count, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offset));
    };
    vertexAttrib(0, 3, offsetof(MeshVertex, position));
    if (pass == 0) {
      vertexAttrib(1, 3, offsetof(MeshVertex, normal));
      vertexAttrib(2, 2, offsetof(MeshVertex, uv));
      vertexAttrib(13, 4, offsetof(MeshVertex, color));
      vertexAttrib(14, 1, offsetof(MeshVertex, paint));
    }
    // The index buffer binding is part of the vertex array, so it is made in both passes, while
    // the data needs uploading only once.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    if (pass == 0)
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, shape.indices.size() * sizeof(uint16_t), shape.indices.data(), GL_STATIC_DRAW);
    // An attribute keeps the buffer that was bound when its pointer was set. Changing the binding
    // here makes the instance attributes read the stream buffer while those set above stay on the
    // mesh's own.
    glBindBuffer(GL_ARRAY_BUFFER, pass == 0 ? instanceVbo_ : shadowInstanceVbo_);
    InstanceAttributes(pass == 0);
  }
  // Unbound so that a later index buffer binding does not alter this vertex array.
  glBindVertexArray(0);
  return m;
}

// A custom mesh is uploaded the first time it is drawn. The cache entry shares ownership of it, so
// its address, which is the key, cannot be reused by another mesh while the entry lives. Changes
// to a mesh's data after that are not uploaded again.
const GlRenderer::MeshBuffers& GlRenderer::BuffersOf(MeshKind kind, const std::shared_ptr<const ShapeMesh>& custom) {
  if (!custom) return meshes_[static_cast<int>(kind)];
  auto it = customMeshes_.find(custom.get());
  if (it == customMeshes_.end()) it = customMeshes_.emplace(custom.get(), std::make_pair(custom, Upload(*custom))).first;
  return it->second.second;
}

void GlRenderer::ReleaseUnusedMeshes() {
  for (auto it = customMeshes_.begin(); it != customMeshes_.end();) {
    // A count of 1 means the cache is the last owner, so no one can ask for this mesh to be drawn
    // again.
    if (it->second.first.use_count() > 1) {
      ++it;
      continue;
    }
    MeshBuffers& m = it->second.second;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.shadowVao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    // erase returns the next entry, which is why the loop header does not advance the iterator.
    it = customMeshes_.erase(it);
  }
}

void GlRenderer::DrawSky(const RenderView& view, const Vector3& sunDir, const Color& sun, const Color& horizon) {
  Matrix4x4 inv = (Matrix4x4::Perspective(view.fieldOfView, view.aspect, view.nearClip, view.farClip) *
                   Matrix4x4::View(view.position, view.rotation)).Inverse();
  // At the far plane, drawn only where the depth buffer is still clear.
  glEnable(GL_DEPTH_TEST);
  // The sky's depth is exactly 1, the value the buffer is cleared to, so it passes with
  // less-or-equal and would fail everywhere with plain less.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  SetMat(skyProgram_, "uInvViewProj", inv);
  const Color& z = RenderSettings::skyZenith;
  const Color& g = RenderSettings::groundColor;
  glUniform3f(U(skyProgram_, "uCameraPos"), view.position.x, view.position.y, view.position.z);
  glUniform3f(U(skyProgram_, "uZenith"), z.r, z.g, z.b);
  glUniform3f(U(skyProgram_, "uHorizon"), horizon.r, horizon.g, horizon.b);
  glUniform3f(U(skyProgram_, "uGround"), g.r, g.g, g.b);
  glUniform3f(U(skyProgram_, "uSunDir"), sunDir.x, sunDir.y, sunDir.z);
  glUniform3f(U(skyProgram_, "uSunColor"), sun.r, sun.g, sun.b);
  const Color &mf = RenderSettings::mountainsFar, &mn = RenderSettings::mountainsNear, &snow = RenderSettings::snowColor;
  glUniform3f(U(skyProgram_, "uMountainsFar"), mf.r, mf.g, mf.b);
  glUniform3f(U(skyProgram_, "uMountainsNear"), mn.r, mn.g, mn.b);
  glUniform4f(U(skyProgram_, "uSnow"), snow.r, snow.g, snow.b, RenderSettings::snowLine);
  glBindVertexArray(skyVao_);
  // Three vertices made from gl_VertexID, at (-1, -1), (3, -1) and (-1, 3), form one triangle that
  // covers the screen. The vertex array has no attributes, but the core profile demands a bound
  // one.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // Depth writes and culling are put back for whatever follows. DrawScene turns depth writes off
  // for blending, so it must do so after this call.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  ++drawCalls_;
}

// A size of 0, as a minimised window may report, becomes 1, which keeps the aspect ratio's
// division valid.
void GlRenderer::SetDrawableSize(int w, int h) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
}

// Reallocates a target only when its size changes. A caller that needs no scene target passes the
// present size, and a shadowSize of 0 leaves the shadow map alone. Ends with target_ bound.
void GlRenderer::EnsureTargets(int w, int h, int shadowSize) {
  if (w != sceneW_ || h != sceneH_) {
    if (!sceneFbo_) {
      glGenFramebuffers(1, &sceneFbo_);
      glGenTextures(1, &sceneColor_);
      glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    sceneW_ = w;
    sceneH_ = h;
  }
  if (shadowSize > 0 && shadowSize != shadowSize_) {
    if (!shadowFbo_) {
      glGenFramebuffers(1, &shadowFbo_);
      glGenTextures(1, &shadowTex_);
    }
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes the shader's sampler2DShadow return the result of a depth comparison: 1 where the
    // fragment is no farther from the light than the stored depth. With linear filtering,
    // neighbouring results are blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; GL 3.3 would
    // otherwise call the framebuffer incomplete. The setting belongs to this framebuffer, so it is
    // made just once for it.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize_ = shadowSize;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// The interface is drawn after the scene so that it lies on top, and the captures come after both
// so that screenshots show it.
void GlRenderer::Render() {
  if (!ready_) return;
  drawCalls_ = 0;
  Screen::width = width_;
  Screen::height = height_;
  Camera* cam = Camera::main();
  const QualityProfile& q = QualitySettings::Current();
  RenderView view;
  if (cam) {
    view.position = cam->transform().position();
    view.rotation = cam->transform().rotation();
    view.fieldOfView = cam->fieldOfView;
    view.speedLines = cam->speedLines;
    view.aspect = float(width_) / float(height_);
    view.nearClip = std::max(0.01f, cam->nearClipPlane);
    // The quality profile can shorten the view but not lengthen it, and far stays at least 1
    // beyond near. With near 0.3, a far plane of 3000 and a view distance of 800 give 800; a view
    // distance of 0.5 gives 1.3.
    view.farClip = std::max(view.nearClip + 1, std::min(cam->farClipPlane, q.viewDistance));
    DrawScene(view, q, width_, height_);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera nothing is gathered, so the last frame's list is dropped rather than kept.
    list_ = RenderList();
    BuildUi(nullptr);
  }
  DrawUi();
  SaveCaptures();
  ReleaseUnusedMeshes();
}

// Draws the world into target_, either directly or through a smaller offscreen target that is
// stretched at the end. The opaque batches come first, then the sky, then the transparent ones.
void GlRenderer::DrawScene(const RenderView& view, const QualityProfile& q, int w, int h) {
  Light* light = Light::main();
  // Without a light, a fixed direction keeps the shader's vectors valid; the colour is black and
  // the intensity 0, so only ambient light remains.
  Vector3 lightDir = light ? light->transform().forward().normalized() : Vector3{0.3f, -1, 0.4f}.normalized();
  const Color& tint = RenderSettings::sunTint;
  Color lightColor = light ? Color(light->color.r * tint.r, light->color.g * tint.g, light->color.b * tint.b) : Color::black();
  float intensity = light ? light->intensity : 0;
  bool shadows = q.shadows && light && light->shadows && q.shadowMapSize > 0;

  // Shadows cover the part of the view nearest the camera, out to the shadow distance; what
  // casts into it lies in the sun's box around that slice of the view.
  Matrix4x4 shadowMatrix;
  if (shadows) shadowMatrix = FitShadowMap(view, lightDir, q.shadowDistance, q.shadowMapSize);
  // A null matrix tells the list that no shadow pass follows.
  list_.Gather(view, shadows ? &shadowMatrix : nullptr);

  float scale = Mathf::Clamp(q.renderScale, 0.25f, 1.0f);
  // Rounded and kept at 1 or more: 1280 by 720 at scale 0.75 renders at 960 by 540.
  int sw = std::max(1, int(std::lround(w * scale))), sh = std::max(1, int(std::lround(h * scale)));
  bool offscreen = sw != w || sh != h;
  // At full size the scene target's present size is passed back, so nothing is reallocated for it.
  EnsureTargets(offscreen ? sw : sceneW_, offscreen ? sh : sceneH_, shadows ? q.shadowMapSize : 0);

  if (shadows) DrawShadows(shadowMatrix, q.shadowMapSize);
  // The interface is laid out while the shadow map rasterises on the renderer's threads.
  BuildUi(&view);

  glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneFbo_ : target_);
  glViewport(0, 0, offscreen ? sw : w, offscreen ? sh : h);
  Camera* cam = Camera::main();
  // The same colour serves as the fog and the sky's horizon, which is what lets distant shapes
  // blend into the sky.
  Color bg = cam ? cam->backgroundColor : Color::black();
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  Matrix4x4 viewProj = Matrix4x4::Perspective(view.fieldOfView, view.aspect, view.nearClip, view.farClip) *
                       Matrix4x4::View(view.position, view.rotation);
  float fogEnd = RenderSettings::fog ? view.farClip : 1e9f;
  const Color& amb = RenderSettings::ambientLight;
  // program_ comes last so that it is the one in use when the batch loop starts with current set
  // to it. Another order would leave the first textured batches drawn with the wrong program.
  for (unsigned prog : {blendProgram_, plainProgram_, program_}) {
    glUseProgram(prog);
    SetMat(prog, "uViewProj", viewProj);
    SetMat(prog, "uShadowMatrix", shadowMatrix);
    glUniform3f(U(prog, "uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(U(prog, "uLightColor"), lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity);
    glUniform3f(U(prog, "uAmbient"), amb.r, amb.g, amb.b);
    const Color& ga = RenderSettings::groundAmbientLight;
    glUniform3f(U(prog, "uGroundAmbient"), ga.r, ga.g, ga.b);
    glUniform3f(U(prog, "uCameraPos"), view.position.x, view.position.y, view.position.z);
    glUniform3f(U(prog, "uFogColor"), bg.r, bg.g, bg.b);
    const Color& haze = RenderSettings::groundColor;
    glUniform3f(U(prog, "uGroundHaze"), haze.r, haze.g, haze.b);
    // Fog starts at 55% of the far distance: with far at 800 it starts at 440, and at 620 it is
    // 0.5, which the shader squares to 0.25. When fog is off, both ends lie at 1e9, so the share
    // clamps to 0.
    glUniform2f(U(prog, "uFog"), RenderSettings::fog ? fogEnd * 0.55f : 1e9f, fogEnd);
    glUniform1i(U(prog, "uShadows"), shadows ? 1 : 0);
    // The two samplers have different types, and GL rejects a draw in which such samplers share a
    // unit, so each gets its own.
    glUniform1i(U(prog, "uTex"), 0);
    glUniform1i(U(prog, "uShadowMap"), 1);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
  // Back to unit 0, since the texture binds in the batch loop act on the active unit.
  glActiveTexture(GL_TEXTURE0);

  // The sky goes behind the opaque shapes, where nothing was drawn (the depth test keeps it from
  // shading the pixels they cover), and before the see-through ones that blend over it.
  // Opaque shapes without a texture use the plain program, which does not sample one.
  bool blending = false;
  unsigned current = program_;
  // The loop turns blending on at the first transparent batch and does not turn it off again, so
  // the list must hold the opaque batches ahead of the transparent ones.
  for (auto& batch : list_.batches) {
    if (batch.instances.empty()) continue;
    if (batch.transparent && !blending) {
      blending = true;
      DrawSky(view, lightDir, light ? lightColor : Color::black(), bg);
      glUseProgram(current = blendProgram_);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Transparent shapes are still tested against the opaque depth but write none, so one does
      // not hide another drawn after it.
      glDepthMask(GL_FALSE);
    }
    // A result of 0 from the cache counts as no texture: an opaque batch then uses the plain
    // program, a blended one samples white.
    unsigned tex = batch.texture.empty() ? 0 : textures_.Get(batch.texture);
    if (!blending) {
      unsigned wanted = tex ? program_ : plainProgram_;
      if (wanted != current) glUseProgram(current = wanted);
    }
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
    const MeshBuffers& m = BuffersOf(batch.mesh, batch.custom);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Giving the buffer new storage for each batch lets the driver keep the old data for draws
    // still under way instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, batch.instances.size() * sizeof(DrawInstance), batch.instances.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(batch.instances.size()));
    ++drawCalls_;
  }
  // No transparent batch came up, so the sky has not been drawn yet.
  if (!blending) DrawSky(view, lightDir, light ? lightColor : Color::black(), bg);
  glBindVertexArray(0);
  // glClear obeys the depth mask, so leaving it off would keep the next frame's depth from being
  // cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  if (offscreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    // Only colour is copied, stretched with linear filtering to the full size. The interface is
    // drawn afterwards, at full resolution.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
  }
  glViewport(0, 0, w, h);
}

// Renders the depth of the gathered casters as seen from the light, one instanced draw per mesh.
// Leaves its own viewport set, which DrawScene replaces.
void GlRenderer::DrawShadows(const Matrix4x4& lightVP, int size) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the light, more on steep slopes, so that a lit
  // surface does not shadow itself in stripes.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadowProgram_);
  SetMat(shadowProgram_, "uViewProj", lightVP);
  auto draw = [&](const MeshBuffers& m, const std::vector<Matrix4x4>& casters) {
    if (casters.empty()) return;
    glBindVertexArray(m.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, casters.size() * sizeof(Matrix4x4), casters.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(casters.size()));
    ++drawCalls_;
  };
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) draw(meshes_[k], list_.shadowCasters[k]);
  // BuffersOf may upload a mesh here, which changes the bound vertex array and buffers; draw binds
  // its own after that.
  for (auto& [mesh, casters] : list_.customShadowCasters) draw(BuffersOf(MeshKind::Custom, mesh), casters);
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// Lays out the interface without drawing it: ImGui::Render only completes the draw lists, which
// DrawUi later sends to GL. That is why it can run between the shadow and scene passes. Every
// frame needs one call before DrawUi.
void GlRenderer::BuildUi(const RenderView* view) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width_), float(height_));
  // ImGui requires a time step above zero, so a frame with almost none counts as a sixtieth of a
  // second.
  io.DeltaTime = Time::unscaledDeltaTime > 1e-4f ? Time::unscaledDeltaTime : 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  painter_->Paint(ImGui::GetBackgroundDrawList(), width_, height_, view ? &list_.texts : nullptr, view);
  ImGui::Render();
}

void GlRenderer::DrawUi() {
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The whole interface counts as one call, however many draw commands it holds.
  ++drawCalls_;
}

void GlRenderer::SaveCaptures() {
  if (captures_.empty()) return;
  Pixels px;
  px.width = width_;
  px.height = height_;
  px.rgba.resize(std::size_t(width_) * height_ * 4);
  std::vector<uint8_t> flipped(px.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  // The window's own framebuffer is read from its back buffer, so this has to run before the
  // buffers are swapped.
  glReadBuffer(target_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  std::size_t row = std::size_t(width_) * 4;
  // GL returns the bottom row first while the picture starts at the top: with a height of 3, row 0
  // is taken from row 2.
  for (int y = 0; y < height_; ++y)
    std::copy(flipped.begin() + (height_ - 1 - y) * row, flipped.begin() + (height_ - y) * row, px.rgba.begin() + y * row);
  // Blending also changes the target's alpha, so it is set to opaque to keep the saved picture
  // from being see-through.
  for (std::size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
  for (auto& path : captures_)
    if (ImageFile::Save(path, px)) Log::Info("Screenshot saved: " + path);
  // Cleared whether or not the saves worked, so a failed path is not tried again on the next
  // frame.
  captures_.clear();
}

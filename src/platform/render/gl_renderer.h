#pragma once
// The OpenGL 3.3 renderer of the window: each frame it draws the main camera's view of the
// loaded scenes (one instanced draw call per mesh and texture, sun light and fog, sun shadows
// at the higher quality levels, the world at the quality level's resolution), then the UI and
// the immediate-mode labels over it with Dear ImGui, then fulfils screen captures.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/render_list.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_cache.h"

class UiPainter;

class GlRenderer : public EngineSystem, public Renderer {
 public:
  GlRenderer();
  ~GlRenderer() override;
  // Needs a current GL 3.3 core context; false (logged) when shaders or buffers fail.
  bool Init();
  void Shutdown();

  void Render() override;
  void CaptureScreenshot(const std::string& path) override { captures_.push_back(path); }

  // The size of the drawable in pixels (the window sets it on open and resize).
  void SetDrawableSize(int width, int height);
  // Where frames are drawn: 0, the window's back buffer, or a framebuffer of the drawable's size
  // with colour and depth (one that is read back while the next frame is drawn elsewhere).
  void SetTarget(unsigned framebuffer) { target_ = framebuffer; }
  const RenderList& lastFrame() const { return list_; }
  int drawCalls() const { return drawCalls_; }
  int trianglesDrawn() const { return list_.triangles; }

 private:
  struct MeshBuffers {
    unsigned vao = 0, shadowVao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  bool BuildShaders();
  bool UploadFonts();
  void BuildMeshes();
  MeshBuffers Upload(const ShapeMesh& shape);
  // The buffers of a batch's mesh: a primitive's, or a built mesh's, uploaded on first use.
  const MeshBuffers& BuffersOf(MeshKind kind, const std::shared_ptr<const ShapeMesh>& custom);
  void ReleaseUnusedMeshes();
  void DrawSky(const RenderView& view, const Vector3& sunDirection, const Color& sunColor, const Color& horizon);
  void EnsureTargets(int w, int h, int shadowSize);
  void DrawScene(const RenderView& view, const struct QualityProfile& q, int w, int h);
  void DrawShadows(const Matrix4x4& lightViewProj, int size);
  void BuildUi(const RenderView* view);  // lays out the frame's interface (no drawing yet)
  void DrawUi();
  void SaveCaptures();

  unsigned program_ = 0, blendProgram_ = 0, plainProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
  std::vector<MeshBuffers> meshes_;
  // Built meshes held while a scene draws them; freed once nothing else holds them.
  std::map<const ShapeMesh*, std::pair<std::shared_ptr<const ShapeMesh>, MeshBuffers>> customMeshes_;
  unsigned instanceVbo_ = 0, shadowInstanceVbo_ = 0;
  unsigned target_ = 0;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  unsigned whiteTex_ = 0, fontTex_ = 0;
  int width_ = 1280, height_ = 720;
  RenderList list_;
  TextureCache textures_;
  std::unique_ptr<UiPainter> painter_;
  std::vector<std::string> captures_;
  int drawCalls_ = 0;
  bool ready_ = false;
  bool imguiReady_ = false;
};

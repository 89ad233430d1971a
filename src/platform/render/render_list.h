#pragma once
// What one frame draws, gathered from the loaded scenes: the visible shapes grouped into one
// batch per mesh and texture (one draw call each), what casts sun shadows near the camera, and
// the 3D texts. Shapes outside the camera's view, beyond the view distance or too small to
// cover a pixel are left out here, so the GPU only sees what can show.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/frustum.h"
#include "platform/render/matrix4.h"
#include "platform/render/shape_mesh.h"
#include "platform/ui/text_anchor.h"

class GameObject;

// One shape as the GPU reads it (per-instance vertex attributes).
struct DrawInstance {
  float model[16];
  float normalMatrix[9];
  float color[4];
  float uvTransform[4];  // scale x, y, then offset x, y
  float unlit;
};

struct DrawBatch {
  MeshKind mesh = MeshKind::Box;
  std::shared_ptr<const ShapeMesh> custom;  // the built mesh when `mesh` is Custom
  std::string texture;      // "" for plain colour
  bool transparent = false; // blended, drawn after the opaque batches
  std::vector<DrawInstance> instances;
};

struct WorldText {
  Vector3 position;
  std::string text;
  Color color;
  float height = 1;  // of a line, in metres
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float distance = 0;  // from the camera
};

struct RenderView {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60;
  float aspect = 16.0f / 9.0f;
  float nearClip = 0.3f;
  float farClip = 1000;
  float speedLines = 0;  // strength of the speed streaks drawn over the picture, 0..1
  Matrix4x4 viewProjection() const;
};

class RenderList {
 public:
  // Shadow casters are the shapes inside the shadow map's box, `shadowViewProj` (the sun's
  // orthographic view of the part of the scene that receives shadows); none without one.
  void Gather(const RenderView& view, const Matrix4x4* shadowViewProj = nullptr);

  std::vector<DrawBatch> batches;  // opaque batches first, then transparent ones far to near
  std::array<std::vector<Matrix4x4>, static_cast<int>(MeshKind::Count)> shadowCasters;
  std::map<std::shared_ptr<const ShapeMesh>, std::vector<Matrix4x4>> customShadowCasters;
  std::vector<WorldText> texts;    // far to near
  int shapesVisible = 0;
  int shapesCulled = 0;
  int triangles = 0;  // of the visible shapes

 private:
  void Visit(GameObject& obj, const Matrix4x4& parent);
  bool InShadowBox(const Vector3& centre, float radius) const;
  void AddShape(MeshKind mesh, const std::shared_ptr<const ShapeMesh>& custom, const Matrix4x4& world, const Vector3& size, const Vector3& offset, const Color& color,
                const std::string& texture, const Vector2& uvScale, const Vector2& uvOffset, bool unlit, bool castShadows,
                const std::shared_ptr<const ShapeMesh>& far = nullptr, float farDistance = 0);
  void AddInstance(MeshKind mesh, const std::shared_ptr<const ShapeMesh>& custom, const std::string& texture, bool transparent, const Matrix4x4& model, const Color& color,
                   const Vector2& uvScale, const Vector2& uvOffset, bool unlit, float depth);

  RenderView view_;
  Vector3 viewForward_;
  std::optional<Frustum> frustum_;
  std::optional<Matrix4x4> shadowBox_;
  Vector3 shadowScale_;  // the box's size per metre along its three axes
  std::map<std::tuple<int, const ShapeMesh*, std::string, bool>, std::size_t> batchIndex_;
  std::vector<std::vector<float>> depths_;  // per batch, for sorting transparent instances
};

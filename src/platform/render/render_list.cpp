/*
 * Turns the loaded scenes into sorted batches, shadow casters and texts for one frame. Gather
 * resets the lists, Visit walks the object tree with the parent's matrix, AddShape tests a shape
 * against the shadow box and the camera, and AddInstance files what is visible under its batch.
 * Gather then sorts the instances in each batch, the batches and the texts. While gathering,
 * depths_ runs parallel to the batches and their instances, and batchIndex_ holds positions in
 * them; sorting ends that match, so both serve only until the sort.
 */
#include "platform/render/render_list.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/core/scene.h"
#include "platform/ui/text.h"

namespace {

// A shape narrower than this angle (radians) covers less than a pixel of a 720-line screen.
constexpr float kMinAngularSize = 0.0012f;

// In a model matrix columns 0 to 2 are the object's axes in world space, and their lengths are the
// scale along each.
Vector3 Column(const Matrix4x4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

void NormalMatrix(const Matrix4x4& m, float out[9]) {
  // Inverse transpose of the upper 3x3, so normals stay square to stretched faces.
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  float det = a * A + b * B + c * C;
  // A flattened shape, such as the cylinder of a capsule with no straight part, has determinant 0
  // and gets a zero matrix instead of infinities. Otherwise the result is not normalised: a
  // stretch of 2 along x gives a diagonal of 0.5, 1, 1.
  float k = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
  // Column-major mat3 of the inverse transpose: its (row r, column c) is cofactor(r, c) / det.
  float cof[9] = {A, D, G, B, E, H, C, F, I};  // cofactor(r, c) laid out column by column
  for (int n = 0; n < 9; ++n) out[n] = cof[n] * k;
}

}  // namespace

Matrix4x4 RenderView::viewProjection() const {
  return Matrix4x4::Perspective(fieldOfView, aspect, nearClip, farClip) * Matrix4x4::View(position, rotation);
}

void RenderList::Gather(const RenderView& view, const Matrix4x4* shadowViewProj) {
  view_ = view;
  viewForward_ = view.rotation * Vector3::forward();
  frustum_.emplace(view.viewProjection());
  shadowBox_.reset();
  if (shadowViewProj) {
    shadowBox_ = *shadowViewProj;
    // The length of a row is how far one metre moves a point along that axis of the box: if 80 m
    // span the range -1 to 1, it is 0.025. InShadowBox uses it to convert a radius in metres.
    auto row = [&](int r) { return Vector3{shadowViewProj->at(r, 0), shadowViewProj->at(r, 1), shadowViewProj->at(r, 2)}.magnitude(); };
    shadowScale_ = {row(0), row(1), row(2)};
  }
  // These three are cleared together, because batchIndex_ and depths_ refer to batches by
  // position.
  batches.clear();
  batchIndex_.clear();
  depths_.clear();
  for (auto& s : shadowCasters) s.clear();
  customShadowCasters.clear();
  triangles = 0;
  texts.clear();
  shapesVisible = shapesCulled = 0;

  for (Scene* scene : Engine::Get().LoadedScenes())
    for (std::size_t i = 0; i < scene->roots().size(); ++i) Visit(*scene->roots()[i], Matrix4x4::Identity());

  // Opaque shapes near to far, so the depth test skips the shading of what is hidden behind
  // them (most of a software renderer's time goes to shading); transparent ones far to near so
  // nearer ones blend over farther ones.
  for (std::size_t b = 0; b < batches.size(); ++b) {
    if (batches[b].instances.size() < 2) continue;
    // Sorts positions rather than instances, because the depths live in a separate array that has
    // to stay in step while it is being compared.
    std::vector<std::size_t> order(batches[b].instances.size());
    std::iota(order.begin(), order.end(), 0);
    auto& depth = depths_[b];
    bool farFirst = batches[b].transparent;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return farFirst ? depth[x] > depth[y] : depth[x] < depth[y]; });
    std::vector<DrawInstance> sorted;
    sorted.reserve(order.size());
    for (auto k : order) sorted.push_back(batches[b].instances[k]);
    batches[b].instances.swap(sorted);
  }
  // Opaque batches go nearest first too, by their nearest shape, so what is close covers the
  // pixels before the far batches reach them.
  std::vector<float> nearest(batches.size());
  for (std::size_t b = 0; b < batches.size(); ++b)
    nearest[b] = depths_[b].empty() ? 0 : *std::min_element(depths_[b].begin(), depths_[b].end());
  std::vector<std::size_t> order(batches.size());
  std::iota(order.begin(), order.end(), 0);
  // Two transparent batches compare as equal, so the stable sort keeps them in the order the scene
  // walk first met them.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (batches[a].transparent != batches[b].transparent) return !batches[a].transparent;
    return !batches[a].transparent && nearest[a] < nearest[b];
  });
  std::vector<DrawBatch> sortedBatches;
  sortedBatches.reserve(batches.size());
  for (auto k : order) sortedBatches.push_back(std::move(batches[k]));
  batches.swap(sortedBatches);
  // `distance` here is the depth along the view direction, not the straight line to the camera.
  std::sort(texts.begin(), texts.end(), [](const WorldText& a, const WorldText& b) { return a.distance > b.distance; });
}

void RenderList::Visit(GameObject& obj, const Matrix4x4& parent) {
  // Returning here hides the whole subtree, whereas a disabled component below is skipped on its
  // own and the children are still visited.
  if (!obj.activeSelf() || obj.IsBeingDestroyed()) return;
  const Transform& t = obj.transform;
  Matrix4x4 world = parent * Matrix4x4::TRS(t.localPosition, t.localRotation, t.localScale);

  for (auto& comp : obj.components()) {
    Component* c = comp.get();
    if (!c->enabled()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      const Material& m = mr->material;
      if (mr->shape == MeshShape::Capsule) {
        // A capsule is a cylinder capped by two half-buried spheres.
        float r = 0.5f * std::max(mr->size.x, mr->size.z);
        float body = std::max(0.0f, mr->size.y - 2 * r);
        AddShape(MeshKind::Cylinder, nullptr, world, {mr->size.x, body, mr->size.z}, mr->offset, m.color, m.texture, m.textureScale,
                 m.textureOffset, m.unlit, mr->castShadows);
        for (float s : {-0.5f, 0.5f})
          AddShape(MeshKind::Sphere, nullptr, world, {mr->size.x, 2 * r, mr->size.z}, mr->offset + Vector3{0, s * body, 0}, m.color,
                   m.texture, m.textureScale, m.textureOffset, m.unlit, mr->castShadows);
      } else if (mr->shape == MeshShape::Mesh) {
        // An empty far mesh is passed as null, so the near one is used at every distance.
        if (mr->mesh && !mr->mesh->indices.empty())
          AddShape(MeshKind::Custom, mr->mesh, world, mr->size, mr->offset, m.color, m.texture, m.textureScale, m.textureOffset,
                   m.unlit, mr->castShadows, mr->farMesh && !mr->farMesh->indices.empty() ? mr->farMesh : nullptr, mr->farDistance);
      } else {
        // Indexed by MeshShape, so the order must follow that enum. The fifth entry only holds the
        // place of Capsule, which is handled above, and keeps Plane at index 5.
        static constexpr MeshKind kinds[] = {MeshKind::Box, MeshKind::Wedge, MeshKind::Cylinder,
                                             MeshKind::Sphere, MeshKind::Box, MeshKind::Plane};
        AddShape(kinds[static_cast<int>(mr->shape)], nullptr, world, mr->size, mr->offset, m.color, m.texture, m.textureScale,
                 m.textureOffset, m.unlit, mr->castShadows);
      }
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
      Matrix4x4 model = world * Matrix4x4::Scale({sr->size.x, sr->size.y, 1});
      Vector3 centre = model.MultiplyPoint3x4({0, 0, 0});
      // Half the sum of the sides is never less than half the diagonal, so a turned sprite is not
      // culled early: 3 by 4 gives 3.5 against 2.5.
      float radius = 0.5f * (Column(model, 0).magnitude() + Column(model, 1).magnitude());
      if (!frustum_->IntersectsSphere(centre, radius)) continue;
      AddInstance(MeshKind::Quad, nullptr, sr->sprite, true, model, sr->color, {1, 1}, {0, 0}, true,
                  Vector3::Dot(centre - view_.position, viewForward_));
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
      // The floor keeps the division below finite when lifetime is 0.
      float life = ps->lifetime > 1e-4f ? ps->lifetime : 1e-4f;
      // Particle positions are already in world space, so the object's matrix is not applied
      // again.
      for (auto& p : ps->particles()) {
        float k = Mathf::Clamp01(p.age / life);
        float size = Mathf::Lerp(ps->startSize, ps->endSize, k);
        if (!frustum_->IntersectsSphere(p.position, size)) continue;
        const Color& a = ps->startColor;
        const Color& b = ps->endColor;
        Color col{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
        // Square to the camera, so a puff looks the same from every side.
        Matrix4x4 model = Matrix4x4::TRS(p.position, view_.rotation, {size, size, size});
        AddInstance(MeshKind::Quad, nullptr, ps->texture, true, model, col, {1, 1}, {0, 0}, true, Vector3::Dot(p.position - view_.position, viewForward_));
      }
    } else if (auto* text = dynamic_cast<Text*>(c); text && text->is3D && !text->text.empty()) {
      Vector3 p = world.MultiplyPoint3x4({0, 0, 0});
      float depth = Vector3::Dot(p - view_.position, viewForward_);
      if (depth < view_.nearClip || depth > view_.farClip || !frustum_->IntersectsSphere(p, text->characterSize)) continue;
      float height = text->characterSize * Column(world, 1).magnitude();
      texts.push_back({p, text->text, text->color, height, text->alignment, depth});
    }
  }
  for (std::size_t i = 0; i < obj.children().size(); ++i) Visit(*obj.children()[i], world);
}

void RenderList::AddShape(MeshKind mesh, const std::shared_ptr<const ShapeMesh>& custom, const Matrix4x4& world,
                          const Vector3& size, const Vector3& offset, const Color& color, const std::string& texture,
                          const Vector2& uvScale, const Vector2& uvOffset, bool unlit, bool castShadows,
                          const std::shared_ptr<const ShapeMesh>& far, float farDistance) {
  // Size and offset apply in local space, before the object's own rotation and scale.
  Matrix4x4 model = world * Matrix4x4::TRS(offset, Quaternion::identity(), size);
  const ShapeMesh& shape = custom ? *custom : GetShapeMesh(mesh);
  Vector3 centre = model.MultiplyPoint3x4((shape.boundsMin + shape.boundsMax) * 0.5f);
  Vector3 extent = (shape.boundsMax - shape.boundsMin) * 0.5f;
  Vector3 cx = Column(model, 0) * extent.x, cy = Column(model, 1) * extent.y, cz = Column(model, 2) * extent.z;
  // Radius of a sphere round the bounds, taken from the near mesh even if the far one is drawn.
  // Half-extents of 1, 1 and 0.5 m give 1.5 m.
  float radius = std::sqrt(cx.sqrMagnitude() + cy.sqrMagnitude() + cz.sqrMagnitude());
  // Tested before the camera cull, because a shape out of view can still throw its shadow into
  // view. A far mesh, if there is one, is used here at any distance.
  if (castShadows && shadowBox_ && InShadowBox(centre, radius)) {
    if (custom) customShadowCasters[far ? far : custom].push_back(model);
    else shadowCasters[static_cast<int>(mesh)].push_back(model);
  }

  float distance = (centre - view_.position).magnitude();
  // A shape of radius 0.5 m is dropped beyond about 417 m. Requiring distance > radius keeps
  // shapes that surround the camera and avoids dividing by zero.
  if (!frustum_->IntersectsSphere(centre, radius) || (distance > radius && radius / distance < kMinAngularSize)) {
    ++shapesCulled;
    return;
  }
  ++shapesVisible;
  // Null for the built-in kinds, whose triangles are then counted from `shape`.
  const auto& drawn = far && distance > farDistance ? far : custom;
  triangles += drawn ? drawn->triangleCount() : shape.triangleCount();
  AddInstance(mesh, drawn, texture, color.a < 0.999f, model, color, uvScale, uvOffset, unlit,
              Vector3::Dot(centre - view_.position, viewForward_));
}

bool RenderList::InShadowBox(const Vector3& centre, float radius) const {
  Vector3 p = shadowBox_->MultiplyPoint3x4(centre);  // orthographic: no divide
  // The limit of 1 grows by the radius in box units, so a shape that only reaches in from outside
  // still casts: 4 m at 0.025 per metre allows up to 1.1.
  return std::fabs(p.x) <= 1 + radius * shadowScale_.x && std::fabs(p.y) <= 1 + radius * shadowScale_.y &&
         std::fabs(p.z) <= 1 + radius * shadowScale_.z;
}

void RenderList::AddInstance(MeshKind mesh, const std::shared_ptr<const ShapeMesh>& custom, const std::string& texture,
                             bool transparent, const Matrix4x4& model, const Color& color, const Vector2& uvScale,
                             const Vector2& uvOffset, bool unlit, float depth) {
  // The key holds a bare mesh pointer; the batch's shared_ptr keeps that mesh alive, so its
  // address cannot be reused by another mesh during gathering.
  auto key = std::make_tuple(static_cast<int>(mesh), custom.get(), texture, transparent);
  auto it = batchIndex_.find(key);
  std::size_t b;
  if (it == batchIndex_.end()) {
    b = batches.size();
    // Batch and depth list are added together, so one index serves both.
    batches.push_back({mesh, custom, texture, transparent, {}});
    depths_.emplace_back();
    batchIndex_[key] = b;
  } else {
    b = it->second;
  }
  DrawInstance inst;
  std::copy(model.m, model.m + 16, inst.model);
  NormalMatrix(model, inst.normalMatrix);
  inst.color[0] = color.r;
  inst.color[1] = color.g;
  inst.color[2] = color.b;
  inst.color[3] = color.a;
  inst.uvTransform[0] = uvScale.x;
  inst.uvTransform[1] = uvScale.y;
  inst.uvTransform[2] = uvOffset.x;
  inst.uvTransform[3] = uvOffset.y;
  inst.unlit = unlit ? 1.0f : 0.0f;
  batches[b].instances.push_back(inst);
  depths_[b].push_back(depth);
}

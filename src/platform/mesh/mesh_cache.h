#pragma once
// Meshes built once per key and shared by every object that asks for the same one; the build
// runs at most once per key, whichever thread asks.
#include <map>
#include <memory>
#include <mutex>

#include "platform/render/shape_mesh.h"

template <class Key>
class MeshCache {
 public:
  template <class Build>
  std::shared_ptr<const ShapeMesh> Get(const Key& key, Build build) {
    std::lock_guard<std::mutex> guard(lock_);
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    return meshes_[key] = build();
  }

 private:
  std::mutex lock_;
  std::map<Key, std::shared_ptr<const ShapeMesh>> meshes_;
};

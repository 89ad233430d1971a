#pragma once
// A loaded scene: its name, build index and root objects. Objects kept across loads live in a
// scene of their own named "DontDestroyOnLoad".
#include <memory>
#include <string>
#include <vector>

class GameObject;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

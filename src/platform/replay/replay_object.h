#pragma once
// The replay recorder's marker: an object that carries it is recorded while a recording runs
// (its world pose, whether it shows, and its look when it first appears).
#include <string>
#include <vector>

#include "platform/core/component.h"

class ReplayObject : public Component {
 public:
  bool follow = false;  // the replay camera chases this object's copy
  // What the game builds in place of the recorded shapes when the replay is shown from a file,
  // which keeps plain shapes only ("vehicle:C5", "person:3"); "" keeps the shapes.
  std::string model;

  ~ReplayObject() override;
  void Awake() override;
  void OnDestroy() override;

  // Every marked object that has woken and is not destroyed, in the order they woke.
  static const std::vector<ReplayObject*>& All();

 private:
  void Forget();
};

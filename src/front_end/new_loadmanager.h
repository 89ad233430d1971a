#pragma once
// Loads the gameplay scene in the background for the ramp screen: the vehicle-class buttons and
// the temporary-level reward ask for it, and the run opens as soon as it has loaded.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class AsyncOperation;

class newLoadmanager : public Component {
 public:
  static inline Ref<newLoadmanager> inst;
  std::shared_ptr<AsyncOperation> asyncLoad;

  void Awake() override { inst = this; }
  void LoadLevel();

 private:
  Routine LoadAsyncScene();
};

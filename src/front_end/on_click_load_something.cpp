/*
 * Runs one press handler that reads the same string either as a scene name or as a link, depending
 * on the type set beside it.
 */
#include "front_end/on_click_load_something.h"

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/native/native_functionalities.h"

void OnClickLoadSomething::OnClick() {
  // A type other than Scene and Web does nothing.
  if (ResourceTypeToLoad == Scene) SceneManager::LoadScene(ResourceToLoad);
  else if (ResourceTypeToLoad == Web) NativeFunctionalities::OpenURL(ResourceToLoad);
}

static const bool registered = [] {
  Registry::Class<OnClickLoadSomething>("OnClickLoadSomething")
      .Field("ResourceTypeToLoad", &OnClickLoadSomething::ResourceTypeToLoad)
      .Field("ResourceToLoad", &OnClickLoadSomething::ResourceToLoad)
      .Op("OnClick", &OnClickLoadSomething::OnClick);
  return true;
}();

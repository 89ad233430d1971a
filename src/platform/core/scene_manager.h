#pragma once
// Scenes are registered by name and build index with a builder that creates their objects.
// LoadScene takes effect at the end of the frame: the old scene's objects are destroyed (kept
// objects survive) and the new scene is built, its objects woken, and it becomes active.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Scene;

using SceneBuilder = std::function<void(Scene&)>;

// A background load. Held back with allowSceneActivation = false, it stops at progress 0.9
// while the current scene keeps running; releasing it activates the scene at the end of a frame.
class AsyncOperation {
 public:
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  std::string sceneName;

 private:
  friend class Engine;
  int framesLoading = 0;
};

class SceneManager {
 public:
  static void Register(const std::string& name, int buildIndex, SceneBuilder builder);
  static bool IsRegistered(const std::string& name);
  static std::string NameOfBuildIndex(int buildIndex);  // "" when none
  static int sceneCountInBuildSettings();

  static void LoadScene(const std::string& name);
  static void LoadScene(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  static Scene* GetActiveScene();
  static std::string ActiveSceneName();  // "" before the first scene
  static const std::vector<std::string>& History();  // every scene that became active, in order

  // Called after a scene became active / before a scene's objects are destroyed.
  static int AddSceneLoaded(std::function<void(Scene&)> fn);
  static int AddSceneUnloaded(std::function<void(Scene&)> fn);
  static void RemoveListener(int id);
};

/*
 * Fills the SceneManager's table, tying a scene name and a build index to the function that builds
 * the scene. The indexes are written out and leave gaps, so a scene can be added without
 * renumbering the others. The stored settings are applied at the end of the same call.
 */
#include "scenes/scene_list.h"

#include "platform/automation/automation.h"

#include "front_end/settings_handler.h"
#include "platform/core/scene_manager.h"
#include "scenes/base_scene.h"
#include "scenes/char_selection_scene.h"
#include "scenes/classic_scenes.h"
#include "scenes/for_video_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/multiplayer_scenes.h"
#include "scenes/login_scene.h"
#include "scenes/render_demo_scene.h"
#include "scenes/replay_viewer_scene.h"
#include "scenes/select_ramp_scene.h"
#include "scenes/startup_scene.h"
#include "scenes/theme_scenes.h"
#include "scenes/tutorial_scene.h"

void RegisterScenes() {
  SceneManager::Register("Startup", 0, BuildStartupScene);
  SceneManager::Register("BaseScene", 1, BuildBaseScene);
  SceneManager::Register("Menu", 2, BuildMenuScene);
  SceneManager::Register("CharSelection", 3, BuildCharSelectionScene);
  SceneManager::Register("SelectRamp", 4, BuildSelectRampScene);
  SceneManager::Register("TutorialScene", 5, BuildTutorialScene);
  SceneManager::Register("Login", 6, BuildLoginScene);
  SceneManager::Register("GamePlay", 10, BuildGameplayScene);
  // Built by the same code as "GamePlay", since its builder only calls BuildGameplayScene; a
  // change there shows in both scenes.
  SceneManager::Register("LaunchMultiplayer", 11, BuildLaunchMultiplayerScene);
  // The scene shares its name with the manager object created inside it.
  SceneManager::Register("GameManagerMultiPlayer", 12, BuildRaceScene);
  SceneManager::Register("URGame", 20, BuildCityThemeScene);
  SceneManager::Register("Avatar1", 21, BuildPlaygroundThemeScene);
  SceneManager::Register("MainMenu", 30, BuildClassicMainMenuScene);
  SceneManager::Register("LevelSelection", 31, BuildLevelSelectionScene);
  SceneManager::Register("RenderDemo", 90, BuildRenderDemoScene);
  SceneManager::Register("ReplayViewer", 91, BuildReplayViewerScene);
  // The name has to match the one registered just above. The scene depends on SetViewerReplay
  // having been called; without that its recording is empty.
  Automation::KeepFromLoading("ReplayViewer", "it plays the replay given with --replay FILE and quits when it ends");
  SceneManager::Register("ForVideo", 92, BuildForVideoScene);
  // Whichever scene the game starts in, it draws and sounds as the player last set it.
  SettingsHandler::ApplyStoredLevels();
}

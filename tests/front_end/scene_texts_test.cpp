// Every scene of the game, built by its real builder: each label that shows words follows the
// interface language, and the language table has its text in every language.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "front_end/language/language_handler.h"
#include "front_end/language/observer.h"
#include "front_end/language/text_reader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"
#include "scenes/scene_list.h"

namespace {

TEST(SceneTextsTest, EveryWordOnEveryScreenHasItsTextInEveryLanguage) {
  Engine::Get().Reset();
  Prefs::DeleteAll();
  Log::SetEcho(false);
  RegisterScenes();
  // The handler is installed before any scene loads and gets one frame, because the lines below
  // use TextReader::Instance and expect observers on the labels.
  LanguageHandler::Install();
  Engine::Get().Step(1);
  const auto& languages = Localization::TextReader::Instance->allLanguages;
  ASSERT_GE(languages.size(), 5u);

  // Problems are gathered and reported together at the end, so one run lists them all. The set
  // sorts them and merges repeats within a scene.
  std::set<std::string> problems;
  int scenes = 0;
  for (int index = 0; index < 200; ++index) {
    std::string name = SceneManager::NameOfBuildIndex(index);
    // An index without a name is skipped and does not end the loop, so gaps in the build order do
    // no harm. A scene at index 200 or above would not be checked.
    if (name.empty()) continue;
    ++scenes;
    SceneManager::LoadScene(name);
    Engine::Get().Step(1);
    Engine::Get().ForEachObject([&](GameObject& g) {
      for (Text* text : g.GetComponents<Text>()) {
        auto* observer = g.GetComponent<Observer>();
        if (!observer) {
          // A label without an observer is accepted only if its text is not words.
          if (LanguageHandler::IsWords(text->text)) problems.insert(name + ": \"" + text->text + "\" follows no language");
          continue;
        }
        for (const auto& language : languages) {
          // The lookup uses the observer's key and not the text on screen. An empty entry counts
          // as missing.
          auto it = language.keyValuePair.find(observer->key);
          if (it == language.keyValuePair.end() || it->second.empty())
            problems.insert(name + ": \"" + observer->key + "\" has no " + language.name + " text");
        }
      }
    });
  }
  // This guards against an empty pass: with no scenes registered, the loop would find no problems.
  EXPECT_GE(scenes, 10);
  for (const auto& p : problems) ADD_FAILURE() << p;
  Engine::Get().Reset();
}

}  // namespace

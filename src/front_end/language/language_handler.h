#pragma once
// The interface language: the selected language index (stored under "LanguageIndex"), chosen
// from the device's language on the first run, and the active observers, which get the text of
// their key whenever the language changes or a scene has finished loading.
//
// The handler and the table reader sit on one kept object, "Localization", made the first time
// the game asks for the handler (Install at start-up). When a scene has loaded, every label of
// it that shows words and has no observer yet gets a UITextObserver keyed by the text it was
// built with, so a screen's English captions are the table's keys.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Observer;
class GameObject;
class Scene;

class LanguageHandler : public Component {
 public:
  static std::vector<Observer*> observers;
  static bool isSceneLoading;
  static Ref<LanguageHandler> _instance;
  // The language the game was started with (--language NAME): it holds for this run only,
  // stored nothing, until the player picks another one.
  static std::string sessionLanguage;

  // The registered handler, else the first one among the scene's objects, else a new one on the
  // kept "Localization" object (with its table reader).
  static LanguageHandler* Instance();
  static LanguageHandler* Install() { return Instance(); }

  int currentLanguageIndex() const;
  void setCurrentLanguageIndex(int index);

  void SetLanguageIndex(const std::string& name);
  void SetLanguageIndex(int index);
  std::string GetCurrentLanguageText(const std::string& key) const;
  void UpdateLanguageText();
  void OnLanguageChanged() { UpdateLanguageText(); }

  // A caption or toast in the current language: its key (KeyOf) looked up and its numbers put
  // back; the caption itself when the table has no text for it or there is no handler.
  static std::string Translate(const std::string& caption);
  // A table text shown: "\\n" becomes a line break and "{i}" the i-th number.
  static std::string Fill(std::string text, const std::vector<std::string>& numbers);
  // Gives every label under the scene's objects that shows words an observer of its own text.
  static void ObserveTexts(Scene& scene);
  // The same for one object and its children: a screen built after its scene loaded (the
  // replay's controls) speaks the language too.
  static void ObserveTexts(GameObject& root);
  // The table key of a built caption: its digit runs become "{0}", "{1}"... (handed back in
  // `numbers`) and its line breaks "\\n". "BUY 5000" gives "BUY {0}" and {"5000"}.
  static std::string KeyOf(const std::string& text, std::vector<std::string>& numbers);
  // A text that asks for translation: it holds at least one letter (numbers and amounts don't).
  static bool IsWords(const std::string& text);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  // The language index a name stands for, or nothing.
  std::optional<int> IndexOf(const std::string& name) const;
  std::optional<int> sessionIndex_;
  int loadedListener_ = 0, unloadedListener_ = 0;
  mutable bool missingTableLogged_ = false;
  mutable std::optional<int> loggedBadIndex_;  // the out-of-table index last warned about
};

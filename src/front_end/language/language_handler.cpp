/*
 * Turns captions into table keys, looks the keys up in the current language and hands the results
 * to the observers. Once a scene has loaded, ObserveTexts gives its word-bearing labels observers
 * keyed by KeyOf, then UpdateLanguageText walks the static observer list and sends each one the
 * text of its key. Captions built at run time go through Translate instead, which chains KeyOf,
 * GetCurrentLanguageText and Fill. The index comes from the session choice first, then from the
 * stored one, and a new choice through either SetLanguageIndex ends with a fresh round to the
 * observers.
 */
#include "front_end/language/language_handler.h"

#include <algorithm>
#include <cctype>

#include "front_end/language/observer.h"
#include "front_end/language/text_reader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/system_language.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"

using Localization::TextReader;

// The list does not own its observers, so a pointer copied from it must be checked against it
// again before use.
std::vector<Observer*> LanguageHandler::observers;
bool LanguageHandler::isSceneLoading = false;
Ref<LanguageHandler> LanguageHandler::_instance;
std::string LanguageHandler::sessionLanguage;

namespace {
// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// can hold for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

LanguageHandler* LanguageHandler::Instance() {
  // The search and the creation below run only while no live handler is registered.
  if (_instance) return _instance.get();
  LanguageHandler* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!found && g.IsAlive()) found = g.GetComponent<LanguageHandler>();
  });
  // The comma expression registers the handler first and then returns the plain pointer.
  if (found) return _instance = found, found;
  GameObject* holder = GameObject::Create("Localization");
  GameObject::DontDestroyOnLoad(holder);
  // The reader goes on before the handler, whose Start looks language names up in its table. A
  // reader that already exists elsewhere is kept.
  if (!TextReader::Instance) holder->AddComponent<TextReader>();
  _instance = holder->AddComponent<LanguageHandler>();
  return _instance.get();
}

// The handler that wakes last becomes the one Instance and Translate use.
void LanguageHandler::Awake() { _instance = this; }

void LanguageHandler::OnEnable() {
  // The order matters: new labels get their observers first, then one update reaches them together
  // with the old ones, and only then is the loading flag cleared. While the flag is set,
  // ObserveTexts leaves that first call to this update. The captured Ref lets the listener do
  // nothing once the handler is gone.
  loadedListener_ = SceneManager::AddSceneLoaded([self = Ref<LanguageHandler>(this)](Scene& scene) {
    if (!self) return;
    ObserveTexts(scene);
    // The kept objects (the services layer's popups) carry texts too.
    std::vector<Scene*> loaded = Engine::Get().LoadedScenes();
    if (!loaded.empty() && loaded.back() != &scene) ObserveTexts(*loaded.back());
    self->UpdateLanguageText();
    isSceneLoading = false;
  });
  unloadedListener_ = SceneManager::AddSceneUnloaded([](Scene&) { isSceneLoading = true; });
}

void LanguageHandler::OnDisable() {
  SceneManager::RemoveListener(loadedListener_);
  SceneManager::RemoveListener(unloadedListener_);
}

void LanguageHandler::Start() {
  // A session language found in the table is held in memory only and wins over the stored index.
  // An unknown name falls through to the normal start.
  if (!sessionLanguage.empty()) {
    if (auto index = IndexOf(sessionLanguage)) {
      sessionIndex_ = *index;
      UpdateLanguageText();
      return;
    }
    Log::Warning("The language " + sessionLanguage + " is not in the language table; the stored choice holds");
  }
  // On a first run the device's language is stored if the table has it. Otherwise nothing is
  // stored, and the index reads as its default, 0.
  if (!Prefs::HasKey("LanguageIndex")) SetLanguageIndex(SystemLanguage::Name());
  else UpdateLanguageText();
}

int LanguageHandler::currentLanguageIndex() const {
  if (sessionIndex_) return *sessionIndex_;
  int stored = Prefs::GetInt("LanguageIndex", 0);
  // Without a table there is no range to check against, so the stored number is passed on
  // unjudged.
  if (!TextReader::Instance || !TextReader::Instance->loaded()) return stored;
  const int count = static_cast<int>(TextReader::Instance->allLanguages.size());
  if (stored >= 0 && stored < count) return stored;
  // A stored choice the table does not have (an older table, a damaged store) reads as the
  // device's language, or English, and is left as it was.
  int fallback = IndexOf(SystemLanguage::Name()).value_or(IndexOf("English").value_or(0));
  // This method runs for each text looked up, so the warning is given once per bad index rather
  // than once per label.
  if (loggedBadIndex_ != stored) {
    Log::Warning("LanguageIndex " + std::to_string(stored) + " is not in the language table; showing " +
                 (fallback < count ? TextReader::Instance->allLanguages[fallback].name : std::string("the keys")));
    loggedBadIndex_ = stored;
  }
  return fallback;
}

void LanguageHandler::setCurrentLanguageIndex(int index) {
  // An explicit choice ends the session language; otherwise sessionIndex_ would go on hiding the
  // stored value.
  sessionIndex_.reset();
  Prefs::SetInt("LanguageIndex", index);
}

std::optional<int> LanguageHandler::IndexOf(const std::string& name) const {
  if (!TextReader::Instance) return std::nullopt;
  // The table's names are upper-cased, so "German" is compared as "GERMAN" and the caller's case
  // does not matter.
  std::string wanted = Upper(name);
  const auto& languages = TextReader::Instance->allLanguages;
  for (std::size_t i = 0; i < languages.size(); ++i)
    if (languages[i].name == wanted) return static_cast<int>(i);
  return std::nullopt;
}

void LanguageHandler::SetLanguageIndex(const std::string& name) {
  // An unknown name leaves the choice as it was, but the observers are still told.
  if (auto index = IndexOf(name)) setCurrentLanguageIndex(*index);
  UpdateLanguageText();
}

void LanguageHandler::SetLanguageIndex(int index) {
  setCurrentLanguageIndex(index);
  UpdateLanguageText();
}

std::string LanguageHandler::GetCurrentLanguageText(const std::string& key) const {
  // Without a readable table the interface shows the keys, which are the English captions.
  if (!TextReader::Instance || !TextReader::Instance->loaded()) {
    if (!missingTableLogged_) Log::Error("No language table is loaded; texts show their keys");
    missingTableLogged_ = true;
    return key;
  }
  const auto& languages = TextReader::Instance->allLanguages;
  int index = currentLanguageIndex();
  // A missing key gives an empty string as well, which Translate takes as the sign to show the
  // caption itself.
  if (index < 0 || index >= static_cast<int>(languages.size())) return "";
  auto it = languages[index].keyValuePair.find(key);
  return it == languages[index].keyValuePair.end() ? "" : it->second;
}

void LanguageHandler::UpdateLanguageText() {
  // An observer's reaction may switch other objects on or off, which edits the list.
  std::vector<Observer*> now = observers;
  // The loop walks the copy but calls only observers still on the live list, because an earlier
  // reaction may have removed, or even destroyed, a later one.
  for (Observer* o : now)
    if (std::find(observers.begin(), observers.end(), o) != observers.end()) o->OnLanguageChanged(GetCurrentLanguageText(o->key));
}

std::string LanguageHandler::KeyOf(const std::string& text, std::vector<std::string>& numbers) {
  // A table cell holds no line feed: line breaks are written "\\n". Amounts and counts are not
  // words: each run of digits is "{0}", "{1}", ... in the key and kept aside.
  std::string key;
  numbers.clear();
  // "WIN 20 OF 100" becomes "WIN {0} OF {1}" with numbers {"20", "100"}, so one table line serves
  // all amounts.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      std::size_t end = i;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      key += "{" + std::to_string(numbers.size()) + "}";
      numbers.push_back(text.substr(i, end - i));
      // Stops on the run's last digit, since the loop's own ++i steps past it.
      i = end - 1;
    } else if (text[i] == '\n') {
      key += "\\n";
    } else {
      key += text[i];
    }
  }
  return key;
}

std::string LanguageHandler::Translate(const std::string& caption) {
  // Uses the registered handler directly, so translating a caption never creates one.
  if (!_instance) return caption;
  std::vector<std::string> numbers;
  std::string text = _instance->GetCurrentLanguageText(KeyOf(caption, numbers));
  return text.empty() ? caption : Fill(text, numbers);
}

std::string LanguageHandler::Fill(std::string text, const std::vector<std::string>& numbers) {
  // Replaces the two characters backslash and n with one line feed.
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    std::string place = "{" + std::to_string(i) + "}";
    // The search resumes behind the inserted digits, and a place that occurs twice is filled
    // twice.
    for (std::size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + numbers[i].size()))
      text.replace(at, place.size(), numbers[i]);
  }
  return text;
}

bool LanguageHandler::IsWords(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Bytes with the high bit set count as letters, so captions in non-Latin UTF-8 scripts
    // qualify: "5000" is no words, "x2" is.
    return std::isalpha(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80);
  });
}

void LanguageHandler::ObserveTexts(Scene& scene) {
  for (const auto& root : scene.roots()) ObserveTexts(*root);
}

void LanguageHandler::ObserveTexts(GameObject& root) {
  for (::Text* text : root.GetComponentsInChildren<::Text>(true)) {
    GameObject* g = text->gameObject;
    // Labels that already have an observer are passed over, so running this again over the same
    // objects adds no second one.
    if (g->GetComponent<Observer>() || !text->translatable || !IsWords(text->text)) continue;
    // The key comes from the built caption, before the new observer (which hears its text as
    // it becomes active) writes over it.
    std::vector<std::string> numbers;
    std::string key = KeyOf(text->text, numbers);
    Observer* observer = text->is3D ? static_cast<Observer*>(g->AddComponent<UITextObserver3D>())
                                    : static_cast<Observer*>(g->AddComponent<UITextObserver>());
    observer->key = key;
    // The numbers must be in place before the call below, which fills them into the text.
    if (auto* label = dynamic_cast<UITextObserver*>(observer)) label->numbers = numbers;
    else static_cast<UITextObserver3D*>(observer)->numbers = numbers;
    // Outside a scene load nobody tells it again: it hears its own text now.
    if (!isSceneLoading && _instance) observer->OnLanguageChanged(_instance->GetCurrentLanguageText(key));
  }
}

// Runs during static initialisation. The cast on SetLanguageIndex picks the int overload, as the
// bare name would be ambiguous.
static const bool registered = [] {
  Registry::Class<LanguageHandler>("LanguageHandler")
      .Static("isSceneLoading", &LanguageHandler::isSceneLoading)
      .Op("UpdateLanguageText", &LanguageHandler::UpdateLanguageText)
      .Op("currentLanguageIndex", &LanguageHandler::currentLanguageIndex)
      .Op("GetCurrentLanguageText", &LanguageHandler::GetCurrentLanguageText)
      .Op("SetLanguageIndex", static_cast<void (LanguageHandler::*)(int)>(&LanguageHandler::SetLanguageIndex));
  return true;
}();

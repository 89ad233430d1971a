// The interface language: the table's reading rules, the language chosen from the device, the
// observers, the drop-down, the fallback without a table, and the locale names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "front_end/language/language_handler.h"
#include "front_end/language/observer.h"
#include "front_end/language/select_language_handler.h"
#include "front_end/language/text_reader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/system_language.h"
#include "platform/storage/prefs.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace {

using Localization::TextReader;

// Sets the locale variables for one test and puts them back after it.
class LocaleScope {
 public:
  // A null argument unsets the variable, while an empty string sets it to empty; the lookup order
  // test relies on the difference. The old values are copied into strings because a later setenv
  // or unsetenv can invalidate what getenv returned.
  LocaleScope(const char* all, const char* messages, const char* lang) {
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Set(kNames[0], all);
    Set(kNames[1], messages);
    Set(kNames[2], lang);
  }
  ~LocaleScope() {
    // A variable that was unset before is unset again, not left as an empty one.
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[3];
};

// Drives the language code with small tables or the packaged one. The locale has to be set before
// Install, since the handler chooses the language as it starts; labels may be made before or after
// it.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    // These are statics and survive an engine reset, so a value left by another test would decide
    // the language here.
    LanguageHandler::sessionLanguage.clear();
    LanguageHandler::isSceneLoading = false;
    // The builder is looked up when the scene loads, so a test can assign it after SetUp; an empty
    // one gives an empty scene.
    SceneManager::Register("Screen", 1, [this](Scene&) { if (build) build(); });
    SceneManager::Register("Other", 2, [](Scene&) {});
    logMark = Log::Count();
  }
  void TearDown() override {
    for (const LogLine& line : Log::Since(logMark))
      if (line.level == LogLevel::Error && !errorsExpected) ADD_FAILURE() << "unexpected error logged: " << line.text;
    Engine::Get().Reset();
    LanguageHandler::sessionLanguage.clear();
  }

  // The reader and the handler on a kept object, reading `table` (the packaged one when empty).
  static LanguageHandler* Install(const std::string& table = "") {
    GameObject* holder = GameObject::Create("Localization");
    GameObject::DontDestroyOnLoad(holder);
    auto* reader = holder->AddComponent<TextReader>();
    // The table is in place before the handler is added, so the handler finds its languages when
    // it starts. Labels made earlier show their translated text by the time Install returns.
    if (!table.empty()) reader->Parse(table);
    auto* handler = holder->AddComponent<LanguageHandler>();
    Engine::Get().Step(1);
    return handler;
  }
  // A label whose observer has its key when it becomes active, as a screen builds it.
  static Text* Label(const std::string& key) {
    GameObject* g = GameObject::Create("Label " + key);
    // The observer reads its key on becoming active. On an active object it would start before the
    // key was assigned.
    g->SetActive(false);
    Text* text = g->AddComponent<Text>();
    // Marks a text that no observer has written yet; the scene load test looks for it.
    text->text = "built";
    g->AddComponent<UITextObserver>()->key = key;
    g->SetActive(true);
    return text;
  }

  std::function<void()> build;
  // Read once in TearDown, so setting it at any point lets through every error of that test,
  // earlier ones included.
  bool errorsExpected = false;
  std::size_t logMark = 0;
};

// The columns after KEY give the stored indexes: English is 0 and German is 1.
const char* kTwoLanguages = "KEY\tEnglish\tGerman\nPLAY\tPLAY\tSPIELEN\nBACK\tBACK\tZURÜCK\n";

// Header names are trimmed and put in upper case, so " english " becomes "ENGLISH", but cells keep
// their spaces and even the carriage return. The second PLAY line is ignored. HALF has two cells
// where three are needed, and reading ends there.
TEST_F(LanguageTest, TheTableKeepsFirstLinesStopsAtAShortLineAndTakesTextsAsTheyStand) {
  TextReader reader;
  reader.Parse("KEY\t english \tFrench\n"
               "PLAY\tPLAY\tJOUER\r\n"
               "PLAY\tLATER\tPLUS TARD\n"
               "GO\t GO \tALLEZ\n"
               "HALF\tonly one cell\n"
               "AFTER\tAFTER\tAPRÈS\n");
  ASSERT_EQ(reader.allLanguages.size(), 2u);
  EXPECT_EQ(TextReader::numberOfLanguages, 2);
  EXPECT_EQ(reader.allLanguages[0].name, "ENGLISH");
  EXPECT_EQ(reader.allLanguages[1].name, "FRENCH");
  EXPECT_EQ(reader.allLanguages[0].keyValuePair.at("PLAY"), "PLAY");
  EXPECT_EQ(reader.allLanguages[1].keyValuePair.at("PLAY"), "JOUER\r");
  EXPECT_EQ(reader.allLanguages[0].keyValuePair.at("GO"), " GO ");
  EXPECT_EQ(reader.allLanguages[0].keyValuePair.count("HALF"), 0u);
  // AFTER is a complete line, so its absence shows that reading stopped at HALF and did not merely
  // skip it.
  EXPECT_EQ(reader.allLanguages[1].keyValuePair.count("AFTER"), 0u);
}

TEST_F(LanguageTest, AGermanDeviceStoresGermanAndAnItalianOneStoresNothingAndShowsEnglish) {
  {
    LocaleScope locale(nullptr, nullptr, "de_DE.UTF-8");
    Text* play = Label("PLAY");
    Install(kTwoLanguages);
    EXPECT_EQ(Prefs::GetInt("LanguageIndex", -1), 1);
    EXPECT_EQ(play->text, "SPIELEN");
  }
  // Without a fresh store the index 1 saved by the German half would win over the Italian locale.
  Engine::Get().Reset();
  Prefs::DeleteAll();
  {
    LocaleScope locale(nullptr, nullptr, "it_IT.UTF-8");
    Text* play = Label("PLAY");
    Install(kTwoLanguages);
    // Checks for the key itself, because a stored 0 would show English just the same.
    EXPECT_FALSE(Prefs::HasKey("LanguageIndex"));
    EXPECT_EQ(play->text, "PLAY");
  }
}

TEST_F(LanguageTest, AStoredChoiceHoldsOverTheDeviceAndAMissingKeyGivesAnEmptyText) {
  // The device alone would give English, index 0, so the German text below can only come from the
  // stored 1.
  LocaleScope locale(nullptr, nullptr, "en_GB.UTF-8");
  Prefs::SetInt("LanguageIndex", 1);
  Text* back = Label("BACK");
  Text* missing = Label("NOT IN THE TABLE");
  Install(kTwoLanguages);
  EXPECT_EQ(back->text, "ZURÜCK");
  // With a table loaded an unknown key gives an empty text; with no table at all the key itself is
  // shown.
  EXPECT_EQ(missing->text, "");
  EXPECT_EQ(Prefs::GetInt("LanguageIndex"), 1);
}

// A stored index the table has no language for reads as the device's language, or English,
// and is left in the store as it was.
TEST_F(LanguageTest, AStoredIndexOutsideTheTableReadsAsTheDevicesLanguageOrEnglish) {
  // Two languages make 0 and 1 the valid indexes, so 2 is the first one past the end and -1 lies
  // below the start. A German device falls back to German, while Italian has no column and ends at
  // English.
  const struct {
    int stored;
    const char* device;
    const char* shown;
  } cases[] = {{9, "de_DE.UTF-8", "SPIELEN"}, {-1, "de_DE.UTF-8", "SPIELEN"}, {9, "it_IT.UTF-8", "PLAY"},
               {2, "en_US.UTF-8", "PLAY"}, {-1, "it_IT.UTF-8", "PLAY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " on " + c.device);
    Engine::Get().Reset();
    Prefs::DeleteAll();
    LocaleScope locale(nullptr, nullptr, c.device);
    Prefs::SetInt("LanguageIndex", c.stored);
    Text* play = Label("PLAY");
    Install(kTwoLanguages);
    EXPECT_EQ(play->text, c.shown);
    // The expected word follows from the caption: PLAY means English, hence BACK, and SPIELEN
    // means German. Direct translation must fall back the same way as the observers.
    EXPECT_EQ(LanguageHandler::Translate("BACK"), std::string(c.shown) == "PLAY" ? "BACK" : "ZURÜCK");
    EXPECT_EQ(Prefs::GetInt("LanguageIndex"), c.stored);
  }
}

// The pictures and the drop-down meet a stored index past the table as the texts do: they show
// the language the texts fall back to. Without a table the index reads as stored, and neither
// reaches past its own list.
TEST_F(LanguageTest, AStoredIndexPastTheTableGivesPicturesAndTheDropDownTheFallbackLanguage) {
  // With a table, 2 on a German device becomes German: the second picture and option 1. Without
  // one the picture keeps "built.png", and the drop-down shows 1 for a stored 2 and 0 for -1. That
  // last row also shows that the device is not consulted then, since German would give 1.
  const struct {
    int stored;
    const char* device;
    bool table;
    const char* picture;
    int dropdownValue;
  } cases[] = {{2, "de_DE.UTF-8", true, "play_de.png", 1}, {2, "it_IT.UTF-8", true, "play_en.png", 0},
               {9, "de_DE.UTF-8", true, "play_de.png", 1}, {-1, "it_IT.UTF-8", true, "play_en.png", 0},
               {2, "de_DE.UTF-8", false, "built.png", 1},  {-1, "de_DE.UTF-8", false, "built.png", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " on " + c.device + (c.table ? "" : " without a table"));
    Engine::Get().Reset();
    Prefs::DeleteAll();
    LocaleScope locale(nullptr, nullptr, c.device);
    Prefs::SetInt("LanguageIndex", c.stored);
    GameObject* picture = GameObject::Create("Picture");
    picture->SetActive(false);
    auto* image = picture->AddComponent<Image>();
    image->sprite = "built.png";
    auto* observer = picture->AddComponent<ImageObserver>();
    observer->sourceSprites = {"play_en.png", "play_de.png"};
    picture->SetActive(true);
    if (c.table) {
      Install(kTwoLanguages);
    } else {
      errorsExpected = true;  // the missing table is logged
      GameObject* holder = GameObject::Create("Localization");
      auto* reader = holder->AddComponent<TextReader>();
      reader->resourceFileName = "NoSuchTable";
      reader->Load();
      holder->AddComponent<LanguageHandler>();
      Engine::Get().Step(1);
    }
    EXPECT_EQ(image->sprite, c.picture);
    GameObject* g = GameObject::Create("LanguageDropdown");
    auto* dropdown = g->AddComponent<Dropdown>();
    // The options are filled in before the chooser is added, because the chooser sets the
    // drop-down's value as it is added; no frame runs before the check.
    dropdown->options = {"English", "German"};
    g->AddComponent<SelectLanguageHandler>();
    EXPECT_EQ(dropdown->value, c.dropdownValue);
    EXPECT_EQ(Prefs::GetInt("LanguageIndex"), c.stored) << "the stored choice is left as it was";
  }
}

TEST_F(LanguageTest, AnObserverMadeDuringASceneLoadGetsItsTextWhenTheLoadCompletes) {
  LocaleScope locale(nullptr, nullptr, "de_DE.UTF-8");
  // Installed before the load on a kept object, so the handler is still there when the new scene's
  // label needs it.
  Install(kTwoLanguages);
  std::string seenDuringLoad;
  Text* label = nullptr;
  build = [&] {
    label = Label("PLAY");
    seenDuringLoad = label->text;
  };
  SceneManager::LoadScene("Screen");
  Engine::Get().Step(1);
  EXPECT_EQ(seenDuringLoad, "built");
  // Guards the dereference below: the label stays null if the builder never ran.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "SPIELEN");
  EXPECT_FALSE(LanguageHandler::isSceneLoading);
}

TEST_F(LanguageTest, TheDropDownOpensOnTheLanguageAndAChangeSwitchesEveryTextAndIsStored) {
  // LC_ALL comes before LANG, so French is chosen, which is index 2 in both the table and the
  // options.
  LocaleScope locale("fr_FR.UTF-8", nullptr, "de_DE.UTF-8");
  Install();  // the packaged table
  Text* play = Label("PLAY");
  EXPECT_EQ(play->text, "JOUER");
  GameObject* g = GameObject::Create("LanguageDropdown");
  auto* dropdown = g->AddComponent<Dropdown>();
  // The drop-down passes on a position, not a name, so this list and the packaged table must keep
  // the same order: 1 is German and 4 is Portuguese in both. Reordering only one of them would
  // select the wrong language.
  dropdown->options = SelectLanguageHandler::LanguageOptions();
  ASSERT_EQ(dropdown->options, (std::vector<std::string>{"English", "German", "French", "Spanish", "Portuguese"}));
  auto* chooser = g->AddComponent<SelectLanguageHandler>();
  dropdown->AddListener(chooser, "SelectLanguage");
  EXPECT_EQ(dropdown->value, 2);
  dropdown->SetValue(1);
  EXPECT_EQ(play->text, "SPIELEN");
  EXPECT_EQ(Prefs::GetInt("LanguageIndex"), 1);
  dropdown->SetValue(4);
  EXPECT_EQ(play->text, "JOGAR");
}

TEST_F(LanguageTest, TheLanguageOfOneRunStoresNothingUntilThePlayerPicksOne) {
  // Given in lower case, so matching it to a language must ignore case. It also wins over the
  // stored German index, which stays 1 until a language is picked.
  LanguageHandler::sessionLanguage = "spanish";
  Prefs::SetInt("LanguageIndex", 1);
  Text* play = Label("PLAY");
  LanguageHandler* handler = Install();
  EXPECT_EQ(play->text, "JUGAR");
  EXPECT_EQ(Prefs::GetInt("LanguageIndex"), 1);
  // A pick by name stores the index, here 2, and replaces the language of the run.
  handler->SetLanguageIndex("French");
  EXPECT_EQ(play->text, "JOUER");
  EXPECT_EQ(Prefs::GetInt("LanguageIndex"), 2);
}

TEST_F(LanguageTest, WithoutATableTheTextsShowTheirKeysAndTheFaultIsLoggedOnce) {
  errorsExpected = true;
  GameObject* holder = GameObject::Create("Localization");
  auto* reader = holder->AddComponent<TextReader>();
  reader->resourceFileName = "NoSuchTable";
  EXPECT_FALSE(reader->Load());
  // Marked after the failed Load, so whatever that logged is left out. The single error counted
  // below is logged later, however many labels and frames follow.
  std::size_t mark = Log::Count();
  holder->AddComponent<LanguageHandler>();
  Text* play = Label("PLAY");
  Text* price = Label("BUY {0}");
  Engine::Get().Step(2);
  EXPECT_EQ(play->text, "PLAY");
  EXPECT_EQ(price->text, "BUY {0}");
  int errors = 0;
  for (const LogLine& line : Log::Since(mark)) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
}

TEST_F(LanguageTest, BuiltCaptionsKeepTheirNumbersOutOfTheKey) {
  std::vector<std::string> numbers;
  EXPECT_EQ(LanguageHandler::KeyOf("BUY 5000", numbers), "BUY {0}");
  EXPECT_EQ(numbers, std::vector<std::string>{"5000"});
  // The same vector is passed again, and the key must start over at {0}: the 5000 of the first
  // call has to be gone, or Fill would put it where 3 belongs. The line break becomes a backslash
  // and an n, since a table entry takes up one line.
  EXPECT_EQ(LanguageHandler::KeyOf("DAY 3\nof 7", numbers), "DAY {0}\\nof {1}");
  EXPECT_EQ(LanguageHandler::Fill("TAG {0}\\nvon {1}", numbers), "TAG 3\nvon 7");
  // Captions made only of digits, spaces and dashes have nothing to translate; a single word
  // beside a number is enough to count.
  EXPECT_FALSE(LanguageHandler::IsWords("1000"));
  EXPECT_FALSE(LanguageHandler::IsWords("- 250 -"));
  EXPECT_TRUE(LanguageHandler::IsWords("RAMP 3"));
}

// Only the part before the region, encoding or modifier decides, and its case does not matter.
// Italian is recognised although the game does not offer it, while C, POSIX and unknown codes give
// an empty name.
TEST(SystemLanguageTest, LocaleNamesGiveEnglishLanguageNames) {
  const std::pair<const char*, const char*> table[] = {
      {"de_DE.UTF-8", "German"}, {"de_AT", "German"},     {"fr_CA.UTF-8", "French"}, {"es_ES@euro", "Spanish"},
      {"pt_BR.utf8", "Portuguese"}, {"en_US.UTF-8", "English"}, {"it", "Italian"},  {"EN-gb", "English"},
      {"C", ""},                 {"POSIX", ""},          {"C.UTF-8", ""},           {"", ""},
      {"xx_YY", ""}};
  for (auto [locale, name] : table) EXPECT_EQ(SystemLanguage::FromLocale(locale), name) << locale;
}

// Each scope sits in its own block, so the variables are restored before the next one saves them.
// In the second block LC_ALL is set but empty, and the lookup moves on to LC_MESSAGES.
TEST(SystemLanguageTest, LcAllThenLcMessagesThenLangAndEmptyOnesAreSkipped) {
  {
    LocaleScope locale("fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8");
    EXPECT_EQ(SystemLanguage::Name(), "French");
  }
  {
    LocaleScope locale("", "de_DE.UTF-8", "es_ES.UTF-8");
    EXPECT_EQ(SystemLanguage::Name(), "German");
  }
  {
    LocaleScope locale(nullptr, nullptr, "pt_PT.UTF-8");
    EXPECT_EQ(SystemLanguage::Name(), "Portuguese");
  }
  {
    LocaleScope locale(nullptr, nullptr, nullptr);
    EXPECT_EQ(SystemLanguage::Name(), "");
  }
}

}  // namespace

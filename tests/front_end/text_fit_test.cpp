// Captions fit their boxes: they break between words, never inside one, and shrink when a
// word is wider than the box. Every screen is walked in every language at both window sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "front_end/language/language_handler.h"
#include "front_end/language/text_reader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/text.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_skin.h"
#include "scenes/scene_list.h"

namespace {

// Every character 10 units wide at size 20 (half the size).
float Monospace(std::string_view text, float size) { return 0.5f * size * static_cast<float>(text.size()); }

TEST(TextFitTest, CaptionsBreakBetweenWordsAndShrinkRatherThanSplitAWord) {
  const struct {
    const char* text;
    float width, height, size;
    float expectSize;
    std::vector<std::string> lines;
  } cases[] = {
      // Fits as it is.
      {"PLAY", 100, 30, 20, 20, {"PLAY"}},
      // Two words break between them.
      {"FREE CASH", 60, 60, 20, 20, {"FREE", "CASH"}},
      // One long word shrinks to the box instead of breaking: 10 letters into 80 units.
      {"PLAYGROUND", 80, 30, 20, 16, {"PLAYGROUND"}},
      {"EINSTELLUNGEN", 100, 40, 20, 15.4f, {"EINSTELLUNGEN"}},
      // Too many lines for the height: smaller, and the words re-break.
      {"ONE TWO SIX TEN", 70, 30, 20, 14.7f, {"ONE TWO", "SIX TEN"}},
      // The caption's own line breaks stay.
      {"A\nB", 100, 40, 20, 20, {"A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FittedText f = TextFit::Fit(c.text, c.width, c.height, c.size, Monospace);
    EXPECT_TRUE(f.fits);
    EXPECT_NEAR(f.size, c.expectSize, 0.8f);
    EXPECT_EQ(f.lines, c.lines);
  }
  // Beyond half its size a caption is drawn at half size, and said not to fit.
  FittedText tooLong = TextFit::Fit("ABCDEFGHIJKLMNOPQRST", 50, 30, 20, Monospace);
  EXPECT_FALSE(tooLong.fits);
  EXPECT_FLOAT_EQ(tooLong.size, 10);
  EXPECT_EQ(tooLong.lines, std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST"});
}

bool IsButtonCaption(GameObject& g) {
  for (Transform* t = &g.transform; t; t = t->parent())
    if (t->gameObject() && t->gameObject()->GetComponent<Button>()) return true;
  return false;
}

TEST(TextFitTest, EveryCaptionOfEveryScreenFitsInEveryLanguageAtBothWindowSizes) {
  ASSERT_TRUE(FontMetrics::Loaded()) << "the interface fonts are missing (bash scripts/setup installs fonts-dejavu-core)";
  Engine::Get().Reset();
  Prefs::DeleteAll();
  Log::SetEcho(false);
  RegisterScenes();
  LanguageHandler* language = LanguageHandler::Install();
  Engine::Get().Step(1);
  const auto& languages = Localization::TextReader::Instance->allLanguages;
  ASSERT_GE(languages.size(), 5u);
  const struct {
    int w, h;
  } sizes[] = {{1280, 720}, {854, 480}};
  std::set<std::string> problems;
  int checked = 0;
  for (int index = 0; index < 200; ++index) {
    std::string scene = SceneManager::NameOfBuildIndex(index);
    if (scene.empty()) continue;
    SceneManager::LoadScene(scene);
    Engine::Get().Step(1);
    for (std::size_t l = 0; l < languages.size(); ++l) {
      language->SetLanguageIndex(static_cast<int>(l));
      for (const auto& size : sizes) {
        for (const UiNode& node : UiLayout::Build(size.w, size.h, true)) {
          Text* text = node.object->GetComponent<Text>();
          if (!text || text->is3D || !LanguageHandler::IsWords(text->text)) continue;
          bool display = IsButtonCaption(*node.object) || text->fontSize >= UiSkin::Get().displayFromSize;
          auto measure = [display](std::string_view run, float at) { return FontMetrics::Width(run, at, display); };
          FittedText f = TextFit::Fit(text->text, node.rect.width, node.rect.height, text->fontSize * node.scale, measure);
          ++checked;
          if (!f.fits)
            problems.insert(scene + " " + languages[l].name + " " + std::to_string(size.w) + "x" + std::to_string(size.h) +
                            ": \"" + text->text + "\" (" + node.object->path() + ") overflows its box");
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
  for (const auto& p : problems) ADD_FAILURE() << p;
  language->SetLanguageIndex(0);
  Engine::Get().Reset();
}

}  // namespace

/*
 * Measures text with the skin's two fonts, loaded once into a private atlas the first time either
 * method is called. A display text falls back to the body font when its own is absent, and when
 * that is absent too the width is estimated from the text's length.
 */
#include "platform/ui/font_metrics.h"

#include <imgui.h>

#include <cfloat>
#include <filesystem>
#include <memory>

#include "platform/core/log.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/ui_skin.h"

namespace {

struct Fonts {
  ImFontAtlas atlas;
  ImFont* body = nullptr;
  ImFont* display = nullptr;

  Fonts() {
    ImFontConfig config;
    config.OversampleH = 1;
    const UiSkin& skin = UiSkin::Get();
    auto load = [&](const std::string& path) -> ImFont* {
      // Checked first because ImGui by default asserts on a font file it cannot open.
      if (!std::filesystem::exists(path)) {
        Log::Warning("UI font " + path + " not found");
        return nullptr;
      }
      return atlas.AddFontFromFileTTF(path.c_str(), kUiFontPixels, &config, kUiGlyphRanges);
    };
    body = load(skin.bodyFont);
    display = load(skin.displayFont);
    if (body || display) atlas.Build();
  }
};

Fonts& Get() {
  static Fonts fonts;
  return fonts;
}

}  // namespace

bool FontMetrics::Loaded() { return Get().body != nullptr; }

float FontMetrics::Width(std::string_view text, float size, bool display) {
  Fonts& f = Get();
  ImFont* font = display && f.display ? f.display : f.body;
  // Counts bytes, not characters: ten bytes at size 20 give 120.
  if (!font) return 0.6f * size * static_cast<float>(text.size());
  return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

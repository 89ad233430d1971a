#include "platform/ui/font_metrics.h"

#include <imgui.h>

#include <cfloat>
#include <filesystem>
#include <memory>

#include "platform/core/log.h"
#include "platform/ui/ui_skin.h"

namespace {

struct Fonts {
  ImFontAtlas atlas;
  ImFont* body = nullptr;
  ImFont* display = nullptr;

  Fonts() {
    // The same glyph ranges and base size as the window's interface layer.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0};
    ImFontConfig config;
    config.OversampleH = 1;
    const UiSkin& skin = UiSkin::Get();
    auto load = [&](const std::string& path) -> ImFont* {
      if (!std::filesystem::exists(path)) {
        Log::Warning("UI font " + path + " not found");
        return nullptr;
      }
      return atlas.AddFontFromFileTTF(path.c_str(), 40.0f, &config, ranges);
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
  if (!font) return 0.6f * size * static_cast<float>(text.size());
  return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

/*
 * Reads the style from a JSON document on top of the defaults built into UiSkin. Each entry is
 * checked on its own, and one of the wrong kind leaves its default in place without spoiling the
 * others. Get loads the file on first use and keeps the result, so later edits to it show only
 * after a restart.
 */
#include "platform/ui/ui_skin.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/json/data_file.h"

namespace {

void ReadNumber(const Value& v, float& out) {
  if (v.IsNumber()) out = float(v.AsDouble());
}

// All four entries are checked before anything is written, so a colour is taken whole or not at
// all. A list of three, without opacity, is ignored.
void ReadColor(const Value& v, Color& out) {
  if (!v.IsList() || v.AsList().size() != 4) return;
  for (auto& e : v.AsList())
    if (!e.IsNumber()) return;
  const auto& l = v.AsList();
  out = {float(l[0].AsDouble()), float(l[1].AsDouble()), float(l[2].AsDouble()), float(l[3].AsDouble())};
}

void ReadPalette(const Value& document, UiPalette& p) {
  const Value& colors = document["colors"];
  // The pairs hold pointers into `p`, so a new colour needs only its key and its field here.
  for (auto [key, color] : {std::pair{"backdrop", &p.backdrop}, {"panel", &p.panel}, {"dim", &p.dim},
                            {"primary", &p.primary}, {"green", &p.green}, {"blue", &p.blue}, {"grey", &p.grey},
                            {"highlight", &p.highlight}, {"text", &p.text}, {"muted", &p.muted}})
    ReadColor(colors[key], *color);
  // Sizes outside 8 to 200 are ignored, not clamped, and fractions are cut off: 30.9 becomes 30.
  for (auto [key, size] : {std::pair{"titleSize", &p.titleSize}, {"bodySize", &p.bodySize}})
    if (document[key].IsNumber() && document[key].AsDouble() >= 8 && document[key].AsDouble() <= 200)
      *size = static_cast<int>(document[key].AsDouble());
}

UiSkin Load() {
  std::string path = DataFile::AssetPath("ui/skin.json");
  if (!DataFile::Exists(path)) {
    Log::Warning("No ui/skin.json; the interface keeps its built-in style");
    return UiSkin{};
  }
  return UiSkin::Read(DataFile::Load(path));
}

}  // namespace

UiSkin UiSkin::Read(const Value& v) {
  UiSkin s;
  ReadPalette(v, s.palette);
  if (v["displayFont"].IsString()) s.displayFont = v["displayFont"].AsString();
  if (v["bodyFont"].IsString()) s.bodyFont = v["bodyFont"].AsString();
  if (v["displayFromSize"].IsNumber()) s.displayFromSize = int(v["displayFromSize"].AsDouble());
  for (auto [key, number] : {std::pair{"panelRadius", &s.panelRadius}, {"buttonRadius", &s.buttonRadius},
                             {"shadowOffset", &s.shadowOffset}, {"highlight", &s.highlight},
                             {"pressedDepth", &s.pressedDepth}, {"pressedDarken", &s.pressedDarken}})
    ReadNumber(v[key], *number);
  for (auto [key, color] : {std::pair{"shadowColor", &s.shadowColor}, {"outlineColor", &s.outlineColor},
                            {"textShadowColor", &s.textShadowColor}})
    ReadColor(v[key], *color);
  return s;
}

// The local static is initialised once, even if several threads make the first call together.
const UiSkin& UiSkin::Get() {
  static const UiSkin skin = Load();
  return skin;
}

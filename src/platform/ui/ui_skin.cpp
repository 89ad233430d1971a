#include "platform/ui/ui_skin.h"

#include "platform/core/log.h"
#include "platform/json/data_file.h"

namespace {

void Read(const Value& v, float& out) {
  if (v.IsNumber()) out = float(v.AsDouble());
}

void Read(const Value& v, Color& out) {
  if (!v.IsList() || v.AsList().size() != 4) return;
  for (auto& e : v.AsList())
    if (!e.IsNumber()) return;
  const auto& l = v.AsList();
  out = {float(l[0].AsDouble()), float(l[1].AsDouble()), float(l[2].AsDouble()), float(l[3].AsDouble())};
}

UiSkin Load() {
  UiSkin s;
  std::string path = DataFile::AssetPath("ui_skin.json");
  if (!DataFile::Exists(path)) {
    Log::Warning("No ui_skin.json; the interface keeps its built-in style");
    return s;
  }
  Value v = DataFile::Load(path);
  if (v["displayFont"].IsString()) s.displayFont = v["displayFont"].AsString();
  if (v["bodyFont"].IsString()) s.bodyFont = v["bodyFont"].AsString();
  if (v["displayFromSize"].IsNumber()) s.displayFromSize = int(v["displayFromSize"].AsDouble());
  Read(v["panelRadius"], s.panelRadius);
  Read(v["buttonRadius"], s.buttonRadius);
  Read(v["shadowOffset"], s.shadowOffset);
  Read(v["shadowColor"], s.shadowColor);
  Read(v["outlineColor"], s.outlineColor);
  Read(v["highlight"], s.highlight);
  Read(v["pressedDepth"], s.pressedDepth);
  Read(v["pressedDarken"], s.pressedDarken);
  Read(v["textShadowColor"], s.textShadowColor);
  return s;
}

}  // namespace

const UiSkin& UiSkin::Get() {
  static const UiSkin skin = Load();
  return skin;
}

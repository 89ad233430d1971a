#include "platform/render/quality_settings.h"

#include <array>

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
// Under Mesa's software renderer fragment work scales with the pixels drawn, vertex work with
// how much of the ramp is in view, and shadows add a second pass over what casts them. Drawing
// the world smaller and stretching it costs an extra pass that waits for the whole picture: at
// 0.8 of the window that costs more than the pixels it saves, so Good draws at full size.
const std::array<QualityProfile, QualitySettings::kLevelCount> kProfiles = {{
    {"Fastest", 0.5f, 150, false, 0, 0},
    {"Fast", 0.5f, 220, false, 0, 0},
    {"Simple", 0.6f, 700, false, 0, 0},
    {"Good", 1.0f, 1100, true, 1024, 40},
    {"Beautiful", 1.0f, 1400, true, 1024, 60},
    {"Fantastic", 1.0f, 2000, true, 2048, 100},
}};
int level = QualitySettings::kDefaultLevel;
bool overridden = false;
QualityProfile overrideProfile;
}  // namespace

int QualitySettings::GetQualityLevel() { return level; }

void QualitySettings::SetQualityLevel(int value) {
  int clamped = value < 0 ? 0 : (value >= kLevelCount ? kLevelCount - 1 : value);
  if (clamped != value) Log::Warning("Quality level " + std::to_string(value) + " does not exist; using " + std::to_string(clamped));
  if (clamped != level) Log::Info("Quality level " + std::to_string(clamped) + " (" + kProfiles[clamped].name + ")");
  level = clamped;
}

const QualityProfile& QualitySettings::Profile(int l) {
  return kProfiles[l < 0 ? 0 : (l >= kLevelCount ? kLevelCount - 1 : l)];
}

const QualityProfile& QualitySettings::Current() { return overridden ? overrideProfile : Profile(level); }

void QualitySettings::Override(const QualityProfile& profile) {
  overrideProfile = profile;
  overridden = true;
}

void QualitySettings::Reset() {
  level = kDefaultLevel;
  overridden = false;
}

static const bool registered = [] {
  Registry::Class<QualitySettings>("QualitySettings")
      .StaticOp("GetQualityLevel", &QualitySettings::GetQualityLevel)
      .StaticOp("SetQualityLevel", &QualitySettings::SetQualityLevel);
  return true;
}();

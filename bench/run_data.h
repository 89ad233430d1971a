#pragma once
// The data folder a benchmark plays a run from: new, with the choices the front end stores
// before a run (ramp 1 with the first character, on foot among the parked vehicles).
#include <string>

#include "bench_support.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"

namespace bench {

// The folder, or "" when none can be made.
inline std::string OpenRunData(const std::string& name) {
  std::string dir = TempFolder(name);
  if (dir.empty()) return dir;
  DataFolder::Set(dir);
  Prefs::Open(dir);
  for (const char* key : {"IsTutorialDone", "SelectedChar", "SelectedRamp", "TotalRampsUnlocked", "VehicleClassSelected",
                          "CharToInstPos"})
    Prefs::SetInt(key, 1);
  return dir;
}

}  // namespace bench

/*
 * Keeps the full-screen choice and the window's last place in Prefs and checks both when reading
 * them back. Setting the choice also raises a counter held in memory, which the window compares
 * with the count it last followed; storing a place leaves that counter alone.
 */
#include "platform/window/display_settings.h"

#include "platform/core/log.h"
#include "platform/storage/prefs.h"

bool DisplaySettings::FullScreen() {
  int mode = Prefs::GetInt(kModeKey, 0);
  if (mode != 0 && mode != 1) {
    Log::Warning("Display mode " + std::to_string(mode) + " is neither window (0) nor full screen (1); a window it is");
    return false;
  }
  return mode == 1;
}

void DisplaySettings::SetFullScreen(bool on) {
  Prefs::SetInt(kModeKey, on ? 1 : 0);
  // Rises even when the same value is set again.
  ++changes_;
}

void DisplaySettings::ToggleFullScreen() { SetFullScreen(!FullScreen()); }

int DisplaySettings::changes() { return changes_; }

DisplaySettings::Place DisplaySettings::StoredPlace() {
  Place p;
  if (!Prefs::HasKey(kWidthKey) || !Prefs::HasKey(kHeightKey)) return p;
  p.width = Prefs::GetInt(kWidthKey);
  p.height = Prefs::GetInt(kHeightKey);
  p.x = Prefs::GetInt(kXKey);
  p.y = Prefs::GetInt(kYKey);
  // The same bounds as the command line's window size; a place far off any desktop is dropped.
  bool sizeSound = p.width >= 64 && p.height >= 64 && p.width <= 16384 && p.height <= 16384;
  bool placeSound = p.x > -16384 && p.x < 16384 && p.y > -16384 && p.y < 16384;
  if (!sizeSound || !placeSound) {
    Log::Warning("Stored window " + std::to_string(p.width) + "x" + std::to_string(p.height) + " at " + std::to_string(p.x) +
                 "," + std::to_string(p.y) + " is not a window; the default one opens");
    return Place{};
  }
  // Set last, so a caller never sees known with numbers that failed the bounds.
  p.known = true;
  return p;
}

void DisplaySettings::StorePlace(int x, int y, int width, int height) {
  // The fallback x + 1 differs from x, so a position not yet stored counts as changed, even for a
  // window at 0,0.
  if (Prefs::GetInt(kXKey, x + 1) == x && Prefs::GetInt(kYKey, y + 1) == y && Prefs::GetInt(kWidthKey) == width &&
      Prefs::GetInt(kHeightKey) == height)
    return;
  Prefs::SetInt(kXKey, x);
  Prefs::SetInt(kYKey, y);
  Prefs::SetInt(kWidthKey, width);
  Prefs::SetInt(kHeightKey, height);
}

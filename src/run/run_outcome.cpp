/*
 * Works the outcome out afresh on each call from the prefs flags and the results page.
 */
#include "run/run_outcome.h"

#include "platform/storage/prefs.h"
#include "results/level_complete.h"

namespace RunOutcome {

bool Decided() {
  if (Prefs::GetInt("IsCompleted") == 1 || Prefs::GetInt("IsFailed") == 1) return true;
  return LevelComplete::obj && LevelComplete::obj->pageOpened();
}

}  // namespace RunOutcome

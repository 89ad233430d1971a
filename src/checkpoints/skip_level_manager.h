#pragma once
// The skip offers of the three hard levels (2, 4 and 6). A level's checkpoints open its offer on
// their eighth catch; a watched video skips the level: it is marked skipped, the next ramp is
// unlocked and the run starts again on the newest ramp. Closing an offer ends the run as failed.
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class SkipLevelManager : public Component {
 public:
  static inline Ref<SkipLevelManager> inst;

  Ref<GameObject> videoToSkipLevel2;
  Ref<GameObject> videoToSkipLevel4;
  Ref<GameObject> videoToSkipLevel6;

  void Start() override;

  void ShowLevel2Skip() { Show(2); }
  void ShowLevel4Skip() { Show(4); }
  void ShowLevel6Skip() { Show(6); }
  void SkipLevel2() { Skip(2); }
  void SkipLevel4() { Skip(4); }
  void SkipLevel6() { Skip(6); }
  void SkipLevel2Success() { Success(2); }
  void SkipLevel4Success() { Success(4); }
  void SkipLevel6Success() { Success(6); }
  void Close();

  // The same steps for level 2, 4 or 6; another level is logged and ignored.
  void Show(int level);
  void Skip(int level);
  void Success(int level);
  // Whether `level` is one of the three hard levels.
  static bool IsHardLevel(int level);

  // Marks `level` skipped, unlocks the next ramp (within the 18), selects it and reloads the run.
  static void SkipTo(int level);

 private:
  Ref<GameObject>* OfferOf(int level);
};

#pragma once
// The phone's own windows over the game, the helper's yes/no dialogs and its web page, take the
// back key before the game hears it: the topmost dialog answers "no", the page is told "no" as
// its keep-playing link does. Hooked when one of them opens.
#include "platform/core/engine.h"

class NativeBackKey : public EngineSystem {
 public:
  static void Hook();
  void BeginFrame() override;
};

/*
 * Checks KeyName against a table of SDL key codes: letters come back in upper case, the back key
 * shares Escape's name, and Caps Lock yields an empty string.
 */
#include "platform/window/key_names.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

TEST(KeyNamesTest, SdlKeysGetTheNamesScriptsAskFor) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {SDLK_w, "W"},           {SDLK_a, "A"},           {SDLK_SPACE, "Space"},     {SDLK_UP, "UpArrow"},
      {SDLK_LEFT, "LeftArrow"}, {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "Escape"}, {SDLK_7, "7"},
      {SDLK_F2, "F2"},         {SDLK_LSHIFT, "LeftShift"}, {SDLK_RETURN, "Return"}, {SDLK_CAPSLOCK, ""},
  };
  for (auto& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

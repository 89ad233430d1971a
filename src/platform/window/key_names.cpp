/*
 * Translates SDL key codes to script names, by arithmetic where the codes run in sequence and by a
 * table for the rest.
 */
#include "platform/window/key_names.h"

#include <SDL_keycode.h>

#include <map>

std::string KeyName(int code) {
  // SDL's letter codes are the lower-case characters, the names are upper case: SDLK_w lies 22
  // after SDLK_a and gives "W".
  if (code >= SDLK_a && code <= SDLK_z) return std::string(1, static_cast<char>('A' + (code - SDLK_a)));
  if (code >= SDLK_0 && code <= SDLK_9) return std::string(1, static_cast<char>('0' + (code - SDLK_0)));
  // The offset from F1 plus one is the number, so SDLK_F5 gives "F5".
  if (code >= SDLK_F1 && code <= SDLK_F12) return std::string("F").append(std::to_string(code - SDLK_F1 + 1));
  // Built once, on the first key that isn't a letter, digit or function key.
  static const std::map<int, std::string> named = {
      {SDLK_SPACE, "Space"},          {SDLK_ESCAPE, "Escape"},       {SDLK_AC_BACK, "Escape"},
      {SDLK_RETURN, "Return"},        {SDLK_KP_ENTER, "KeypadEnter"}, {SDLK_TAB, "Tab"},
      {SDLK_BACKSPACE, "Backspace"},  {SDLK_DELETE, "Delete"},       {SDLK_LSHIFT, "LeftShift"},
      {SDLK_RSHIFT, "RightShift"},    {SDLK_LCTRL, "LeftControl"},   {SDLK_RCTRL, "RightControl"},
      {SDLK_LALT, "LeftAlt"},         {SDLK_RALT, "RightAlt"},       {SDLK_UP, "UpArrow"},
      {SDLK_DOWN, "DownArrow"},       {SDLK_LEFT, "LeftArrow"},      {SDLK_RIGHT, "RightArrow"},
      {SDLK_PAGEUP, "PageUp"},        {SDLK_PAGEDOWN, "PageDown"},   {SDLK_HOME, "Home"},
      {SDLK_END, "End"},              {SDLK_MINUS, "Minus"},         {SDLK_EQUALS, "Equals"},
      {SDLK_COMMA, "Comma"},          {SDLK_PERIOD, "Period"},       {SDLK_SLASH, "Slash"},
  };
  auto it = named.find(code);
  return it == named.end() ? "" : it->second;
}

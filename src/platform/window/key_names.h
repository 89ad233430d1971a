#pragma once
// The names scripts use for keys (Input::GetKey("W")), from SDL's key codes. "" for keys the
// game has no name for. The phone's back key and Escape are both "Escape".
#include <string>

std::string KeyName(int sdlKeycode);

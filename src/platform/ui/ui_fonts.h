#pragma once
// How the interface's fonts are read, by the window's drawing layer and by the headless text
// measure alike: the glyphs (Latin with its accents, Greek, Cyrillic, punctuation, currency
// signs) at one base size that every text size scales from.
#include <imgui.h>

inline constexpr ImWchar kUiGlyphRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F,
                                             0x2000, 0x206F, 0x20A0, 0x20CF, 0};
inline constexpr float kUiFontPixels = 40.0f;

#pragma once
// The front end's designer data under assets/: the characters of the carousel with their
// prices, the daily-bonus amounts and the classic vehicle screen's list. A missing or damaged
// file logs an error and falls back to the built-in table, so a screen always opens.
#include <array>
#include <string>
#include <vector>

#include "platform/core/math.h"

struct CharacterEntry {
  std::string name;
  int price = 0;
  Color color = Color::white();
};

struct ClassicVehicleEntry {
  std::string title;
  int price = 0;
};

namespace FrontEndData {

inline constexpr int kCharacterCount = 8;

// Always kCharacterCount entries, character n at element n-1.
std::vector<CharacterEntry> Characters(const std::string& path = "");
std::array<int, 7> DailyCoins(const std::string& path = "");
std::vector<ClassicVehicleEntry> ClassicVehicles(const std::string& path = "");

}  // namespace FrontEndData

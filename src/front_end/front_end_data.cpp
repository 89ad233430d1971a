/*
 * Loads three JSON tables with built-in values to fall back on. `Characters` overlays the file on
 * its defaults field by field, `DailyCoins` first insists on the right number of amounts, and
 * `ClassicVehicles` takes its length from the file and uses the built-in list only when nothing
 * was read. An empty path selects the asset of that table.
 */
#include "front_end/front_end_data.h"

#include "platform/core/log.h"
#include "platform/json/data_file.h"

namespace FrontEndData {

namespace {

Value LoadOr(const std::string& path, const std::string& asset) {
  return DataFile::Load(path.empty() ? DataFile::AssetPath(asset) : path);
}

// The upper limit of 1e9 keeps the cast within an int, and fractions are cut off: 2000.7 becomes
// 2000. Negative numbers and values that are not numbers give the fallback.
int ReadCount(const Value& v, int fallback) {
  return v.IsNumber() && v.AsDouble() >= 0 && v.AsDouble() <= 1e9 ? static_cast<int>(v.AsDouble()) : fallback;
}

}  // namespace

std::vector<CharacterEntry> Characters(const std::string& path) {
  std::vector<CharacterEntry> out = {{"Rex", 0, {0.9f, 0.2f, 0.2f}},       {"Skye", 2000, {0.2f, 0.5f, 0.95f}},
                                     {"Buzz", 3500, {0.95f, 0.8f, 0.2f}},  {"Fern", 5000, {0.3f, 0.8f, 0.4f}},
                                     {"Vix", 7500, {0.8f, 0.4f, 0.9f}},    {"Blaze", 10000, {0.95f, 0.55f, 0.2f}},
                                     {"Jet", 15000, {0.3f, 0.85f, 0.85f}}, {"Ghost", 20000, {0.6f, 0.6f, 0.6f}}};
  Value file = LoadOr(path, "characters.json");
  const Value& list = file["characters"];
  if (!list.IsList()) {
    Log::Error("Character table missing; using the built-in characters");
    return out;
  }
  // Stops at the shorter list, so the count stays at eight: a file with five rows leaves
  // characters 6 to 8 built in, and a ninth row is ignored.
  for (std::size_t i = 0; i < out.size() && i < list.AsList().size(); ++i) {
    const Value& e = list.AsList()[i];
    if (e["name"].IsString()) out[i].name = e["name"].AsString();
    out[i].price = ReadCount(e["price"], out[i].price);
    const Value& c = e["color"];
    if (c.IsList() && c.AsList().size() == 3)
      out[i].color = {float(c.AsList()[0].AsDouble()), float(c.AsList()[1].AsDouble()), float(c.AsList()[2].AsDouble()), 1};
  }
  return out;
}

std::array<int, 7> DailyCoins(const std::string& path) {
  std::array<int, 7> out = {200, 400, 600, 800, 1000, 1500, 2500};
  Value file = LoadOr(path, "daily_bonus.json");
  const Value& list = file["dailyCoins"];
  // Amounts belong to days by position, so a list of another length is refused as a whole. In a
  // list of seven, one bad amount falls back alone.
  if (!list.IsList() || list.AsList().size() != out.size()) {
    Log::Error("Daily bonus amounts missing or not seven; using the built-in amounts");
    return out;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ReadCount(list.AsList()[i], out[i]);
  return out;
}

std::vector<ClassicVehicleEntry> ClassicVehicles(const std::string& path) {
  std::vector<ClassicVehicleEntry> out;
  Value file = LoadOr(path, "classic_vehicles.json");
  const Value& list = file["vehicles"];
  if (list.IsList())
    for (auto& e : list.AsList())
      out.push_back({e["title"].IsString() ? e["title"].AsString() : "", ReadCount(e["price"], 0)});
  if (out.empty()) {
    Log::Error("Classic vehicle list missing; using the built-in list");
    // The price follows the letter: A costs 0, C costs 2 * 1000 = 2000 and J costs 9000.
    for (char c = 'A'; c <= 'J'; ++c) out.push_back({std::string(1, c), (c - 'A') * 1000});
  }
  return out;
}

}  // namespace FrontEndData

// The interface language through the real game and its automation driver: the language of one
// run, the drop-down on the settings page and the choice kept across a restart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"

using json = nlohmann::json;

namespace {

json Ok(GameProcess& game, const json& request) {
  json answer = game.Send(request);
  EXPECT_EQ(answer["ok"], true) << request << " -> " << answer;
  return answer;
}

// The caption of the menu's play button.
std::string PlayCaption(GameProcess& game) {
  json found = Ok(game, {{"cmd", "find"}, {"component", "Text"}});
  for (const json& o : found["objects"])
    if (o["path"] == "Canvas/MainPage/startgame/Text") return o["text"];
  return "";
}

TEST(LanguageDriver, GermanForOneRunThenFrenchFromTheDropDownKeptAcrossARestart) {
  TempDir dir;
  {
    GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "Menu", "--language", "German"});
    Ok(game, {{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(PlayCaption(game), "SPIELEN");
    Ok(game, {{"cmd", "click"}, {"name", "OnSettingsClick"}});
    Ok(game, {{"cmd", "frames"}, {"n", 2}});
    json dropdown = Ok(game, {{"cmd", "get"}, {"target", "Dropdown.options"}})["value"];
    EXPECT_EQ(dropdown, json({"English", "German", "French", "Spanish", "Portuguese"}));
    EXPECT_EQ(Ok(game, {{"cmd", "get"}, {"target", "Dropdown.value"}})["value"], 1);
    Ok(game, {{"cmd", "call"}, {"target", "Dropdown.SetValue"}, {"args", {2}}});
    bool settingsInFrench = false;
    json texts = Ok(game, {{"cmd", "find"}, {"component", "Text"}});
    for (const json& o : texts["objects"])
      settingsInFrench |= o["activeInHierarchy"] == true && o["text"] == "RÉGLAGES";
    EXPECT_TRUE(settingsInFrench);
    // Back on the main page (hidden meanwhile, so its labels take the language as it shows).
    Ok(game, {{"cmd", "click"}, {"name", "SettingsBack"}});
    Ok(game, {{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(PlayCaption(game), "JOUER");
    EXPECT_EQ(Ok(game, {{"cmd", "prefs.get"}, {"key", "LanguageIndex"}})["value"], 2);
    Ok(game, {{"cmd", "quit"}});
    EXPECT_EQ(game.Wait(), 0);
  }
  GameProcess again({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "Menu"});
  Ok(again, {{"cmd", "frames"}, {"n", 2}});
  EXPECT_EQ(PlayCaption(again), "JOUER");
}

}  // namespace

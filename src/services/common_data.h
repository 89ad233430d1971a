#pragma once
// The CommonData document: what the publisher's games share (house menu ad, exit page, more games).
#include <string>
#include <vector>

struct VelmoraAd {
  std::string Landscape_Link;  // picture for landscape games
  std::string Portrait_Link;   // picture for portrait games
  std::string PackageName;     // store package id of the advertised game
  template <class F> void Fields(F& f) {
    f("Landscape_Link", Landscape_Link);
    f("Portrait_Link", Portrait_Link);
    f("PackageName", PackageName);
  }
};

struct MenuAdData {
  std::vector<std::string> excludeMenuAds;  // games that must not show the menu ad
  ::VelmoraAd VelmoraAd;
  template <class F> void Fields(F& f) {
    f("excludeMenuAds", excludeMenuAds);
    f.Object("VelmoraAd", VelmoraAd);
  }
};

struct ExitPageData {
  std::string Landscape_Link;
  std::string Portrait_Link;
  template <class F> void Fields(F& f) {
    f("Landscape_Link", Landscape_Link);
    f("Portrait_Link", Portrait_Link);
  }
};

struct MiniMoreGamesData {
  std::string folderLocation;             // folder holding the games' icons
  std::vector<std::string> miniGamesPkg;  // package ids of the games
  template <class F> void Fields(F& f) {
    f("folderLocation", folderLocation);
    f("miniGamesPkg", miniGamesPkg);
  }
};

struct CommonData {
  MenuAdData MenuAd;
  ExitPageData ExitPage;
  std::string MoreGames;  // a package id (has a ".") or a publisher name
  MiniMoreGamesData MiniMoreGames;
  template <class F> void Fields(F& f) {
    f.Object("MenuAd", MenuAd);
    f.Object("ExitPage", ExitPage);
    f("MoreGames", MoreGames);
    f.Object("MiniMoreGames", MiniMoreGames);
  }
};

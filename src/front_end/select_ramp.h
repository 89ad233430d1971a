#pragma once
// The ramp page of the ramp screen: pages through the 18 ramps with a preview of each, picks an
// unlocked one (then the vehicle-class page takes over), or plays a locked one once for a
// rewarded video. Each ramp shows the player's best time (from the kept best run) and the world
// record (from the services server; "--" offline), which can be downloaded and raced as a ghost.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class AudioSource;
class GameObject;
class Text;

class SelectRamp : public Component {
 public:
  static constexpr int kRamps = 18;
  static inline Ref<SelectRamp> inst;

  int currentRampCount = 1;
  std::vector<Ref<GameObject>> allLevelsImages;  // element r-1 previews ramp r
  Ref<GameObject> prevBtn, nextBtn;
  Ref<GameObject> lockimg;
  Ref<GameObject> tempUnlock;
  std::vector<Ref<GameObject>> randomtexts;
  Ref<GameObject> popup;
  Ref<GameObject> lockedPopup;  // why a locked ramp cannot be played, with the play-once video
  Ref<Text> lockedText;
  Ref<GameObject> selectRampObj, vehicleObj;
  Ref<GameObject> loadingObj;
  Ref<Text> TotalCash;
  Ref<Text> rampTitle;  // "RAMP 7"
  Ref<Text> bestTime;     // "YOUR BEST 41.26 s"
  Ref<Text> worldRecord;  // "WORLD RECORD 38.50 s"
  Ref<Text> recordHolder;
  Ref<GameObject> raceRecordBtn;  // "RaceRecord": downloads the world record and races it
  Ref<AudioSource> _audioSource;
  std::string transitionSound = "page_turn.wav";

  void Awake() override { inst = this; }
  void Start() override;
  void Update() override;

  void ButtonActions(const std::string& clickedButton);
  void PopUpok();
  void TempLevelReward();
  void MakerandomTextTrue();
  void MakerandomTextFalse();
  void AssingVideo();
  // Fills the best time and world record of the ramp on the page, asking the server once a ramp.
  void ShowRecords();

 private:
  struct WorldRecordRow {
    std::string player;
    double time = 0;
  };
  void TurnPage(int step);
  void ShowLockedPopup();
  void SelectShownRamp();
  void RaceWorldRecord();
  void RefreshRecordTexts();

  std::map<int, std::optional<double>> best_;                 // ramp -> the kept best run's time
  std::map<int, std::optional<WorldRecordRow>> worldRecords_;  // ramp -> its record, once answered
  std::map<int, bool> asked_;
  bool downloading_ = false;
};

// The vehicle-class page that follows the ramp page: a class starts the run.
class VehicleClass : public Component {
 public:
  Ref<GameObject> vehicleObj, selectRampObj, loadingObj;
  void ButtonActions(const std::string& clickedButton);
};

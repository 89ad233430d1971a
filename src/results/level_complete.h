#pragma once
// The classic results page of the gameplay scene. It opens when the driven vehicle comes to rest
// after the stunt (or a delayed completion trigger fires), pays the stunt cash the run has left,
// counts the pages opened and offers next, retry, home and more games. It also owns the run's
// pause button and pause page.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

class GameObject;
class PauseGHandler;

class LevelComplete : public Component {
 public:
  static inline Ref<LevelComplete> obj;
  // The driven vehicle's audio sources, handed over by the run when the player gets in.
  static inline Ref<GameObject> playercarsounds;

  // Lowered by ramp contacts and replaced on a fall-out while the run goes on.
  int earnedStuntCash = 800;
  Ref<GameObject> LCPage;
  Ref<GameObject> nxtbtns;  // next and retry; its first and third children are animated
  Ref<GameObject> AwesomeImage;
  Ref<GameObject> doubleRewardbtn;
  Ref<GameObject> lcFreeCoinsbtn;
  Ref<Button> doublereward;
  Ref<Text> bonuscash;
  Ref<Text> availablecash;
  Ref<Text> damagecash;
  Ref<Text> totalcash;
  Ref<Text> damage;
  Ref<Text> runSummary;   // what happened on the run: airtime, jump, top speed, flips
  Ref<Image> screenshot;  // a picture of the run, when a caller has one
  Ref<GameObject> loading;
  Ref<GameObject> pausePage;
  Ref<GameObject> pausebtn;
  Ref<GameObject> sharepopup;
  Ref<GameObject> ratepopup;
  Ref<GameObject> bgmusic;
  Ref<GameObject> playcanvas;
  int _damagepercentage = 0;
  int _damagecash = 0;
  float _damagebonus = 0;
  bool _isplayeed = false;
  int padChangesSeen = -1;  // the pad plugs answered so far (-1: none looked at yet)

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  // A pad plugged in or pulled out during the run pauses it, as a lost focus does.
  void PadPlugged();

  // The page has opened in this scene: the run has its ending.
  bool pageOpened() const { return pageOpened_; }
  // A results screen opens: the pause button goes and a pause page left open closes, with game
  // time running again.
  void ClosePause();

  void ShowLCPage();
  int GetLCCount();
  void SetCountInc();
  // `spr` is the picture's file, as images name their sprites.
  void SetScreenShot(const std::string& spr);
  void OnNextClick();
  void OnRetryClick();
  void MoveToGame();
  void OnHomeClick();
  void RateNShareCLose();
  void OnShareClickOnPopup();
  void OnRateClickOnPopup();
  void Reward2X();
  void OnPauseClick();
  void pauseClose();
  void pauseRetry();
  void pausemoregames();
  void ShowMoreGames();
  void back();

  // The damage figures count up and the page's reveal runs step by step.
  Routine AssignDamage();
  Routine ShowLCButtons();

 private:
  void ClosePrompts();
  // Escape is the back key: it leaves the results screen shown on top by its back button, and
  // during the run it opens and closes the pause page.
  void BackKey();
  bool pageOpened_ = false;
  PauseGHandler* PauseMenu() const;
};

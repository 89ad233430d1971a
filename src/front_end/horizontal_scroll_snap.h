#pragma once
// The character screen: a horizontal strip of the eight characters in a scroll view, paged by
// the arrow buttons, tracking the card nearest its centre. Unlocked characters are chosen,
// locked ones bought with cash; while the player looks, the next scene (the ramp screen, or the
// tutorial before it is done) loads in the background and opens when a character is chosen.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class AsyncOperation;
class Button;
class GameObject;
class RectTransform;
class ScrollView;
class Text;

class HorizontalScrollSnap : public Component {
 public:
  std::vector<Ref<GameObject>> bttn;  // the strip's cards: element 0 leads it, 1..8 are the characters
  Ref<RectTransform> centre;
  std::vector<float> distance;
  int bttndistance = 0;
  int minbttnnumber = 1;
  std::string CentreButton;
  std::vector<int> charPrices;
  std::vector<std::string> charNames;  // the name of character n at element n-1, for the purchase question
  Ref<Text> charAvailText;
  std::vector<Ref<GameObject>> allBuyButtons, allAvailButtons;
  Ref<Text> toalCash;
  Ref<GameObject> charactersObj;
  Ref<GameObject> loading;
  std::shared_ptr<AsyncOperation> asyncLoad;
  std::vector<Ref<GameObject>> CharSets;  // the strip's four pages of two characters
  int i = 0;
  Ref<GameObject> LeftBtn, RightBtn;
  std::vector<Ref<GameObject>> GreenSelectedFrame;
  Ref<ScrollView> strip;  // the scroll view the pages sit in

  void Start() override;
  void Update() override;

  void ButtonActions(const std::string& clickedButton);
  void OnRightBtnClicked();
  void OnLeftBtnClicked();
  void LockDisplay();

  // The scene loading behind the screen ("SelectRamp" or "TutorialScene"), "" before it starts.
  std::string loadingScene() const;

 private:
  Routine LoadNextScene();
  void BuyOrChoose(int n);
  void BuyCharacter(int n, int price);
  std::string CharacterName(int n) const;
  void ScrollToPage(int page);
};

// Creates the character keys where they are missing: character 1 free and chosen.
class SelectCharacter : public Component {
 public:
  void Start() override { CreateKeys(); }
  static void CreateKeys();
};

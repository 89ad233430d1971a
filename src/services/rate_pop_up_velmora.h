#pragma once
// The services layer's star-rating popup: five stars (objects "0" to "4", each with a filled
// "Highlight" first child), a RATE button for a good rating and a THANK YOU button for the rest.
// It lives with the layer, hidden until Open.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class RatePopUp_Velmora : public Component {
 public:
  static inline Ref<RatePopUp_Velmora> Instance;

  int selectedStars = 0;
  std::vector<Ref<GameObject>> Stars;
  Ref<GameObject> RateButton;
  Ref<GameObject> ThankYouButton;

  // The popup under `parent` (the layer's object), hidden.
  static RatePopUp_Velmora* Create(GameObject* parent);

  void Awake() override;
  void OnEnable() override;

  void Open();
  void Close();
  void EnableRate();
  void EnableThankYou();
  // A click on star `index` (0 to 4): the count only goes up; under four stars thanks, else rate.
  void OnStarClicked(int index);
  void RateButtonClicked();
  void ThankYouButtonClicked();
};

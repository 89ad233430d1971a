#pragma once
// The desktop's yes/no dialog: a title, a message and two buttons ("NativeDialogYes",
// "NativeDialogNo") drawn with the game's widgets and kept across scene loads until answered.
// The answer goes back to the helper's receiver as AlertCallback("yes" / "no").
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class NativeAlertDialog : public Component {
 public:
  std::string title, message, yesLabel, noLabel;
  std::string receiver;

  static NativeAlertDialog* Show(const std::string& title, const std::string& message, const std::string& yesLabel,
                                 const std::string& noLabel, const std::string& receiver);
  // "yes" or "no", as a press of the matching button.
  void Answer(const std::string& result);
  // The last dialog opened that is still waiting for its answer, or null.
  static NativeAlertDialog* Topmost();

 private:
  bool answered_ = false;
};

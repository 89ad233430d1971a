/*
 * Builds a yes/no dialog from widgets and reports the choice to a named receiver. Show creates the
 * canvas, wires both buttons to Answer and appends the dialog to a list of open ones, which
 * Topmost prunes and reads from the back. Button presses and the back key both end in Answer, and
 * the answered_ flag lets just one result through per dialog.
 */
#include "platform/native/native_alert_dialog.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/native/native_back_key.h"
#include "platform/native/native_functionalities.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_factory.h"

namespace {
// The initializer runs at program start and registers the class, its text fields and Answer by
// name; the constant's value itself is not used.
const bool registered = [] {
  Registry::Class<NativeAlertDialog>("NativeAlertDialog")
      .Field("title", &NativeAlertDialog::title)
      .Field("message", &NativeAlertDialog::message)
      .Field("yesLabel", &NativeAlertDialog::yesLabel)
      .Field("noLabel", &NativeAlertDialog::noLabel)
      .Op("Answer", &NativeAlertDialog::Answer);
  return true;
}();

// The list is created on first use, so it does not depend on the initialization order of other
// files.
std::vector<Ref<NativeAlertDialog>>& Open() {
  static std::vector<Ref<NativeAlertDialog>> open;
  return open;
}

}  // namespace

NativeAlertDialog* NativeAlertDialog::Topmost() {
  auto& open = Open();
  // Dialogs leave the list here, not in Answer: those answered and those whose Ref has become
  // empty are erased before the back is read.
  std::erase_if(open, [](const Ref<NativeAlertDialog>& d) { return !d || d->answered_; });
  return open.empty() ? nullptr : open.back().get();
}

NativeAlertDialog* NativeAlertDialog::Show(const std::string& title, const std::string& message,
                                           const std::string& yesLabel, const std::string& noLabel,
                                           const std::string& receiver) {
  // A canvas of its own above every screen; the dimmed backdrop keeps presses off the game.
  GameObject* root = UiFactory::CreateCanvas("NativeAlertDialog", 1000);
  GameObject::DontDestroyOnLoad(root);
  auto* dialog = root->AddComponent<NativeAlertDialog>();
  dialog->title = title;
  dialog->message = message;
  dialog->yesLabel = yesLabel;
  dialog->noLabel = noLabel;
  dialog->receiver = receiver;

  GameObject* backdrop = UiFactory::CreatePanel(root, "Backdrop", {0, 0, 0, 0.6f});
  GameObject* box = UiFactory::CreateImage(backdrop, "Box", {0.5f, 0.5f}, {0, 0}, {640, 330}, {0.13f, 0.14f, 0.18f, 1})->gameObject;
  UiFactory::CreateText(box, "Title", title, {0.5f, 1}, {0, -20}, {600, 50}, 34);
  UiFactory::CreateText(box, "Message", message, {0.5f, 0.5f}, {0, 20}, {600, 140}, 28);
  // The button callbacks hold a Ref and test it before the call, instead of keeping a raw pointer
  // to the dialog.
  Ref<NativeAlertDialog> self(dialog);
  auto answerWith = [self](const char* result) {
    return [self, answer = std::string(result)] {
      if (self) self->Answer(answer);
    };
  };
  UiFactory::CreateButton(box, "NativeDialogYes", yesLabel, {0.5f, 0}, {-140, 30}, {240, 70})
      ->AddListener(yesLabel, answerWith("yes"));
  UiFactory::CreateButton(box, "NativeDialogNo", noLabel, {0.5f, 0}, {140, 30}, {240, 70}, {0.4f, 0.4f, 0.45f, 1})
      ->AddListener(noLabel, answerWith("no"));
  Open().push_back(Ref<NativeAlertDialog>(dialog));
  NativeBackKey::Hook();
  Log::Info("Native dialog: " + title + ": " + message + " [" + yesLabel + " / " + noLabel + "]");
  return dialog;
}

void NativeAlertDialog::Answer(const std::string& result) {
  if (answered_) return;
  // Any other text leaves the dialog open and still waiting, because this check comes before
  // answered_ is set.
  if (result != "yes" && result != "no") {
    Log::Error("Native dialog answer must be \"yes\" or \"no\", got \"" + result + "\"");
    return;
  }
  // Set before the receiver is called: if its callback answers this dialog again or asks for
  // Topmost, the dialog already counts as closed.
  answered_ = true;
  Log::Info("Native dialog answered: " + result);
  GameObject::Destroy(gameObject);
  NativeFunctionalities::SendToReceiver(receiver, "AlertCallback", result);
}

/*
 * Turns a press of Escape into a "no" for the topmost waiting dialog or, when none waits, for the
 * shown web page.
 */
#include "platform/native/native_back_key.h"

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/native/native_alert_dialog.h"
#include "platform/native/native_web_view.h"

void NativeBackKey::Hook() {
  static NativeBackKey system;
  Engine::Get().AddSystem(&system);
}

void NativeBackKey::BeginFrame() {
  if (!Input::GetKeyDown("Escape")) return;
  if (NativeAlertDialog* dialog = NativeAlertDialog::Topmost()) {
    // The key is used up before Answer, which can run the receiver's code at once.
    Input::UseKeyDown("Escape");
    dialog->Answer("no");
    return;
  }
  if (NativeWebView* page = NativeWebView::Shown()) {
    Input::UseKeyDown("Escape");
    page->Press("no");
  }
}

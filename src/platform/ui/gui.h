#pragma once
// The immediate-mode interface: components derived from GuiBehaviour get OnGUI() every time
// the interface is drawn (once a frame in a window; never headless) and call GUI::Label there.
// Positions are screen pixels from the upper-left corner, y down.
//
//   class FpsDisplay : public GuiBehaviour {
//     void OnGUI() override {
//       GUIStyle style;
//       style.fontSize = Screen::height / 10;
//       GUI::Label(Rect(0, Screen::height - Screen::height / 10, Screen::width, Screen::height / 10), "FPS:60", style);
//     }
//   };
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"
#include "platform/ui/text_anchor.h"

struct GUIStyle {
  int fontSize = 14;
  Color textColor = Color::white();
  TextAnchor alignment = TextAnchor::UpperLeft;
};

struct GuiLabel {
  Rect position;
  std::string text;
  GUIStyle style;
};

class GuiBehaviour : public Component {
 public:
  virtual void OnGUI() {}
};

class GUI {
 public:
  static void Label(const Rect& position, const std::string& text, const GUIStyle& style = {});
  // Calls OnGUI of every active GuiBehaviour; the labels they draw are kept until the next pass.
  static void RunPass();
  static const std::vector<GuiLabel>& labels();
};

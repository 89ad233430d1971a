#pragma once
// The front end's one look: palette, sizes and the few shapes every screen is made of (pages,
// popups, panels, captions, buttons), laid out on the 1280x720 reference canvas so that the
// same layout reads at 854x480 and 1280x720. Each element is pinned to the anchor given, which
// is also its pivot.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_skin.h"

class Button;
class GameObject;
class Text;

namespace ScreenKit {

using namespace UiAnchor;

// The palette and text sizes of the interface skin (assets/ui/skin.json).
inline const UiPalette& Skin() { return UiSkin::Get().palette; }

inline constexpr Vector2 kButton{240, 80};
inline constexpr Vector2 kSmallButton{160, 64};

// Shows or hides an optional screen object.
inline void Show(const Ref<GameObject>& obj, bool visible) {
  if (obj) obj->SetActive(visible);
}

// An empty object under `parent` (hidden when `active` is false).
GameObject* Node(const std::string& name, GameObject* parent, bool active = true);
// A page over the whole of its parent, with a backdrop unless clear.
GameObject* Page(GameObject* parent, const std::string& name, const Color& backdrop = Color::clear(), bool active = true);
// A hidden popup: the screen dimmed behind a panel of `size` in its middle; `panel` receives it.
GameObject* Popup(GameObject* parent, const std::string& name, const Vector2& size, GameObject*& panel);
GameObject* Panel(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                  const Vector2& size, const Color& color = Skin().panel);
Text* Label(GameObject* parent, const std::string& name, const std::string& text, const Vector2& anchor,
            const Vector2& position, const Vector2& size, int fontSize = Skin().bodySize, const Color& color = Skin().text);
// A button whose press goes to `target->ButtonActions(<its name>)`.
Button* Routed(Component* target, GameObject* parent, const std::string& name, const std::string& caption,
               const Vector2& anchor, const Vector2& position, const Vector2& size = kButton, const Color& color = Skin().primary);
// A button bound to one operation of `target`.
Button* Bound(Component* target, const std::string& op, GameObject* parent, const std::string& name,
              const std::string& caption, const Vector2& anchor, const Vector2& position, const Vector2& size = kButton,
              const Color& color = Skin().primary);
// The balance display in the top right corner of a screen, with its caption, kept up to date.
Text* CashCounter(GameObject* parent);

// Shows the cash balance in `text` every frame.
class CashDisplay : public Component {
 public:
  Ref<Text> text;
  void Update() override;
};

}  // namespace ScreenKit

#pragma once
// Shorthands for scene builders that lay out screens in code. Positions and sizes are canvas
// units on the 1280x720 reference canvas; `anchor` is the point of the parent the element is
// pinned to and also its pivot ({0.5, 0.5} centre, {0, 1} upper left, ...).
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/text_anchor.h"

class Button;
class Dropdown;
class GameObject;
class Image;
class ScrollView;
class Slider;
class Text;

// The anchors screens are laid out with (each also the element's pivot).
namespace UiAnchor {
inline constexpr Vector2 kCenter{0.5f, 0.5f};
inline constexpr Vector2 kTop{0.5f, 1};
inline constexpr Vector2 kBottom{0.5f, 0};
inline constexpr Vector2 kLeft{0, 0.5f};
inline constexpr Vector2 kRight{1, 0.5f};
inline constexpr Vector2 kTopLeft{0, 1};
inline constexpr Vector2 kTopRight{1, 1};
inline constexpr Vector2 kBottomLeft{0, 0};
inline constexpr Vector2 kBottomRight{1, 0};
}  // namespace UiAnchor

class UiFactory {
 public:
  static GameObject* CreateCanvas(const std::string& name, int sortingOrder = 0, GameObject* parent = nullptr);
  // A page that fills its parent, with a backdrop when `color` is not clear.
  static GameObject* CreatePanel(GameObject* parent, const std::string& name, const Color& color = Color::clear());
  static Image* CreateImage(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                      const Vector2& size, const Color& color, const std::string& sprite = "");
  static Text* CreateText(GameObject* parent, const std::string& name, const std::string& text, const Vector2& anchor,
                    const Vector2& position, const Vector2& size, int fontSize = 28,
                    TextAnchor alignment = TextAnchor::MiddleCenter, const Color& color = Color::white());
  // A button with a backdrop and a centred caption child "Text" (none when `label` is "").
  static Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label, const Vector2& anchor,
                        const Vector2& position, const Vector2& size, const Color& color = {0.2f, 0.5f, 0.9f, 1});
  static Slider* CreateSlider(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                        const Vector2& size, float value = 0);
  static Dropdown* CreateDropdown(GameObject* parent, const std::string& name, const std::vector<std::string>& options,
                            const Vector2& anchor, const Vector2& position, const Vector2& size);
  // A clipped scroll view with a "Content" child of `contentSize`, pinned to the view's top.
  static ScrollView* CreateScrollView(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                                const Vector2& size, const Vector2& contentSize);
};

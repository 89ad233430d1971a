/*
 * Builds ready-made UI objects by creating a game object, placing it and adding the components
 * that make it work. Most creators go through Element and return the main component, through which
 * the caller reaches the object and adds listeners. Values are written straight into public
 * fields.
 */
#include "platform/ui/ui_factory.h"

#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace {
GameObject* Element(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position, const Vector2& size) {
  GameObject* g = GameObject::Create(name, parent);
  g->AddComponent<RectTransform>()->Place(anchor, position, size);
  return g;
}
}  // namespace

GameObject* UiFactory::CreateCanvas(const std::string& name, int sortingOrder, GameObject* parent) {
  GameObject* g = GameObject::Create(name, parent);
  g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return g;
}

GameObject* UiFactory::CreatePanel(GameObject* parent, const std::string& name, const Color& color) {
  GameObject* g = GameObject::Create(name, parent);
  g->AddComponent<RectTransform>()->Stretch();
  // A clear panel gets no Image, so it does not catch presses itself and they reach whatever lies
  // behind it.
  if (color.a > 0) g->AddComponent<Image>()->color = color;
  return g;
}

Image* UiFactory::CreateImage(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                        const Vector2& size, const Color& color, const std::string& sprite) {
  // The image keeps raycastTarget on, so even a decorative picture catches presses; turn it off on
  // the result if it covers a control.
  auto* img = Element(parent, name, anchor, position, size)->AddComponent<Image>();
  img->color = color;
  img->sprite = sprite;
  return img;
}

Text* UiFactory::CreateText(GameObject* parent, const std::string& name, const std::string& text, const Vector2& anchor,
                      const Vector2& position, const Vector2& size, int fontSize, TextAnchor alignment, const Color& color) {
  auto* t = Element(parent, name, anchor, position, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = color;
  return t;
}

Button* UiFactory::CreateButton(GameObject* parent, const std::string& name, const std::string& label, const Vector2& anchor,
                          const Vector2& position, const Vector2& size, const Color& color) {
  GameObject* g = Element(parent, name, anchor, position, size);
  g->AddComponent<Image>()->color = color;
  auto* b = g->AddComponent<Button>();
  if (!label.empty()) {
    // The caption has no RectTransform and so fills the button. Text does not catch presses, which
    // therefore land on the button's own object.
    GameObject* caption = GameObject::Create("Text", g);
    auto* t = caption->AddComponent<Text>();
    t->text = label;
    t->alignment = TextAnchor::MiddleCenter;
    // The cast drops the fraction: a button 50 high gets a font size of 22.
    t->fontSize = static_cast<int>(size.y * 0.45f);
  }
  return b;
}

Slider* UiFactory::CreateSlider(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                          const Vector2& size, float value) {
  auto* s = Element(parent, name, anchor, position, size)->AddComponent<Slider>();
  // Written directly rather than through SetValue, so the starting value is stored as given and
  // tells no listeners.
  s->value = value;
  return s;
}

Dropdown* UiFactory::CreateDropdown(GameObject* parent, const std::string& name, const std::vector<std::string>& options,
                              const Vector2& anchor, const Vector2& position, const Vector2& size) {
  auto* d = Element(parent, name, anchor, position, size)->AddComponent<Dropdown>();
  d->options = options;
  // Half the box height, rounded down: 45 gives 22.
  d->fontSize = static_cast<int>(size.y * 0.5f);
  return d;
}

ScrollView* UiFactory::CreateScrollView(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                                  const Vector2& size, const Vector2& contentSize) {
  GameObject* g = Element(parent, name, anchor, position, size);
  g->AddComponent<Image>()->color = {0, 0, 0, 0.25f};
  auto* sv = g->AddComponent<ScrollView>();
  GameObject* content = GameObject::Create("Content", g);
  // Anchor and pivot are both the top centre, so the content starts with its top edge on the
  // view's top edge and any extra height hangs below, to be reached by scrolling.
  content->AddComponent<RectTransform>()->Place({0.5f, 1}, {0, 0}, contentSize);
  // Without this link the view has nothing to move: scrolling gives up when content is null.
  sv->content = content;
  return sv;
}

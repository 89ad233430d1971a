#pragma once
// Pointer input for the UI. The window hands over presses, releases, moves and wheel turns
// (screen pixels, y up from the bottom); at the start of the next frame they are matched
// against the laid-out canvases, topmost first:
//   - a press and release on the same button presses it (Button::Press, the same path as the
//     automation driver's click);
//   - a press on a slider sets and drags its value;
//   - a press on a drop-down opens its list, a press on an option picks it, and any other
//     press closes the list;
//   - a drag that starts on a scroll view, or on a button inside one, scrolls it; so does the
//     wheel over it.
// Headless tests drive the same calls.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_layout.h"

class Button;
class Dropdown;
class GameObject;
class ScrollView;
class Slider;

class EventSystem : public EngineSystem {
 public:
  EventSystem();
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;
  static EventSystem* current();  // the live event system, or null

  void PointerDown(const Vector2& p);
  void PointerUp(const Vector2& p);
  void PointerMove(const Vector2& p);
  void Scroll(const Vector2& p, float notches);  // positive: wheel turned away from the player

  void BeginFrame() override;

  GameObject* hoveredObject() const { return hovered_.get(); }
  GameObject* pressedObject() const { return pressed_.get(); }

  // The topmost node that takes a press at p (-1 for none), skipping those a RaycastFilter refuses.
  static int Raycast(const std::vector<UiNode>& nodes, const Vector2& p);
  // The rectangle of option `i` of `count` in the open list of a drop-down whose box is `box`:
  // below the box, or above it when the list would leave the screen.
  static Rect OptionRect(const Rect& box, int i, int count);
  // The drop-down whose list is open, if any.
  static Dropdown* OpenDropdown();

 private:
  enum class Kind { Down, Up, Move, Wheel };
  struct Event {
    Kind kind;
    Vector2 p;
    float notches;
  };
  void Handle(const Event& e);
  void Down(const Vector2& p);
  void Up(const Vector2& p);
  void Move(const Vector2& p);
  void Wheel(const Vector2& p, float notches);
  struct Hit {
    int node = -1;
    Button* button = nullptr;
    Slider* slider = nullptr;
    Dropdown* dropdown = nullptr;
    ScrollView* scroll = nullptr;  // the nearest scroll view at or above the hit
  };
  Hit Resolve(const Vector2& p) const;
  const UiNode* NodeOf(const GameObject* obj) const;
  void ScrollContent(ScrollView* view, const Vector2& screenDelta);
  void DragSlider(const Vector2& p);

  std::vector<Event> queue_;
  std::vector<UiNode> nodes_;
  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
  Ref<Slider> dragging_;
  Ref<ScrollView> scrolling_;
  Ref<ScrollView> pressScroll_;  // scroll view under the press, should it become a drag
  Vector2 pressAt_;
  Vector2 lastAt_;
};

/*
 * Turns queued pointer events into presses, slider drags, dropdown choices and scrolling. The
 * input calls only append to a queue; BeginFrame builds the layout into nodes_ and handles the
 * events in order against it. Down records what was grabbed, Move drags it or turns the press into
 * a scroll, and Up completes a press if the pointer is still over the same control.
 */
#include "platform/ui/event_system.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/raycast_filter.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"

namespace {
EventSystem* live = nullptr;
// A press that travels farther than this (pixels) inside a scroll view becomes a drag.
constexpr float kDragThreshold = 10;

// An enabled graphic with raycastTarget is enough, so a plain panel keeps presses from nodes drawn
// before it, apart from its own ancestors, which Resolve still climbs to.
bool Takes(const GameObject& g) {
  for (auto& c : g.components()) {
    if (!c->enabled()) continue;
    Component* p = c.get();
    if (auto* gr = dynamic_cast<Graphic*>(p); gr && gr->raycastTarget) return true;
    if (dynamic_cast<Button*>(p) || dynamic_cast<Slider*>(p) || dynamic_cast<Dropdown*>(p) || dynamic_cast<ScrollView*>(p))
      return true;
  }
  return false;
}

// Filters on the object and on its ancestors must all accept the point; a disabled filter has no
// say.
bool FiltersAllow(const GameObject& g, const Vector2& p) {
  for (const GameObject* o = &g; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* f = dynamic_cast<RaycastFilter*>(c.get()); f && c->enabled() && !f->IsRaycastLocationValid(p)) return false;
  return true;
}
}  // namespace

EventSystem::EventSystem() { live = this; }
EventSystem::~EventSystem() {
  // A newer instance may have taken over, and then it stays current.
  if (live == this) live = nullptr;
}
EventSystem* EventSystem::current() { return live; }

void EventSystem::PointerDown(const Vector2& p) { queue_.push_back({Kind::Down, p, 0}); }
void EventSystem::PointerUp(const Vector2& p) { queue_.push_back({Kind::Up, p, 0}); }
void EventSystem::PointerMove(const Vector2& p) { queue_.push_back({Kind::Move, p, 0}); }
void EventSystem::Scroll(const Vector2& p, float notches) { queue_.push_back({Kind::Wheel, p, notches}); }

void EventSystem::BeginFrame() {
  nodes_ = UiLayout::Build(Screen::width, Screen::height);
  // The queue is emptied before handling starts, so an event queued by a listener waits for the
  // next frame instead of changing the list being walked.
  auto events = std::move(queue_);
  queue_.clear();
  for (auto& e : events) {
    Handle(e);
    // A press may open or close pages: later events of this frame see the new layout.
    if (e.kind != Kind::Move) nodes_ = UiLayout::Build(Screen::width, Screen::height);
  }
}

void EventSystem::Handle(const Event& e) {
  switch (e.kind) {
    case Kind::Down: Down(e.p); break;
    case Kind::Up: Up(e.p); break;
    case Kind::Move: Move(e.p); break;
    case Kind::Wheel: Wheel(e.p, e.notches); break;
  }
}

// Nodes are in drawing order, so the search runs backwards and the first match is the topmost.
// Returns its index, or -1 when nothing takes the point.
int EventSystem::Raycast(const std::vector<UiNode>& nodes, const Vector2& p) {
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
    const UiNode& n = nodes[i];
    if (!n.blocksRaycasts || !n.rect.Contains(p) || !n.clip.Contains(p) || !Takes(*n.object)) continue;
    if (!FiltersAllow(*n.object, p)) continue;
    return i;
  }
  return -1;
}

// Climbs from the hit node through its parents, so a press on a button's label finds the button.
// The nearest enabled control ends the search for controls even when it is not interactable, so
// its press does not fall through to a control around it. The nearest usable scroll view is sought
// separately, all the way up.
EventSystem::Hit EventSystem::Resolve(const Vector2& p) const {
  Hit h;
  h.node = Raycast(nodes_, p);
  bool controlFound = false;
  for (int i = h.node; i >= 0; i = nodes_[i].parent) {
    const UiNode& n = nodes_[i];
    GameObject& g = *n.object;
    if (!h.scroll)
      if (auto* s = g.GetComponent<ScrollView>(); s && s->enabled() && n.interactable) h.scroll = s;
    if (controlFound) continue;
    if (auto* b = g.GetComponent<Button>(); b && b->enabled()) {
      controlFound = true;
      if (n.interactable && b->IsPressable()) h.button = b;
    } else if (auto* s = g.GetComponent<Slider>(); s && s->enabled()) {
      controlFound = true;
      if (n.interactable && s->interactable) h.slider = s;
    } else if (auto* d = g.GetComponent<Dropdown>(); d && d->enabled()) {
      controlFound = true;
      if (n.interactable && d->interactable) h.dropdown = d;
    }
  }
  return h;
}

const UiNode* EventSystem::NodeOf(const GameObject* obj) const {
  for (auto& n : nodes_)
    if (n.object == obj) return &n;
  return nullptr;
}

// Options stack towards smaller y unless the last would cross 0. For a box at y 100, height 30,
// three options end at 10 and fit; four would reach -20, so they go to the other side, from 130 up
// to 220.
Rect EventSystem::OptionRect(const Rect& box, int i, int count) {
  bool above = box.y - count * box.height < 0;
  float y = above ? box.yMax() + i * box.height : box.y - (i + 1) * box.height;
  return {box.x, y, box.width, box.height};
}

Dropdown* EventSystem::OpenDropdown() {
  std::vector<Dropdown*> open;
  // Only the dropdown that GetComponent returns for its object counts, the same one Resolve would
  // find.
  for (Dropdown* d : GameObject::ComponentsOfType<Dropdown>())
    if (d->expanded && d->enabled() && d->gameObject->activeInHierarchy() && d->gameObject->GetComponent<Dropdown>() == d)
      open.push_back(d);
  return GameObject::FirstInHierarchy(open);
}

void EventSystem::Down(const Vector2& p) {
  pressAt_ = lastAt_ = p;
  pressed_ = nullptr;
  pressScroll_ = nullptr;
  if (Dropdown* open = OpenDropdown()) {
    // The open list sits over everything: a press picks an option or closes the list.
    if (const UiNode* n = NodeOf(open->gameObject)) {
      int count = static_cast<int>(open->options.size());
      for (int i = 0; i < count; ++i)
        if (OptionRect(n->rect, i, count).Contains(p)) {
          open->Hide();
          open->SetValue(i);
          return;
        }
      if (n->rect.Contains(p)) {
        open->Hide();
        return;
      }
    }
    // A press elsewhere just closes the list and is used up, reaching nothing underneath.
    open->Hide();
    return;
  }
  Hit h = Resolve(p);
  // Kept even when a button or dropdown is hit, so Move can still turn that press into a scroll.
  pressScroll_ = h.scroll;
  if (h.slider) {
    dragging_ = h.slider;
    DragSlider(p);
  } else if (h.button) {
    pressed_ = h.button->gameObject;
  } else if (h.dropdown) {
    pressed_ = h.dropdown->gameObject;
  } else if (h.scroll) {
    scrolling_ = h.scroll;
  }
}

void EventSystem::Up(const Vector2& p) {
  GameObject* pressed = pressed_.get();
  pressed_ = nullptr;
  dragging_ = nullptr;
  scrolling_ = nullptr;
  pressScroll_ = nullptr;
  if (!pressed) return;
  // Resolved again at the release point: letting go elsewhere, or after the control stopped being
  // usable, cancels the press.
  Hit h = Resolve(p);
  if (h.button && h.button->gameObject == pressed) h.button->Press();
  else if (h.dropdown && h.dropdown->gameObject == pressed) h.dropdown->Show();
}

void EventSystem::Move(const Vector2& p) {
  Vector2 delta = p - lastAt_;
  lastAt_ = p;
  Hit h = Resolve(p);
  hovered_ = h.node >= 0 ? nodes_[h.node].object : nullptr;
  if (dragging_) {
    DragSlider(p);
    return;
  }
  if (pressed_ && pressScroll_) {
    Vector2 d = p - pressAt_;
    if (std::sqrt(d.x * d.x + d.y * d.y) > kDragThreshold) {
      pressed_ = nullptr;  // it was a drag, not a press
      scrolling_ = pressScroll_;
      // Uses the whole travel since the press, so the content catches up with the pointer: after
      // two moves of 6 pixels the first does nothing and the second scrolls by 12.
      delta = d;
    }
  }
  if (scrolling_) ScrollContent(scrolling_.get(), delta);
}

void EventSystem::Wheel(const Vector2& p, float notches) {
  Hit h = Resolve(p);
  if (!h.scroll) return;
  const UiNode* n = NodeOf(h.scroll->gameObject);
  // The view's scale turns the step into screen pixels, which ScrollContent expects.
  float step = notches * h.scroll->scrollSensitivity * (n ? n->scale : 1);
  ScrollContent(h.scroll, {h.scroll->horizontal && !h.scroll->vertical ? step : 0, -step});
}

void EventSystem::DragSlider(const Vector2& p) {
  const UiNode* n = NodeOf(dragging_->gameObject);
  // A slider that has left the layout is ignored, and a zero width would divide by zero below.
  if (!n || n->rect.width <= 0) return;
  dragging_->SetNormalizedValue((p.x - n->rect.x) / n->rect.width);
}

void EventSystem::ScrollContent(ScrollView* view, const Vector2& screenDelta) {
  GameObject* content = view->content.get();
  const UiNode* viewport = NodeOf(view->gameObject);
  const UiNode* c = content ? NodeOf(content) : nullptr;
  if (!viewport || !c) return;
  float parentScale = c->parent >= 0 ? nodes_[c->parent].scale : 1;
  if (parentScale <= 0) return;
  auto clampAxis = [](float pos, float size, float lo, float hi, float delta) {
    // Content larger than the viewport may move until an edge reaches the viewport's edge.
    if (size <= hi - lo) return 0.0f;
    // For a viewport from 0 to 100 and content 300 long, the position stays within -200 to 0: at
    // -190, a delta of -30 moves it only -10.
    float target = Mathf::Clamp(pos + delta, hi - size, lo);
    return target - pos;
  };
  float dx = view->horizontal ? clampAxis(c->rect.x, c->rect.width, viewport->rect.x, viewport->rect.xMax(), screenDelta.x) : 0;
  float dy = view->vertical ? clampAxis(c->rect.y, c->rect.height, viewport->rect.y, viewport->rect.yMax(), screenDelta.y) : 0;
  if (dx == 0 && dy == 0) return;
  // The deltas are screen pixels; dividing by the parent's scale gives local units.
  content->transform.localPosition.x += dx / parentScale;
  content->transform.localPosition.y += dy / parentScale;
  // BeginFrame does not rebuild after a Move, so without this the next one in the frame would
  // clamp against the old rectangle.
  nodes_ = UiLayout::Build(Screen::width, Screen::height);
}

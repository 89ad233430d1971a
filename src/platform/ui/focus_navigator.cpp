/*
 * Turns key and pad presses into a focus that moves between the buttons of the current layout.
 * BeginFrame reads the mouse and keys first and builds the layout only when one of its keys went
 * down or the focus is showing. Reachable then filters the nodes down to pressable buttons,
 * StartingButton chooses where the focus lands when it has no valid place, and Neighbour scores
 * the candidates for a move. Both lists last for one call; the focus, whether it shows and the
 * last mouse position carry over between frames.
 */
#include "platform/ui/focus_navigator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

namespace {
FocusNavigator* live = nullptr;

using Keys = std::vector<const char*>;
const Keys kUp{"UpArrow", "PadUp"};
const Keys kDown{"DownArrow", "PadDown"};
const Keys kLeft{"LeftArrow", "PadLeft"};
const Keys kRight{"RightArrow", "PadRight"};
const Keys kPress{"Return", "KeypadEnter", "PadA"};

bool AnyDown(const Keys& keys) {
  bool down = false;
  for (const char* k : keys) down |= Input::GetKeyDown(k);
  return down;
}

// Starts at the object itself and climbs to the root, so one enabled PlayControls anywhere above
// is enough; a disabled one does not count.
bool UnderPlayControls(const GameObject& g) {
  for (const GameObject* o = &g; o; o = o->parent())
    if (auto* p = o->GetComponent<PlayControls>(); p && p->enabled()) return true;
  return false;
}

const UiNode* NodeOf(const std::vector<UiNode>& nodes, const Button* b) {
  for (const UiNode& n : nodes)
    if (n.object == b->gameObject) return &n;
  return nullptr;
}

Vector2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

// The visible part of a node: its rectangle inside the scroll views' clip and the screen.
Rect Visible(const UiNode& n) { return n.rect.Intersect(n.clip).Intersect({0, 0, float(Screen::width), float(Screen::height)}); }
}  // namespace

FocusNavigator::FocusNavigator() { live = this; }
FocusNavigator::~FocusNavigator() {
  // A navigator built later takes over the slot, so an older one must not clear it on its way out.
  if (live == this) live = nullptr;
}
FocusNavigator* FocusNavigator::current() { return live; }

Button* FocusNavigator::focused() const { return shown_ ? focus_.get() : nullptr; }

std::vector<Button*> FocusNavigator::Reachable(const std::vector<UiNode>& nodes) {
  std::vector<Button*> out;
  if (EventSystem::OpenDropdown()) return out;  // the open list has the screen
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const UiNode& n = nodes[i];
    auto* b = n.object->GetComponent<Button>();
    if (!b || !b->enabled() || !n.interactable || !n.blocksRaycasts || !b->IsPressable() || n.alpha <= 0.01f) continue;
    Rect seen = Visible(n);
    if (seen.width <= 0 || seen.height <= 0 || UnderPlayControls(*n.object)) continue;
    // A press in its middle must reach it: nothing drawn over it takes the press first.
    int hit = EventSystem::Raycast(nodes, Centre(seen));
    while (hit >= 0 && hit != i && !nodes[hit].object->GetComponent<Button>()) hit = nodes[hit].parent;
    // The hit may be a caption or picture inside the button, so the walk above climbed to the
    // nearest ancestor with a Button. A different button there, or -1 for no hit, leaves this one
    // out.
    if (hit == i) out.push_back(b);
  }
  return out;
}

// `reachable` must not be empty, since the last resort is its front element; BeginFrame returns
// before calling this when it is.
Button* FocusNavigator::StartingButton(const std::vector<UiNode>& nodes, const std::vector<Button*>& reachable) const {
  auto isReachable = [&](const Button* b) { return b && std::find(reachable.begin(), reachable.end(), b) != reachable.end(); };
  if (EventSystem* events = EventSystem::current(); events && events->hoveredObject())
    if (auto* b = events->hoveredObject()->GetComponent<Button>(); isReachable(b)) return b;
  if (isReachable(focus_.get())) return focus_.get();
  // The topmost page's own choice, then its first button: pages drawn later lie on top.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (auto* d = it->object->GetComponent<DefaultButton>(); d && d->enabled())
      for (const Ref<Button>& b : d->buttons)
        if (isReachable(b.get())) return b.get();
  return reachable.front();
}

Button* FocusNavigator::Neighbour(const std::vector<UiNode>& nodes, const std::vector<Button*>& reachable,
                                  const Vector2& direction) const {
  const UiNode* from = NodeOf(nodes, focus_.get());
  if (!from) return nullptr;
  Rect a = Visible(*from);
  Vector2 c = Centre(a);
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : reachable) {
    if (b == focus_.get()) continue;
    const UiNode* n = NodeOf(nodes, b);
    if (!n) continue;
    Rect r = Visible(*n);
    Vector2 d = Centre(r) - c;
    // `direction` is a unit step along one axis, so this is the signed distance between the two
    // middles along that axis.
    float along = d.x * direction.x + d.y * direction.y;
    // That way: its near edge lies past the focused button's middle.
    bool beyond = direction.x > 0 ? r.x > c.x : direction.x < 0 ? r.xMax() < c.x : direction.y > 0 ? r.y > c.y : r.yMax() < c.y;
    if (!beyond || along <= 0) continue;
    // How far it lies off to the side: nothing while the two overlap across the direction.
    bool horizontal = direction.x != 0;
    float lo = horizontal ? std::max(a.y, r.y) : std::max(a.x, r.x);
    float hi = horizontal ? std::min(a.yMax(), r.yMax()) : std::min(a.xMax(), r.xMax());
    float offset = horizontal ? std::fabs(d.y) : std::fabs(d.x);
    // Zero once the two spans touch or overlap, otherwise the empty space between them.
    float gap = hi >= lo ? 0 : lo - hi;
    // The lowest score wins, and a sideways gap costs four times its length. Moving right from a
    // 100x40 button centred at (200, 200), one of the same size at (400, 200) scores 200. One at
    // (300, 260) is nearer but scores 100 + 4 * 20 + 0.5 * 60 = 210, so the button in the same row
    // is taken.
    float score = along + 4 * gap + 0.5f * offset;
    // The strict comparison leaves a tie with the button drawn earlier.
    if (!best || score < bestScore) best = b, bestScore = score;
  }
  return best;
}

void FocusNavigator::BeginFrame() {
  Vector2 mouse = Input::mousePosition();
  if (mouseKnown_ && (mouse.x != mouse_.x || mouse.y != mouse_.y)) shown_ = false;  // the mouse is back in hand
  mouse_ = mouse;
  mouseKnown_ = true;

  Vector2 direction;
  // One direction at most per frame: up wins over down, then left, then right, so a diagonal never
  // reaches Neighbour.
  if (AnyDown(kUp)) direction = {0, 1};
  else if (AnyDown(kDown)) direction = {0, -1};
  else if (AnyDown(kLeft)) direction = {-1, 0};
  else if (AnyDown(kRight)) direction = {1, 0};
  bool move = direction.x != 0 || direction.y != 0;
  bool press = AnyDown(kPress);
  // While the focus shows, the work below runs even without a key, so that a focus whose button
  // went away is moved at once.
  if (!move && !press && !shown_) return;

  std::vector<UiNode> nodes = UiLayout::Build(Screen::width, Screen::height);
  std::vector<Button*> reachable = Reachable(nodes);
  bool focusReachable = focus_ && std::find(reachable.begin(), reachable.end(), focus_.get()) != reachable.end();
  if (reachable.empty()) {
    shown_ = false;  // nothing to focus: the keys are the game's
    return;
  }
  if (shown_ && !focusReachable) focus_ = StartingButton(nodes, reachable);  // its page closed or was covered
  if (!move && !press) return;
  // All five groups are used up, whichever key went down. This has to stay after the empty check
  // above, which leaves the keys untouched when there is nothing to focus.
  for (const Keys* keys : {&kUp, &kDown, &kLeft, &kRight, &kPress})
    for (const char* k : *keys) Input::UseKeyDown(k);
  if (!shown_) {
    // The first key only shows where the focus is.
    focus_ = StartingButton(nodes, reachable);
    shown_ = true;
    return;
  }
  // A press wins over a move in the same frame. Returning straight after it means the raw pointers
  // in `nodes` and `reachable` are not used once the press has run its effects.
  if (press) {
    if (Button* b = focus_.get()) b->Press();
    return;
  }
  // With no button that way the focus stays where it is; it does not wrap round.
  if (Button* next = Neighbour(nodes, reachable, direction)) focus_ = next;
}

// The lambda is called to initialise the flag, which registers both components during static
// initialisation.
static const bool registered = [] {
  Registry::Class<PlayControls>("PlayControls");
  Registry::Class<DefaultButton>("DefaultButton").Field("buttons", &DefaultButton::buttons);
  return true;
}();

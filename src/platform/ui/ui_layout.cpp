#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"

namespace {

// Screen = origin + local * scale (per axis): UI frames only scale and move, they never turn.
struct Frame {
  Vector2 origin;
  Vector2 scale;
  Vector2 ToScreen(const Vector2& p) const { return {origin.x + p.x * scale.x, origin.y + p.y * scale.y}; }
};

class Builder {
 public:
  std::vector<UiNode> nodes;
  bool hidden = false;  // lay out hidden elements too

  void Element(GameObject& obj, int parentIndex, const Frame& parentFrame, const Vector2& parentSize, float alpha,
               bool interactable, bool blocks, const Rect& clip) {
    if ((!obj.activeSelf() && !hidden) || obj.IsBeingDestroyed()) return;
    Frame frame;
    Rect local;
    Vector2 size = parentSize;
    const Vector3& s = obj.transform.localScale;
    if (auto* rt = obj.GetComponent<RectTransform>()) {
      local = rt->LocalRect(parentSize);
      size = {local.width, local.height};
      Vector2 pivot = rt->PivotInParent(parentSize);
      // The element's own frame has its origin at the rectangle's lower-left corner.
      Vector2 corner{pivot.x + local.x * s.x, pivot.y + local.y * s.y};
      frame = {parentFrame.ToScreen(corner), {parentFrame.scale.x * s.x, parentFrame.scale.y * s.y}};
    } else {
      // Fills the parent, scaled about its centre, moved by its local position.
      Vector2 c{parentSize.x * 0.5f + obj.transform.localPosition.x, parentSize.y * 0.5f + obj.transform.localPosition.y};
      Vector2 corner{c.x - parentSize.x * 0.5f * s.x, c.y - parentSize.y * 0.5f * s.y};
      frame = {parentFrame.ToScreen(corner), {parentFrame.scale.x * s.x, parentFrame.scale.y * s.y}};
    }
    if (auto* g = obj.GetComponent<CanvasGroup>(); g && g->enabled()) {
      alpha *= Mathf::Clamp01(g->alpha);
      interactable = interactable && g->interactable;
      blocks = blocks && g->blocksRaycasts;
    }
    UiNode node;
    node.object = &obj;
    node.parent = parentIndex;
    Vector2 p0 = frame.origin;
    node.rect = {p0.x, p0.y, size.x * frame.scale.x, size.y * frame.scale.y};
    if (node.rect.width < 0) node.rect = {node.rect.x + node.rect.width, node.rect.y, -node.rect.width, node.rect.height};
    if (node.rect.height < 0) node.rect = {node.rect.x, node.rect.y + node.rect.height, node.rect.width, -node.rect.height};
    node.scale = frame.scale.y;
    node.alpha = alpha;
    node.interactable = interactable;
    node.blocksRaycasts = blocks;
    node.clip = clip;
    int index = static_cast<int>(nodes.size());
    nodes.push_back(node);
    Rect childClip = clip;
    if (auto* sv = obj.GetComponent<ScrollView>(); sv && sv->enabled()) childClip = clip.Intersect(node.rect);
    for (std::size_t i = 0; i < obj.children().size(); ++i)
      Element(*obj.children()[i], index, frame, size, alpha, interactable, blocks, childClip);
  }
};

struct CanvasRoot {
  const Canvas* canvas;
  GameObject* root;
};

// Settings of a root object named "Canvas" that was given no Canvas component.
const Canvas& DefaultCanvas() {
  static const Canvas canvas;
  return canvas;
}

void FindCanvases(GameObject& obj, bool sceneRoot, std::vector<CanvasRoot>& out, bool hidden) {
  if ((!obj.activeSelf() && !hidden) || obj.IsBeingDestroyed()) return;
  auto* c = obj.GetComponent<Canvas>();
  if (c && c->enabled()) {
    out.push_back({c, &obj});
    return;  // a canvas inside a canvas is laid out as part of the outer one
  }
  if (!c && sceneRoot && obj.name == "Canvas") {
    out.push_back({&DefaultCanvas(), &obj});
    return;
  }
  for (std::size_t i = 0; i < obj.children().size(); ++i) FindCanvases(*obj.children()[i], false, out, hidden);
}

}  // namespace

std::vector<UiNode> UiLayout::Build(int w, int h, bool includeHidden) {
  // Which objects hold the canvases changes only with the scene: they are looked for again only
  // when it has changed since (their sorting order, a plain field, is read every time).
  static unsigned long long foundIn[2] = {0, 0};
  static std::vector<CanvasRoot> found[2];
  int which = includeHidden ? 1 : 0;
  if (foundIn[which] != GameObject::SceneStamp()) {
    foundIn[which] = GameObject::SceneStamp();
    found[which].clear();
    for (Scene* scene : Engine::Get().LoadedScenes())
      for (std::size_t i = 0; i < scene->roots().size(); ++i) FindCanvases(*scene->roots()[i], true, found[which], includeHidden);
  }
  std::vector<CanvasRoot> canvases = found[which];
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const CanvasRoot& a, const CanvasRoot& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
  Builder b;
  b.hidden = includeHidden;
  Rect screen{0, 0, float(w), float(h)};
  for (auto& [canvas, rootObj] : canvases) {
    float k = canvas->ScaleFactor(w, h);
    GameObject& root = *rootObj;
    float alpha = 1;
    bool interactable = true, blocks = true;
    if (auto* g = root.GetComponent<CanvasGroup>(); g && g->enabled()) {
      alpha = Mathf::Clamp01(g->alpha);
      interactable = g->interactable;
      blocks = g->blocksRaycasts;
    }
    UiNode node;
    node.object = &root;
    node.rect = screen;
    node.scale = k;
    node.alpha = alpha;
    node.interactable = interactable;
    node.blocksRaycasts = blocks;
    node.clip = screen;
    int index = static_cast<int>(b.nodes.size());
    b.nodes.push_back(node);
    Frame frame{{0, 0}, {k, k}};
    Vector2 size{float(w) / k, float(h) / k};
    for (std::size_t i = 0; i < root.children().size(); ++i)
      b.Element(*root.children()[i], index, frame, size, alpha, interactable, blocks, screen);
  }
  return b.nodes;
}

Rect UiLayout::ScreenRectOf(const GameObject* obj) {
  for (auto& n : Build(Screen::width, Screen::height))
    if (n.object == obj) return n.rect;
  return {};
}

void UiLayout::BringToFront(GameObject& obj) {
  for (GameObject* o = &obj; o->parent(); o = o->parent()) {
    if (o->GetComponent<Canvas>()) break;  // a nested canvas keeps its own place
    o->transform.SetAsLastSibling();
  }
}

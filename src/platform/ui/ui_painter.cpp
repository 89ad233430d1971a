/*
 * Paints one frame of the interface by turning laid-out nodes and world texts into ImGui shapes.
 * Paint makes a Painter for that one call and feeds it the nodes in the order the layout built
 * them, parents before children. Later draw calls cover earlier ones, so the order of steps is the
 * stacking order. Node hands a node's enabled components to the drawing method for their kind, and
 * most of those end in Shape or TextIn. Layout rectangles measure y upwards, so they pass through
 * ToBox before drawing.
 */
#include "platform/ui/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/render_list.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/gui.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toast.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_skin.h"

namespace {

// The extra alpha multiplies the colour's own before clamping, and adding 0.5 rounds to the
// nearest byte: an alpha of 0.85 gives 216.75 + 0.5, cut to 217.
ImU32 ToColor(const Color& c, float alpha = 1) {
  auto b = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// Faint streaks rushing in from the edges of the picture at speed: thin wedges from beyond the
// screen's border towards the centre, stopping well short of it, longer and brighter with
// `strength`. A fresh set every few frames makes them flicker past.
void SpeedLines(ImDrawList* draw, int width, int height, float strength) {
  constexpr int kStreaks = 36;
  float cx = width * 0.5f, cy = height * 0.5f;
  float outer = std::sqrt(cx * cx + cy * cy);
  // The integer division holds the seed for three frames: frames 3, 4 and 5 all use the factor 2,
  // so they draw the same streaks. The + 1 keeps the first frames from seeding with zero.
  uint32_t seed = 0x9e3779b9u * static_cast<uint32_t>(Time::frameCount / 3 + 1);
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits over 2^24 give a value from 0 up to but not including 1, which a float
    // holds exactly.
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kStreaks; ++i) {
    // Each streak gets its own 10 degree sector (360 / 36) and a random place inside it, so
    // streaks look irregular but leave no large gaps. Streak 9 falls between 90 and 100 degrees.
    float angle = (i + next()) * 2 * Mathf::PI / kStreaks;
    float dx = std::cos(angle), dy = std::sin(angle);
    // Where the ray leaves the screen, so each streak starts at the edge whatever the aspect.
    float edge = std::min(std::fabs(dx) > 1e-4f ? cx / std::fabs(dx) : outer, std::fabs(dy) > 1e-4f ? cy / std::fabs(dy) : outer);
    // At full strength this is 0.30 times 0.6 to 1.0, so a streak covers 18 to 30 percent of the
    // way to the centre.
    float length = edge * (0.08f + 0.22f * strength) * (0.6f + 0.4f * next());
    float half = (0.6f + 1.4f * strength) * (0.5f + next());
    ImVec2 tip{cx + dx * (edge - length), cy + dy * (edge - length)};
    // The base corners lie to either side of the edge point, along the perpendicular (-dy, dx), so
    // the wedge's base is 2 * half wide.
    ImVec2 a{cx + dx * edge - dy * half, cy + dy * edge + dx * half};
    ImVec2 b{cx + dx * edge + dy * half, cy + dy * edge - dx * half};
    draw->AddTriangleFilled(a, b, tip, ToColor({1, 1, 1, strength * (0.08f + 0.22f * next())}));
  }
}

// Multiplies channel by channel, so a white tint changes nothing and a tint with a lower alpha
// also fades the picture.
Color Tint(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Screen rect (y up) to ImGui's corners (y down).
struct Box {
  ImVec2 min, max;
};
// The rectangle's top edge becomes the smaller y. On a 720 pixel screen, y 100 with height 50
// gives min.y 570 and max.y 620.
Box ToBox(const Rect& r, int height) { return {{r.x, float(height) - r.yMax()}, {r.xMax(), float(height) - r.y}}; }

// State for a single Paint call. Nodes must arrive parent first, because a pressed button has to
// be noted before its caption and icon are drawn.
class Painter {
 public:
  Painter(ImDrawList* d, int w, int h, TextureCache& t) : draw(d), width(w), height(h), textures(t) {}

  // Lays `text` out in the box (ImGui coordinates), wrapping at its width, and draws it.
  // The display font for big texts and captions, the body font for the rest (the atlas holds
  // the body font first, the display font second).
  static ImFont* FontFor(bool display) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    return display && atlas->Fonts.Size > 1 ? atlas->Fonts[1] : ImGui::GetFont();
  }

  void TextIn(const ImVec2& min, const ImVec2& max, const std::string& text, float size, TextAnchor align, ImU32 color, bool wrap,
              bool display = false) {
    if (text.empty() || size < 1) return;
    ImFont* font = FontFor(display);
    // The run is passed by both its ends, so it needs no terminating zero, and a wrap width of 0
    // keeps ImGui from breaking lines itself.
    auto measure = [font](std::string_view run, float at) {
      return font->CalcTextSizeA(at, FLT_MAX, 0, run.data(), run.data() + run.size()).x;
    };
    // A wrapped caption breaks between words and shrinks until it fits its box; the others keep
    // their size and their own line breaks.
    FittedText fitted = wrap ? TextFit::Fit(text, max.x - min.x, max.y - min.y, size, measure)
                             : TextFit::Fit(text, FLT_MAX, FLT_MAX, size, measure, false, 1);
    // From here on the fitted size counts, so line height, shadow and glyphs all shrink together.
    size = fitted.size;
    float shadow = display ? std::max(1.0f, size * 0.05f) : 0;
    // Takes the text's opacity back out of the packed colour, so the shadow fades along with the
    // text.
    ImU32 shadowColor = ToColor(UiSkin::Get().textShadowColor, float((color >> IM_COL32_A_SHIFT) & 0xff) / 255.0f);
    // Anchors are read row by row, three to a row: value 5 gives column 2 and row 1, which is
    // right-aligned and vertically centred.
    int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    // Lines are exactly one text size apart. Two lines of size 30 centred in a box from 0 to 100
    // take 60 pixels and start at y 20.
    float total = size * fitted.lines.size();
    float y = row == 0 ? min.y : (row == 1 ? (min.y + max.y - total) * 0.5f : max.y - total);
    for (std::size_t k = 0; k < fitted.lines.size(); ++k) {
      const std::string& line = fitted.lines[k];
      float lw = fitted.widths[k];
      float x = col == 0 ? min.x : (col == 1 ? (min.x + max.x - lw) * 0.5f : max.x - lw);
      const char* begin = line.c_str();
      const char* end = begin + line.size();
      // The shadow goes down first so that the text covers it.
      if (shadow > 0) draw->AddText(font, size, ImVec2(std::round(x + shadow), std::round(y + shadow)), shadowColor, begin, end);
      draw->AddText(font, size, ImVec2(std::round(x), std::round(y)), color, begin, end);
      y += size;
    }
  }

  void Node(const UiNode& n, EventSystem* events) {
    GameObject& g = *n.object;
    Box box = ToBox(n.rect, height);
    Button* button = g.GetComponent<Button>();
    Color tint = Color::white();
    bool pressed = false;
    if (button && button->enabled()) {
      // Disabled wins over pressed, and pressed over hovered. The node's own flag also carries the
      // CanvasGroups above it, so a disabled group greys its buttons and none of them sinks.
      if (!button->interactable || !n.interactable) tint = button->disabledColor;
      else if (events && events->pressedObject() == &g) tint = button->pressedColor, pressed = true;
      else if (events && events->hoveredObject() == &g) tint = button->highlightedColor;
      else tint = button->normalColor;
    }
    // A pressed button sinks, and its caption and icon with it.
    if (pressed) pressedObject = &g;
    // Moves what lies below the pressed button in the hierarchy. The button itself is left out,
    // since Shape lowers its body and it would otherwise move twice.
    if (InsidePressed(g)) box.min.y += Depth(), box.max.y += Depth();
    bool caption = InsideButton(g);
    // Components draw in their order on the object, so a later one covers an earlier one. The
    // button's tint reaches images but not texts, and the display font is chosen by the unscaled
    // font size, so resizing the window does not switch fonts.
    for (auto& c : g.components()) {
      if (!c->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(c.get())) Picture(*img, box, Tint(img->color, tint), n.alpha, button != nullptr, pressed);
      else if (auto* text = dynamic_cast<Text*>(c.get()); text && !text->is3D)
        TextIn(box.min, box.max, text->text, text->fontSize * n.scale, text->alignment, ToColor(text->color, n.alpha), true,
               caption || text->fontSize >= UiSkin::Get().displayFromSize);
      else if (auto* slider = dynamic_cast<Slider*>(c.get())) SliderShape(*slider, box, n.alpha);
      else if (auto* dd = dynamic_cast<Dropdown*>(c.get())) DropdownBox(*dd, box, n);
    }
    // Without the test for a button, an empty focus would match every node that has none.
    if (button && FocusNavigator::current() && FocusNavigator::current()->focused() == button) FocusRing(box, n.alpha);
  }

  // The keys' focus: a bright frame a little outside the button, in the selection colour.
  void FocusRing(const Box& box, float alpha) {
    const UiSkin& skin = UiSkin::Get();
    float gap = 5 * Scale(), thick = std::max(2.0f, 4 * Scale());
    float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    // The corner radius grows by the gap, so the ring runs parallel to the button's rounded
    // corners.
    float r = std::min(skin.buttonRadius * Scale(), std::min(w, h) * 0.5f) + gap;
    ImVec2 min{box.min.x - gap, box.min.y - gap}, max{box.max.x + gap, box.max.y + gap};
    draw->AddRect({min.x + 1, min.y + 2}, {max.x + 1, max.y + 2}, ToColor(skin.shadowColor, alpha), r, 0, thick);
    draw->AddRect(min, max, ToColor(skin.palette.highlight, alpha), r, 0, thick);
  }

  // Skin measures are pixels at a height of 720: at 1080 the scale is 1.5 and a depth of 4 becomes
  // 6. Texts use the node's scale instead.
  float Scale() const { return float(height) / 720.0f; }
  float Depth() const { return UiSkin::Get().pressedDepth * Scale(); }
  // Starts at the parent, so the pressed object itself answers false, and ends at once when
  // nothing is pressed.
  bool InsidePressed(GameObject& g) const {
    for (Transform* t = g.transform.parent(); t && pressedObject; t = t->parent())
      if (t->gameObject() == pressedObject) return true;
    return false;
  }
  // Starts at the object itself and does not ask whether the Button is enabled, so a caption keeps
  // its font when its button is switched off.
  static bool InsideButton(GameObject& g) {
    for (Transform* t = &g.transform; t; t = t->parent())
      if (t->gameObject() && t->gameObject()->GetComponent<Button>()) return true;
    return false;
  }

  // The skin's rounded shape: drop shadow, body, lighter top half, thin outline. A pressed
  // button sits lower, darker, without its shadow. What covers the screen (dimmers, loading
  // screens) stays square.
  void Shape(Box box, const Color& color, float alpha, bool isButton, bool pressed) {
    const UiSkin& skin = UiSkin::Get();
    float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    // Both sides must reach 98 percent: on 1280x720, at least 1254.4 by 705.6 pixels.
    if (w >= width * 0.98f && h >= height * 0.98f) {
      draw->AddRectFilled(box.min, box.max, ToColor(color, alpha));
      return;
    }
    // Capped at half the shorter side, so a button 20 pixels high gets a radius of 10 and round
    // ends.
    float r = std::min((isButton ? skin.buttonRadius : skin.panelRadius) * Scale(), std::min(w, h) * 0.5f);
    // The combined opacity, for the shadow and outline, whose own colours know nothing of the
    // body's alpha.
    float a = alpha * color.a;
    Color body = color;
    if (pressed) {
      body = {color.r * skin.pressedDarken, color.g * skin.pressedDarken, color.b * skin.pressedDarken, color.a};
      box.min.y += Depth(), box.max.y += Depth();
    } else if (a > 0.05f) {
      // Drawn before the body, so that an opaque body leaves just the offset strip visible below.
      float off = skin.shadowOffset * Scale();
      draw->AddRectFilled({box.min.x, box.min.y + off}, {box.max.x, box.max.y + off}, ToColor(skin.shadowColor, a), r);
    }
    draw->AddRectFilled(box.min, box.max, ToColor(body, alpha), r);
    // A light top edge: the upper half of a button, a band along the top of a panel.
    float lit = isButton ? h * 0.5f : std::min(h * 0.5f, r * 1.2f);
    if (skin.highlight > 0 && h > 8)
      draw->AddRectFilled(box.min, {box.max.x, box.min.y + lit}, ToColor({1, 1, 1, skin.highlight * color.a}, alpha), r,
                          ImDrawFlags_RoundCornersTop);
    draw->AddRect(box.min, box.max, ToColor(skin.outlineColor, a), r, 0, std::max(1.0f, 1.5f * Scale()));
  }

  // The skin's icons, drawn in the image's box in its colour.
  void Icon(const std::string& name, Box box, const Color& color, float alpha) {
    // Every measure is a fraction of the shorter side around the centre, so an icon keeps its
    // shape in any box. An unknown name draws nothing.
    float w = box.max.x - box.min.x, h = box.max.y - box.min.y, s = std::min(w, h);
    ImVec2 c{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f};
    ImU32 col = ToColor(color, alpha), dark = ToColor({0, 0, 0, 0.35f * color.a}, alpha);
    if (name == "icon/cash") {
      // A banknote with a coin's circle and a dollar sign.
      ImVec2 a{c.x - s * 0.48f, c.y - s * 0.3f}, b{c.x + s * 0.48f, c.y + s * 0.3f};
      // The note has its own greens and takes just the opacity from the image's colour.
      draw->AddRectFilled(a, b, ToColor({0.3f, 0.75f, 0.35f, color.a}, alpha), s * 0.08f);
      draw->AddRect(a, b, dark, s * 0.08f, 0, std::max(1.0f, s * 0.04f));
      draw->AddCircle(c, s * 0.18f, ToColor({0.9f, 1, 0.9f, color.a}, alpha), 16, std::max(1.0f, s * 0.05f));
      TextIn({c.x - s * 0.2f, c.y - s * 0.2f}, {c.x + s * 0.2f, c.y + s * 0.2f}, "$", s * 0.3f, TextAnchor::MiddleCenter,
             ToColor({0.95f, 1, 0.95f, color.a}, alpha), false, true);
    } else if (name == "icon/video") {
      // A film camera: a rounded body and a lens, with a play triangle on it.
      ImVec2 a{c.x - s * 0.45f, c.y - s * 0.28f}, b{c.x + s * 0.2f, c.y + s * 0.28f};
      draw->AddRectFilled(a, b, col, s * 0.08f);
      draw->AddTriangleFilled({b.x, c.y}, {c.x + s * 0.47f, c.y - s * 0.25f}, {c.x + s * 0.47f, c.y + s * 0.25f}, col);
      draw->AddTriangleFilled({c.x - s * 0.2f, c.y - s * 0.15f}, {c.x - s * 0.2f, c.y + s * 0.15f}, {c.x + s * 0.02f, c.y}, dark);
    } else if (name == "icon/lock") {
      // A padlock: the shackle's arc over a body with a keyhole.
      float t = std::max(1.5f, s * 0.09f);
      // With y pointing down, the angles from PI to 2 PI trace the upper half of the circle.
      draw->PathArcTo({c.x, c.y - s * 0.08f}, s * 0.22f, Mathf::PI, 2 * Mathf::PI, 12);
      draw->PathStroke(col, 0, t);
      // The legs run slightly past the body's top edge, and the body drawn next covers their ends.
      draw->AddLine({c.x - s * 0.22f, c.y - s * 0.08f}, {c.x - s * 0.22f, c.y + s * 0.02f}, col, t);
      draw->AddLine({c.x + s * 0.22f, c.y - s * 0.08f}, {c.x + s * 0.22f, c.y + s * 0.02f}, col, t);
      draw->AddRectFilled({c.x - s * 0.34f, c.y}, {c.x + s * 0.34f, c.y + s * 0.45f}, col, s * 0.07f);
      draw->AddCircleFilled({c.x, c.y + s * 0.18f}, s * 0.07f, dark, 10);
      draw->AddRectFilled({c.x - s * 0.025f, c.y + s * 0.18f}, {c.x + s * 0.025f, c.y + s * 0.34f}, dark);
    }
  }

  void Picture(const Image& img, Box box, const Color& color, float alpha, bool isButton = false, bool pressed = false) {
    float fill = Mathf::Clamp01(img.fillAmount);
    if (fill <= 0) return;
    // Icons are sorted out before the texture lookup, so their names are not requested as
    // textures. They are drawn whole at any fill above zero.
    if (UiSkin::IsIcon(img.sprite)) {
      Icon(img.sprite, box, color, alpha);
      return;
    }
    unsigned tex = textures.Get(img.sprite);
    // A picture slot (an image kept to its picture's shape) without its picture shows nothing.
    if (!tex && img.preserveAspect) return;
    if (tex && img.preserveAspect) {
      auto size = textures.SizeOf(img.sprite);
      float bw = box.max.x - box.min.x, bh = box.max.y - box.min.y;
      if (size.width > 0 && size.height > 0 && bw > 0 && bh > 0) {
        // The smaller ratio fits the whole picture inside: a 100x100 picture in a 200x100 box
        // keeps a factor of 1 and is centred with 50 pixels free on each side.
        float k = std::min(bw / size.width, bh / size.height);
        float w = size.width * k, h = size.height * k;
        box.min = {box.min.x + (bw - w) * 0.5f, box.min.y + (bh - h) * 0.5f};
        // Relies on min having been moved already.
        box.max = {box.min.x + w, box.min.y + h};
      }
    }
    ImVec2 max{box.min.x + (box.max.x - box.min.x) * fill, box.max.y};
    if (tex) {
      float r = std::min(UiSkin::Get().panelRadius * Scale() * 0.5f, (box.max.y - box.min.y) * 0.5f);
      // The texture is cut at the same fraction as the box, so a fill of 0.25 shows the picture's
      // left quarter instead of squeezing all of it.
      draw->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), box.min, max, {0, 0}, {fill, 1},
                            ToColor(color, alpha), r);
    } else if (fill < 1) {
      // A partly filled plain image is a simple bar growing from the left, without Shape's shadow,
      // light edge and outline.
      draw->AddRectFilled(box.min, max, ToColor(color, alpha), std::min(UiSkin::Get().buttonRadius * Scale(), (max.y - box.min.y) * 0.5f));
    } else {
      Shape(box, color, alpha, isButton, pressed);
    }
  }

  void SliderShape(const Slider& s, const Box& box, float alpha) {
    float h = box.max.y - box.min.y;
    float midY = (box.min.y + box.max.y) * 0.5f;
    float t = s.normalizedValue();
    float x = box.min.x + (box.max.x - box.min.x) * t;
    // The groove takes 36 percent of the box's height and the knob 84 percent: 18 and 42 pixels in
    // a box 50 high. The knob is drawn last and hides the end of the fill.
    ImVec2 a{box.min.x, midY - h * 0.18f}, b{box.max.x, midY + h * 0.18f};
    draw->AddRectFilled(a, b, ToColor(s.backgroundColor, alpha), h * 0.18f);
    draw->AddRectFilled(a, {x, b.y}, ToColor(s.fillColor, alpha), h * 0.18f);
    draw->AddCircleFilled({x, midY}, h * 0.42f, ToColor(s.handleColor, alpha), 20);
  }

  void DropdownBox(const Dropdown& d, const Box& box, const UiNode& n) {
    float h = box.max.y - box.min.y;
    Shape(box, d.color, n.alpha, true, false);
    float pad = h * 0.25f;
    // Keeps a square as wide as the box is high free on the right for the arrow.
    TextIn({box.min.x + pad, box.min.y}, {box.max.x - h, box.max.y}, d.CaptionText(), d.fontSize * n.scale,
           TextAnchor::MiddleLeft, ToColor(d.textColor, n.alpha), false);
    float cx = box.max.x - h * 0.5f, cy = (box.min.y + box.max.y) * 0.5f, r = h * 0.15f;
    draw->AddTriangleFilled({cx - r, cy - r * 0.5f}, {cx + r, cy - r * 0.5f}, {cx, cy + r * 0.7f}, ToColor(d.textColor, n.alpha));
  }

  void OptionList(const Dropdown& d, const UiNode& n) {
    int count = static_cast<int>(d.options.size());
    for (int i = 0; i < count; ++i) {
      // The rows' places come from EventSystem, so a change to the list's geometry belongs there.
      // Rows are drawn at their colours' own opacity, without the node's.
      Box b = ToBox(EventSystem::OptionRect(n.rect, i, count), height);
      draw->AddRectFilled(b.min, b.max, ToColor(i == d.value ? d.highlightColor : d.color));
      draw->AddRect(b.min, b.max, ToColor({0, 0, 0, 0.25f}));
      float h = b.max.y - b.min.y;
      TextIn({b.min.x + h * 0.25f, b.min.y}, b.max, d.options[i], d.fontSize * n.scale, TextAnchor::MiddleLeft, ToColor(d.textColor), false);
    }
  }

  ImDrawList* draw;
  int width, height;
  TextureCache& textures;
  // Set by Node and kept for the rest of the Paint call. The next call starts with a new Painter
  // and so with null.
  GameObject* pressedObject = nullptr;
};

}  // namespace

void UiPainter::Paint(ImDrawList* draw, int width, int height, const std::vector<WorldText>* worldTexts, const RenderView* view) {
  Painter p(draw, width, height, textures_);
  if (view && view->speedLines > 0) SpeedLines(draw, width, height, Mathf::Clamp01(view->speedLines));

  if (worldTexts && view) {
    // Pixels per unit at distance 1, from the vertical field of view. At 90 degrees and height 720
    // it is 360, so a text 1 unit high at distance 10 is 36 pixels tall.
    float focal = float(height) * 0.5f / std::tan(view->fieldOfView * Mathf::Deg2Rad * 0.5f);
    Quaternion inv = view->rotation.Inverse();
    for (auto& t : *worldTexts) {
      Vector3 local = inv * (t.position - view->position);
      // Skips what is behind the camera or so close that dividing by the depth would blow up.
      if (local.z <= 0.01f) continue;
      float size = t.height * focal / local.z;
      if (size < 4) continue;  // too far to read
      // World y points up and ImGui's down, hence the minus. With focal 360 on 1280x720, the local
      // point (1, 1, 10) lands at (676, 324).
      ImVec2 at{float(width) * 0.5f + local.x * focal / local.z, float(height) * 0.5f - local.y * focal / local.z};
      float half = size * 20;
      p.TextIn({at.x - half, at.y - size * 0.5f}, {at.x + half, at.y + size * 0.5f}, t.text, size, t.alignment, ToColor(t.color), false);
    }
  }

  EventSystem* events = EventSystem::current();
  // Must stay unchanged until the end, because openList points into it.
  std::vector<UiNode> nodes = UiLayout::Build(width, height);
  Rect screen{0, 0, float(width), float(height)};
  const UiNode* openList = nullptr;
  Dropdown* open = EventSystem::OpenDropdown();
  for (auto& n : nodes) {
    if (n.alpha <= 0.001f) continue;
    // The layout gives nodes outside scroll views the whole screen as their clip, built from the
    // same width and height, so exact comparison works.
    bool clipped = !(n.clip == screen);
    if (clipped) {
      Box c = ToBox(n.clip, height);
      draw->PushClipRect(c.min, c.max, true);
    }
    p.Node(n, events);
    if (clipped) draw->PopClipRect();
    // Just remembered here: drawn now, the list would be covered by later nodes. A node skipped
    // for its opacity shows no list either.
    if (open && n.object == open->gameObject) openList = &n;
  }

  GUI::RunPass();
  for (auto& l : GUI::labels()) {
    // Label positions already measure y downwards, so they are not flipped.
    ImVec2 min{l.position.x, l.position.y}, max{l.position.xMax(), l.position.yMax()};
    p.TextIn(min, max, l.text, float(l.style.fontSize), l.style.alignment, ToColor(l.style.textColor), false);
  }

  // Runs after the clip rectangles are popped, so a scroll view around the drop-down does not cut
  // its list.
  if (openList) p.OptionList(*open, *openList);

  // The newest toast, above everything, near the bottom as a phone shows it.
  if (auto toast = Toast::Current()) {
    float size = float(height) * 0.035f;
    // The text plus one text size of padding on each side, up to 80 percent of the screen's width.
    float w = std::min(float(width) * 0.8f, ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, toast->c_str()).x + size * 2);
    ImVec2 min{(float(width) - w) * 0.5f, float(height) * 0.82f}, max{(float(width) + w) * 0.5f, float(height) * 0.82f + size * 2};
    // The box is two text sizes high, so a radius of one text size gives it fully round ends.
    draw->AddRectFilled(min, max, ToColor({0.1f, 0.1f, 0.1f, 0.85f}), size);
    p.TextIn(min, max, *toast, size, TextAnchor::MiddleCenter, ToColor({1, 1, 1, 1}), false);
  }
}

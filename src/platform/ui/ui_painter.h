#pragma once
// Draws the interface with Dear ImGui's draw lists: the 3D texts at their place in the world,
// then every canvas's elements in layout order (images and sprites, texts, sliders,
// drop-downs, with their opacity, scale and scroll clipping), then the immediate-mode labels,
// then an open drop-down's list over everything.
#include <vector>

struct ImDrawList;
struct RenderView;
struct WorldText;
class TextureCache;

class UiPainter {
 public:
  explicit UiPainter(TextureCache& textures) : textures_(textures) {}
  void Paint(ImDrawList* draw, int width, int height, const std::vector<WorldText>* worldTexts, const RenderView* view);

 private:
  TextureCache& textures_;
};

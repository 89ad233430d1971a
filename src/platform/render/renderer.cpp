/*
 * Keeps one unowned pointer to the renderer in use and falls back to a built-in null renderer when
 * it is null, so Current always has an object to return. The null renderer's screenshot is one
 * flat colour, taken from the main camera or black without one, and at least one pixel in size.
 */
#include "platform/render/renderer.h"

#include "platform/render/camera.h"
#include "platform/render/image_file.h"
#include "platform/render/screen.h"

namespace {
class NullRenderer : public Renderer {
 public:
  void CaptureScreenshot(const std::string& path) override {
    Camera* cam = Camera::main();
    Color c = cam ? cam->backgroundColor : Color::black();
    Pixels px;
    px.width = Screen::width > 0 ? Screen::width : 1;
    px.height = Screen::height > 0 ? Screen::height : 1;
    // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives
    // 255.5, cut to 255.
    auto byte = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    px.rgba.resize(std::size_t(px.width) * px.height * 4);
    for (std::size_t i = 0; i < px.rgba.size(); i += 4) {
      px.rgba[i] = byte(c.r);
      px.rgba[i + 1] = byte(c.g);
      px.rgba[i + 2] = byte(c.b);
      px.rgba[i + 3] = 255;
    }
    ImageFile::Save(path, px);
  }
  bool isNull() const override { return true; }
};

NullRenderer nullRenderer;
Renderer* current = nullptr;
}  // namespace

Renderer& Renderer::Current() { return current ? *current : nullRenderer; }
// Only the pointer is stored, so the owner has to pass null before it destroys its renderer.
void Renderer::SetCurrent(Renderer* renderer) { current = renderer; }

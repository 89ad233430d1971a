#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, the renderer, the UI's
// event system and the audio device, hooked into the engine while it is open. Its event pump
// feeds keys and the pointer to Input and the UI (a touch arrives as the pointer), and closing
// the window quits the game.
#include <memory>
#include <string>

#include "platform/audio/mixer_audio.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/image_file.h"
#include "platform/ui/event_system.h"
#include "platform/window/frame_readback.h"

struct SDL_Window;
struct _SDL_GameController;

struct WindowSettings {
  std::string title = "Jexaro";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool audio = true;
  bool hidden = false;  // drawn off-screen: never shown
  // Shown full screen when the stored display choice says so, switched by F11 and Alt+Enter and
  // by a changed choice.
  bool keepDisplay = false;
  // Opened at the stored size and place, and stores them as the player moves and resizes it.
  bool keepPlace = false;
};

class GameWindow {
 public:
  GameWindow();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // False with a one-line reason when there is no display or no OpenGL 3.3.
  bool Open(const WindowSettings& settings, std::string& error);
  void Close();
  void PumpEvents();
  void Present();
  // Frames read back without waiting for their drawing: DrawForRead has the next frame drawn
  // into a framebuffer of its own instead of the window (false when every one is still queued),
  // StartRead sends the frame so drawn off to be read, and TakeRead hands over the oldest one
  // sent (RGBA, rows from the bottom as OpenGL keeps them), waiting for it only then. Frames so
  // drawn are never shown.
  bool DrawForRead();
  bool StartRead();
  bool TakeRead(Pixels& out);
  int readsPending() const { return readback_.pending(); }
  // Frames a second of the display the window is on; 60 when the display does not say.
  int RefreshRate() const;
  void Resize(int width, int height);  // in window points
  GlRenderer& renderer() { return renderer_; }
  bool isOpen() const { return window_ != nullptr; }

 private:
  void UpdateDrawableSize();
  void FollowDisplayChoice();
  // Game controllers: the first pad plugged in is the one played with.
  void OpenPads();
  void ClosePad();
  void NoteWindowPlace();
  Vector2 ToScreen(int x, int y) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  GlRenderer renderer_;
  FrameReadback readback_;
  EventSystem events_;
  MixerAudio audio_;
  bool audioOpen_ = false;
  int drawableW_ = 0, drawableH_ = 0;
  int windowW_ = 0, windowH_ = 0;
  bool keepDisplay_ = false, keepPlace_ = false;
  int displayChanges_ = 0;  // the display choice's changes followed so far
  unsigned settleUntil_ = 0;  // SDL ticks: size and place changes before this are the display's
  _SDL_GameController* pad_ = nullptr;
  int padId_ = -1;  // its joystick instance id
  bool padsOpen_ = false;
};

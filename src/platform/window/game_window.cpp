/*
 * Opens an SDL window with an OpenGL 3.3 core context, adds the events, renderer and audio to the
 * engine as systems, and turns SDL's events into Input state, pointer calls and engine notices.
 * PumpEvents empties the queue and then follows a changed full-screen choice. Sizes are held both
 * in pixels and in window units, since the two can differ, and ToScreen converts mouse positions
 * between them. A frame to be read goes through DrawForRead, the drawing, StartRead and later
 * TakeRead. Close takes everything down, after a failed opening too.
 */
#include "platform/window/game_window.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/render/gl.h"
#include "platform/render/screen.h"
#include "platform/window/display_settings.h"
#include "platform/window/key_names.h"

GameWindow::GameWindow() = default;
GameWindow::~GameWindow() { Close(); }

bool GameWindow::Open(const WindowSettings& s, std::string& error) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, and either X11 or Wayland is enough.
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    error = "no display to open a window on (DISPLAY is not set)";
    return false;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game handles its own stop signals
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // A hidden window neither takes up the stored choice and place nor changes them.
  keepDisplay_ = s.keepDisplay && !s.hidden;
  keepPlace_ = s.keepPlace && !s.hidden;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = s.width, h = s.height;
  if (keepPlace_) {
    if (DisplaySettings::Place kept = DisplaySettings::StoredPlace(); kept.known) {
      x = kept.x, y = kept.y, w = kept.width, h = kept.height;
    }
  }
  bool fullScreen = keepDisplay_ && DisplaySettings::FullScreen();
  // The choice just read counts as followed, so only later changes reach FollowDisplayChoice.
  displayChanges_ = DisplaySettings::changes();
  window_ = SDL_CreateWindow(s.title.c_str(), x, y, w, h,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) |
                                 (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    error = std::string("the window couldn't be opened (") + SDL_GetError() + ")";
    // Close quits the video subsystem only when there is a window, so this path has to do it here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
    // From here on window_ is set, and Close can undo a half-finished opening.
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  if (!renderer_.Init()) {
    error = "the renderer couldn't start (see the log)";
    Close();
    return false;
  }
  UpdateDrawableSize();
  // Audio that doesn't open is no failure: the window opens without it, and the audio system is
  // not added to the engine.
  if (s.audio) audioOpen_ = audio_.Open();
  if (!s.hidden) OpenPads();
  Engine& engine = Engine::Get();
  engine.AddSystem(&events_);
  engine.AddSystem(&renderer_);
  if (audioOpen_) engine.AddSystem(&audio_);
  Log::Info("Window " + std::to_string(drawableW_) + "x" + std::to_string(drawableH_) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

namespace {

std::string PadButtonName(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "PadA";
    case SDL_CONTROLLER_BUTTON_B: return "PadB";
    case SDL_CONTROLLER_BUTTON_X: return "PadX";
    case SDL_CONTROLLER_BUTTON_Y: return "PadY";
    case SDL_CONTROLLER_BUTTON_START: return "PadStart";
    case SDL_CONTROLLER_BUTTON_BACK: return "PadBack";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "PadLeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "PadRightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "PadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "PadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "PadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "PadRight";
    // Buttons without a name here, such as the stick clicks, are dropped by PumpEvents.
    default: return "";
  }
}

std::string PadAxisName(int axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return "PadLeftX";
    case SDL_CONTROLLER_AXIS_LEFTY: return "PadLeftY";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "PadLeftTrigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "PadRightTrigger";
    // The right stick has no name, so its motion is ignored.
    default: return "";
  }
}

}  // namespace

// SDL knows the common pads from the mapping database built into it; a gamecontrollerdb.txt in
// the assets folder adds to it (the community's file, for pads newer than the library).
void GameWindow::OpenPads() {
  // The game goes on without pads: padsOpen_ stays false and Close skips the pad part.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("No game controllers: ") + SDL_GetError());
    return;
  }
  padsOpen_ = true;
  std::string db = Resources::AssetsPath() + "/gamecontrollerdb.txt";
  std::error_code ec;
  if (std::filesystem::exists(db, ec)) {
    int added = SDL_GameControllerAddMappingsFromFile(db.c_str());
    if (added < 0) Log::Warning("Pad mappings " + db + " couldn't be read: " + SDL_GetError());
    else Log::Info("Pad mappings: " + std::to_string(added) + " from " + db);
  }
  Input::rumbler = [this](float strength, int ms) {
    if (!pad_) return;
    // Expects a strength from 0 to 1 and spreads it over the motor's 16 bits: 0.5 gives 32767, the
    // same for both motors.
    auto motor = static_cast<Uint16>(strength * 0xFFFF);
    SDL_GameControllerRumble(pad_, motor, motor, static_cast<Uint32>(ms));
  };
  // Pads already plugged in arrive as "added" events at the first pump.
}

void GameWindow::ClosePad() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  // SDL's instance ids start at 0, so -1 matches no pad's events.
  padId_ = -1;
}

// Pads, audio, context and window each have their own flag or pointer, cleared once released, so
// an explicit call followed by the destructor frees them once.
void GameWindow::Close() {
  Engine& engine = Engine::Get();
  if (padsOpen_) {
    // The rumble function holds a pointer to this window, so it has to go before the window does.
    Input::rumbler = nullptr;
    ClosePad();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsOpen_ = false;
  }
  engine.RemoveSystem(&events_);
  engine.RemoveSystem(&renderer_);
  engine.RemoveSystem(&audio_);
  if (audioOpen_) audio_.Close();
  audioOpen_ = false;
  if (context_) {
    // Deletes OpenGL objects, so it needs the context still alive. Target 0 then turns the
    // renderer away from a framebuffer that no longer exists.
    readback_.Release();
    renderer_.SetTarget(0);
    renderer_.Shutdown();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // SDL_WasInit(0) gives the subsystems still running; SDL stays up while there are any.
  if (SDL_WasInit(0) == 0) SDL_Quit();  // also lets go of SDL's D-Bus connection
}

// Has to follow whatever changes the window's size: the renderer, Screen and ToScreen all work
// from the numbers read here.
void GameWindow::UpdateDrawableSize() {
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  renderer_.SetDrawableSize(drawableW_, drawableH_);
  Screen::width = drawableW_;
  Screen::height = drawableH_;
}

// Scales window units to pixels and turns y over, so 0 is at the bottom. In an 800x600 window
// drawn at 1600x1200, (100, 50) becomes (200, 1100). A window size of 0 leaves the scale at 1.
Vector2 GameWindow::ToScreen(int x, int y) const {
  float sx = windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1;
  float sy = windowH_ > 0 ? float(drawableH_) / float(windowH_) : 1;
  return {float(x) * sx, float(drawableH_) - float(y) * sy};
}

void GameWindow::Resize(int w, int h) {
  if (!window_) return;
  SDL_SetWindowSize(window_, w, h);
  UpdateDrawableSize();
}

void GameWindow::PumpEvents() {
  Engine& engine = Engine::Get();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine.RequestQuit(0); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // F11 and Alt+Enter switch between a window and full screen, on every screen.
        if (keepDisplay_ && (e.key.keysym.sym == SDLK_F11 ||
                             ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))) {
          // Key repeat is left out, so holding the key switches once. The break keeps the
          // shortcut's key press from reaching Input as well.
          if (e.type == SDL_KEYDOWN && !e.key.repeat) DisplaySettings::ToggleFullScreen();
          break;
        }
        if (std::string name = KeyName(e.key.keysym.sym); !name.empty()) Input::SetKey(name, e.type == SDL_KEYDOWN);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // One pad at a time: while one is open, further ones are ignored.
        if (!pad_) {
          pad_ = SDL_GameControllerOpen(e.cdevice.which);
          if (pad_) {
            // An added event carries a device index, but removal, button and axis events carry an
            // instance id, so the id is looked up here for comparing with them.
            padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
            const char* name = SDL_GameControllerName(pad_);
            Log::Info(std::string("Pad plugged in: ") + (name ? name : "unnamed") +
                      (SDL_GameControllerHasRumble(pad_) ? ", with rumble" : ""));
            Input::SetPadConnected(true);
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && e.cdevice.which == padId_) {
          Log::Info("Pad pulled out");
          ClosePad();
          Input::SetPadConnected(false);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.which == padId_)
          if (std::string name = PadButtonName(e.cbutton.button); !name.empty())
            Input::SetKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        // SDL's axis values run from -32768 to 32767, so full travel gives 1 on one side and a
        // hair past -1 on the other.
        if (e.caxis.which == padId_)
          if (std::string name = PadAxisName(e.caxis.axis); !name.empty()) Input::SetPadAxis(name, e.caxis.value / 32767.0f);
        break;
      case SDL_MOUSEMOTION: {
        Vector2 p = ToScreen(e.motion.x, e.motion.y);
        Input::SetMousePosition(p);
        events_.PointerMove(p);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        Vector2 p = ToScreen(e.button.x, e.button.y);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Left is 0, right is 1, and the middle and side buttons all become 2.
        int button = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : 2);
        Input::SetMousePosition(p);
        Input::SetMouseButton(button, down);
        // Only the left button presses and releases things through events_; the others reach Input
        // alone.
        if (button == 0) down ? events_.PointerDown(p) : events_.PointerUp(p);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        // The mouse state is in window units like the mouse events, so it goes through ToScreen
        // too.
        SDL_GetMouseState(&x, &y);
        events_.Scroll(ToScreen(x, y), static_cast<float>(e.wheel.y));
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          // SDL sends this for sizes set by the program as well as by the player, so a call to
          // Resize ends up here too.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateDrawableSize();
            NoteWindowPlace();
            break;
          case SDL_WINDOWEVENT_MOVED: NoteWindowPlace(); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SendApplicationFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: engine.SendApplicationFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: engine.SendApplicationPause(true); break;
          case SDL_WINDOWEVENT_RESTORED: engine.SendApplicationPause(false); break;
          default: break;
        }
        break;
      default: break;
    }
  }
  // Comes after the queue is empty, so a shortcut pressed in this batch takes effect in the same
  // call.
  FollowDisplayChoice();
}

// A changed choice (a key, the settings page) takes effect once, at the next frame.
void GameWindow::FollowDisplayChoice() {
  if (!keepDisplay_ || !window_ || displayChanges_ == DisplaySettings::changes()) return;
  // Noted before the attempt, so a switch that fails is logged once and not tried again at every
  // frame.
  displayChanges_ = DisplaySettings::changes();
  bool on = DisplaySettings::FullScreen();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Could not switch to ") + (on ? "full screen" : "a window") + ": " + SDL_GetError());
    return;
  }
  Log::Info(on ? "Full screen" : "In a window");
  UpdateDrawableSize();
  // The display answers a switch with a few size and place changes of its own, some of them
  // late (the full screen's size after the window came back): they are not the player's.
  settleUntil_ = SDL_GetTicks() + 1000;
}

// The window's size and place are kept only while it is a window: full screen is the desktop's.
void GameWindow::NoteWindowPlace() {
  // A maximised or minimised window is passed over as well, which leaves the last ordinary size
  // and place stored.
  if (!keepPlace_ || !window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
    return;
  // Until settleUntil_ nothing is stored. The macro compares by difference, so it still works when
  // the tick counter wraps round.
  if (!SDL_TICKS_PASSED(SDL_GetTicks(), settleUntil_)) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  DisplaySettings::StorePlace(x, y, w, h);
}

// Asks the display the window is on, or the first one without a window. A reported 144 is returned
// as it is; 0, 1000 or a failed query gives 60.
int GameWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 60;
  // Virtual displays report 0 or odd values; 60 is then the rate to keep to.
  return mode.refresh_rate >= 24 && mode.refresh_rate <= 500 ? mode.refresh_rate : 60;
}

void GameWindow::Present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

// Call before drawing the frame. With no framebuffer free, Target gives 0, so the renderer draws
// to the window as usual and false says there is nothing to read.
bool GameWindow::DrawForRead() {
  unsigned target = window_ ? readback_.Target(drawableW_, drawableH_) : 0;
  renderer_.SetTarget(target);
  return target != 0;
}

bool GameWindow::StartRead() {
  // Goes back to the window whether or not the frame can be sent; otherwise later frames would
  // keep landing in the read framebuffer.
  renderer_.SetTarget(0);
  return window_ && readback_.Start();
}

// Waits for the oldest frame sent, so calling it straight after StartRead gives up the time gained
// by drawing ahead.
bool GameWindow::TakeRead(Pixels& out) { return window_ && readback_.Take(out); }

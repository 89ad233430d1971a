#pragma once
// Reads drawn frames back without waiting for them. Mesa's software renderer draws a frame on its
// own threads after the calls that describe it have returned, and reading the window's own back
// buffer (or copying out of it) makes the game wait for that whole drawing. So frames that are
// read are drawn into framebuffers of their own, two in turn: Target gives the one the next frame
// goes into, Start sends that frame off to be drawn while the game goes on with the next, and
// Take, a frame later, waits for the oldest one sent and copies its pixels out, rows from the
// bottom as OpenGL keeps them. Needs the window's OpenGL context current on the calling thread;
// Release before the context goes.
struct Pixels;

class FrameReadback {
 public:
  static constexpr int kBuffers = 2;

  FrameReadback() = default;
  ~FrameReadback() = default;  // Release first: the framebuffers belong to the context
  FrameReadback(const FrameReadback&) = delete;
  FrameReadback& operator=(const FrameReadback&) = delete;

  // The framebuffer (colour and depth, `width` x `height`) to draw the next frame into; 0 when
  // every one holds a frame not yet taken, or none can be made.
  unsigned Target(int width, int height);
  // Sends the frame drawn into Target off to be read. False when there is no target to send.
  bool Start();
  // The oldest frame sent, into `out` (its buffer reused when it is of the size). False when
  // none is pending.
  bool Take(Pixels& out);
  int pending() const { return pending_; }
  void Release();

 private:
  struct Slot {
    unsigned framebuffer = 0, color = 0, depth = 0;
    void* fence = nullptr;  // GLsync
    int width = 0, height = 0;
  };
  Slot slots_[kBuffers];
  int next_ = 0;     // the slot Target hands out
  int pending_ = 0;  // sent and not yet taken
};

/*
 * Works a ring of slots, each with a framebuffer, its colour and depth buffers and a fence. Target
 * prepares the slot at next_, Start fences it and moves next_ on, and Take reads the slot pending_
 * places behind, so frames come out in the order they were sent.
 */
#include "platform/window/frame_readback.h"

#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/render/image_file.h"

unsigned FrameReadback::Target(int width, int height) {
  if (pending_ >= kBuffers || width <= 0 || height <= 0) return 0;
  Slot& s = slots_[next_];
  if (!s.framebuffer) {
    glGenFramebuffers(1, &s.framebuffer);
    glGenRenderbuffers(1, &s.color);
    glGenRenderbuffers(1, &s.depth);
  }
  // Storage is made only when the size differs from the slot's own, so a steady window reuses it
  // and after a resize each slot catches up on its turn.
  if (s.width != width || s.height != height) {
    glBindRenderbuffer(GL_RENDERBUFFER, s.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("No framebuffer to read frames back from (status " + std::to_string(status) + ")");
      return 0;
    }
    s.width = width;
    s.height = height;
  }
  return s.framebuffer;
}

bool FrameReadback::Start() {
  if (pending_ >= kBuffers) return false;
  Slot& s = slots_[next_];
  if (!s.framebuffer || s.width <= 0) return false;
  s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Hands the frame to the drawing threads now rather than when the next one fills their queue.
  glFlush();
  next_ = (next_ + 1) % kBuffers;
  ++pending_;
  return true;
}

bool FrameReadback::Take(Pixels& out) {
  if (pending_ == 0) return false;
  // The oldest slot: with next_ 0 and pending_ 1 it is (0 - 1 + 2) % 2 = 1. Adding kBuffers keeps
  // the sum from going negative.
  Slot& s = slots_[(next_ - pending_ + kBuffers) % kBuffers];
  --pending_;
  if (s.fence) {
    // Waits without a time limit until the commands before the fence are done.
    glClientWaitSync(static_cast<GLsync>(s.fence), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(static_cast<GLsync>(s.fence));
    s.fence = nullptr;
  }
  out.width = s.width;
  out.height = s.height;
  out.rgba.resize(std::size_t(s.width) * s.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

void FrameReadback::Release() {
  for (Slot& s : slots_) {
    if (s.fence) glDeleteSync(static_cast<GLsync>(s.fence));
    if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
    if (s.color) glDeleteRenderbuffers(1, &s.color);
    if (s.depth) glDeleteRenderbuffers(1, &s.depth);
    // Clears the names and the size, so a later Target builds the slot anew.
    s = Slot{};
  }
  next_ = pending_ = 0;
}

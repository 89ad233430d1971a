#pragma once
// Writes frames to an H.264 MP4 file (libavcodec/libavformat, the x264 encoder, yuv420p so
// every player reads it). Frames are RGBA, top row first, all of the size the file was opened
// with; odd sizes are trimmed by one pixel, as the encoder needs even ones.
#include <cstdint>
#include <memory>
#include <string>

struct Pixels;

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // False with `error` set when the file or the encoder cannot be opened.
  bool Open(const std::string& path, int width, int height, int fps, std::string& error);
  bool AddFrame(const Pixels& frame, std::string& error);
  // Flushes the encoder and finishes the file; false when that fails.
  bool Close(std::string& error);
  int framesWritten() const { return frames_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int frames_ = 0;
};

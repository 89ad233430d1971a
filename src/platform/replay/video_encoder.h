#pragma once
// Writes frames to an H.264 MP4 file (libavcodec/libavformat, the x264 encoder, yuv420p so
// every player reads it). Frames are RGBA, all of the size the file was opened with; odd sizes
// are trimmed by one pixel, as the encoder needs even ones. A frame is converted and encoded on
// the encoder's own thread while the caller draws the next one: AddFrame takes the frame's
// pixels and hands back a spent buffer of the same size in their place, so no frame allocates.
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

  // False with `error` set when the file or the encoder cannot be opened. Frames of another size
  // (`frameWidth` x `frameHeight`, 0: the clip's) are stretched to the clip's, smoothly.
  bool Open(const std::string& path, int width, int height, int fps, std::string& error, int frameWidth = 0,
            int frameHeight = 0);
  // Queues the frame (rows from the top, or from the bottom as OpenGL reads them back) and gives
  // `frame` a spent buffer to fill next. False once the encoder has failed; `error` says why.
  bool AddFrame(Pixels& frame, bool bottomRowFirst, std::string& error);
  // Encodes what is queued, flushes the encoder and finishes the file; false when that fails.
  bool Close(std::string& error);
  int framesWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int frames_ = 0;  // what the last clip wrote, once it is closed
};

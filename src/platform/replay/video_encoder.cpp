/*
 * Turns RGBA pictures into an H.264 MP4 on a worker thread. Open builds the whole libav chain and
 * starts the worker last; AddFrame moves pictures into a short queue, and the worker scales,
 * encodes and writes them. Close joins the worker before it flushes the encoder and writes the
 * trailer, so the libav objects are used by one thread at a time. A failure on the worker is
 * stored and reported by the next AddFrame or by Close.
 */
#include "platform/replay/video_encoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/render/image_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
std::string AvError(int code) {
  // Zeroed so that the text is an empty string if av_strerror fails without writing to it, as the
  // forwarder does when the library is absent.
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
}  // namespace

struct VideoEncoder::Impl {
  // Frames waiting for the encoder's thread; the drawing waits when this many are queued.
  static constexpr std::size_t kQueued = 2;
  struct Job {
    Pixels px;
    bool bottomRowFirst = false;
  };

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  int width = 0, height = 0;            // the clip's
  int frameWidth = 0, frameHeight = 0;  // the pictures it is given (the rows read of each)
  bool headerWritten = false;

  // Guards the queue, the spare buffers, both flags, the failure text and the frame count. The
  // libav objects above aren't covered: they belong to the worker from StartWorker until
  // StopWorker returns.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Job> queue;
  std::vector<Pixels> spare;  // buffers already encoded, handed back to the caller
  bool stopping = false;
  bool failed = false;
  std::string failure;
  int frames = 0;
  std::thread worker;

  // The worker must end first, because it uses everything freed below. Objects that a failed Open
  // never made are still null, which the libav free functions accept. The output file is closed
  // separately, since freeing the format context doesn't close it.
  ~Impl() {
    StopWorker();
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  void StartWorker() {
    worker = std::thread([this] { Work(); });
  }

  // Lets the thread encode what is queued, then waits for it to end.
  void StopWorker() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    changed.notify_all();
    // A worker that never started or was already joined isn't joinable, so Close and the
    // destructor can both come through here.
    if (worker.joinable()) worker.join();
  }

  void Work() {
    std::unique_lock<std::mutex> hold(lock);
    while (true) {
      changed.wait(hold, [&] { return stopping || !queue.empty(); });
      // Stopping alone doesn't end the loop: the thread leaves only when the queue is empty, so
      // frames already accepted are still handled.
      if (queue.empty()) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      // After a failure the remaining jobs are taken off the queue without encoding, and their
      // buffers still go back to the spares.
      bool skip = failed;
      int pts = frames;
      // Encoding runs unlocked so that AddFrame can queue the next picture meanwhile.
      hold.unlock();
      std::string error;
      bool ok = skip || Encode(job, pts, error);
      hold.lock();
      if (!ok && !failed) {
        failed = true;
        failure = error;
      }
      // Only encoded frames count, so timestamps have no gaps. The count is also the next
      // timestamp in units of 1/fps: at 30 fps, frame 30 is shown at one second.
      if (ok && !skip) ++frames;
      spare.push_back(std::move(job.px));
      changed.notify_all();
    }
  }

  bool Encode(const Job& job, int pts, std::string& error) {
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame its own copy in that case, so the scaling below can't alter a picture not yet encoded.
    int rc = av_frame_make_writable(frame);
    if (rc < 0) {
      error = "out of memory for the clip: " + AvError(rc);
      return false;
    }
    const Pixels& px = job.px;
    const int row = px.width * 4;
    // Rows from the bottom are read upwards: the picture's top row is the last one.
    const uint8_t* source[1] = {job.bottomRowFirst ? px.rgba.data() + std::size_t(px.height - 1) * row : px.rgba.data()};
    int stride[1] = {job.bottomRowFirst ? -row : row};
    sws_scale(scale, source, stride, 0, frameHeight, frame->data, frame->linesize);
    frame->pts = pts;
    return Drain(frame, error);
  }

  // Sends `input` (null: flush) and writes every packet the encoder has ready.
  bool Drain(AVFrame* input, std::string& error) {
    int rc = avcodec_send_frame(codec, input);
    if (rc < 0) {
      error = "encoder refused a frame: " + AvError(rc);
      return false;
    }
    while (true) {
      rc = avcodec_receive_packet(codec, packet);
      // Neither code is an error: EAGAIN means the encoder wants more input before it gives
      // another packet, and EOF ends a flush.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        error = "encoding failed: " + AvError(rc);
        return false;
      }
      // The muxer may have changed the stream's time base when the header was written, so
      // timestamps are converted from the codec's units.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) {
        error = "cannot write the clip: " + AvError(rc);
        return false;
      }
    }
  }
};

VideoEncoder::VideoEncoder() = default;
// Defined here, where Impl is a complete type, as unique_ptr needs to delete it. Destroying an
// open encoder still runs the queued frames but writes no trailer; that is left to Close.
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Open(const std::string& path, int width, int height, int fps, std::string& error, int frameWidth,
                        int frameHeight) {
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  frames_ = 0;
  // Clearing the lowest bit rounds down to even: 1281 becomes 1280.
  m.width = width & ~1;
  m.height = height & ~1;
  // Compared with the size asked for, not the trimmed one: frames of 1281x721 for a clip of
  // 1281x721 lose their last column and row instead of being rescaled to 1280x720.
  const bool stretched = frameWidth > 0 && frameHeight > 0 && (frameWidth != width || frameHeight != height);
  m.frameWidth = stretched ? frameWidth : m.width;
  m.frameHeight = stretched ? frameHeight : m.height;
  if (m.width < 2 || m.height < 2 || fps <= 0) {
    error = "the clip needs a picture of at least 2x2 pixels";
    return false;
  }
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) {
    error = "this machine's libavcodec has no H.264 encoder";
    return false;
  }
  int rc = avformat_alloc_output_context2(&m.format, nullptr, "mp4", path.c_str());
  if (rc < 0 || !m.format) {
    error = "cannot make an MP4 file: " + AvError(rc);
    return false;
  }
  m.stream = avformat_new_stream(m.format, nullptr);
  m.codec = avcodec_alloc_context3(h264);
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  if (!m.stream || !m.codec || !m.frame || !m.packet) {
    error = "out of memory for the clip";
    return false;
  }
  m.codec->width = m.width;
  m.codec->height = m.height;
  m.codec->time_base = AVRational{1, fps};
  m.codec->framerate = AVRational{fps, 1};
  m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // A keyframe at least every two seconds, which bounds how far a player must decode after a seek.
  m.codec->gop_size = fps * 2;
  m.codec->max_b_frames = 2;
  // Must be set before the codec is opened: MP4 keeps the H.264 parameter sets in its header, not
  // in the stream.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(m.codec->priv_data, "preset", "veryfast", 0);
  av_opt_set(m.codec->priv_data, "crf", "23", 0);
  if ((rc = avcodec_open2(m.codec, h264, nullptr)) < 0) {
    error = "cannot start the H.264 encoder: " + AvError(rc);
    return false;
  }
  // Comes after avcodec_open2, which fills in the header data copied here.
  avcodec_parameters_from_context(m.stream->codecpar, m.codec);
  m.stream->time_base = m.codec->time_base;
  m.stream->avg_frame_rate = m.codec->framerate;
  if ((rc = avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = "cannot write " + path + ": " + AvError(rc);
    return false;
  }
  if ((rc = avformat_write_header(m.format, nullptr)) < 0) {
    error = "cannot write the clip's header: " + AvError(rc);
    return false;
  }
  m.headerWritten = true;
  m.frame->format = m.codec->pix_fmt;
  m.frame->width = m.width;
  m.frame->height = m.height;
  if ((rc = av_frame_get_buffer(m.frame, 0)) < 0) {
    error = "out of memory for the clip: " + AvError(rc);
    return false;
  }
  m.scale = sws_getContext(m.frameWidth, m.frameHeight, AV_PIX_FMT_RGBA, m.width, m.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                           nullptr, nullptr, nullptr);
  if (!m.scale) {
    error = "cannot convert pictures for the clip";
    return false;
  }
  m.StartWorker();
  return true;
}

bool VideoEncoder::AddFrame(Pixels& px, bool bottomRowFirst, std::string& error) {
  if (!impl_ || !impl_->headerWritten) {
    error = "the clip is not open";
    return false;
  }
  Impl& m = *impl_;
  // Larger pictures are accepted and cropped to the expected size; the width is widened to size_t
  // first so the product doesn't overflow an int.
  if (px.width < m.frameWidth || px.height < m.frameHeight || px.rgba.size() < std::size_t(px.width) * px.height * 4) {
    error = "a frame is smaller than the clip";
    return false;
  }
  std::unique_lock<std::mutex> hold(m.lock);
  // Blocks while two pictures are waiting. A failure also ends the wait, so the caller gets the
  // stored reason.
  m.changed.wait(hold, [&] { return m.failed || m.queue.size() < Impl::kQueued; });
  if (m.failed) {
    error = m.failure;
    return false;
  }
  m.queue.push_back({std::move(px), bottomRowFirst});
  // Until the worker has returned a buffer there is no spare, and the caller gets an empty Pixels
  // to size itself.
  px = Pixels{};
  if (!m.spare.empty()) {
    px = std::move(m.spare.back());
    m.spare.pop_back();
  }
  m.changed.notify_all();
  return true;
}

int VideoEncoder::framesWritten() const {
  if (!impl_) return frames_;
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->frames;
}

bool VideoEncoder::Close(std::string& error) {
  if (!impl_) return true;
  bool ok = true;
  if (impl_->headerWritten) {
    impl_->StopWorker();
    if (impl_->failed) {
      error = impl_->failure;
      ok = false;
    }
    // The flush and the trailer are tried even after a failure, but `error` keeps the first
    // reason.
    std::string flushError;
    if (!impl_->Drain(nullptr, flushError) && ok) {
      error = flushError;
      ok = false;
    }
    int rc = av_write_trailer(impl_->format);
    if (rc < 0 && ok) {
      error = "cannot finish the clip: " + AvError(rc);
      ok = false;
    }
  }
  // Saved before Impl goes, so framesWritten still answers after Close.
  frames_ = impl_->frames;
  impl_.reset();
  return ok;
}

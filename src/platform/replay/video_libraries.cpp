// The video libraries (libavcodec, libavformat, libswscale, libavutil) are opened the first time
// a clip is made, not when the game starts: a game that never makes one never maps them, nor the
// hundred codec libraries they bring. Each libav function the clip encoder calls is defined here
// and forwards to the library's own; one the encoder starts to call needs a line below (the link
// names it until then). Without the libraries every call fails the way libav reports a failure:
// a null pointer or an error code, and one log line says why.
#include <dlfcn.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

enum Library { kCodec, kFormat, kScale, kUtil, kLibraryCount };

void* Symbol(Library library, const char* name) {
  static std::once_flag opened;
  static void* handles[kLibraryCount] = {};
  std::call_once(opened, [] {
    // The versions the game was built against.
    const std::string files[kLibraryCount] = {
        "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR), "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
        "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR), "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR)};
    for (int i = 0; i < kLibraryCount; ++i) {
      handles[i] = dlopen(files[i].c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handles[i]) Log::Error("Video library " + files[i] + " couldn't be loaded (" + dlerror() + "); no clips can be made");
    }
  });
  void* symbol = handles[library] ? dlsym(handles[library], name) : nullptr;
  if (handles[library] && !symbol) Log::Error(std::string("Video library function ") + name + " is missing");
  return symbol;
}

constexpr int kUnavailable = AVERROR(ENOSYS);

}  // namespace

// Defines `name` (as libav's header declares it) to call the library's function, or to give
// `failure` without it.
#define FORWARD(library, result, name, params, args, failure)                             \
  result name params {                                                                    \
    static const auto real = reinterpret_cast<decltype(&name)>(Symbol(library, #name)); \
    if (!real) return failure;                                                            \
    return real args;                                                                     \
  }
#define NOTHING

extern "C" {

FORWARD(kUtil, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size), kUnavailable)
FORWARD(kUtil, int, av_opt_set, (void* obj, const char* name, const char* val, int search_flags),
        (obj, name, val, search_flags), kUnavailable)
FORWARD(kUtil, AVFrame*, av_frame_alloc, (void), (), nullptr)
FORWARD(kUtil, void, av_frame_free, (AVFrame * *frame), (frame), NOTHING)
FORWARD(kUtil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align), kUnavailable)
FORWARD(kUtil, int, av_frame_make_writable, (AVFrame * frame), (frame), kUnavailable)

FORWARD(kCodec, const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name), nullptr)
FORWARD(kCodec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id), nullptr)
FORWARD(kCodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec), nullptr)
FORWARD(kCodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx), NOTHING)
FORWARD(kCodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
        (avctx, codec, options), kUnavailable)
FORWARD(kCodec, int, avcodec_parameters_from_context, (AVCodecParameters * par, const AVCodecContext* codec), (par, codec),
        kUnavailable)
FORWARD(kCodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame), (avctx, frame), kUnavailable)
FORWARD(kCodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt), (avctx, avpkt), kUnavailable)
FORWARD(kCodec, AVPacket*, av_packet_alloc, (void), (), nullptr)
FORWARD(kCodec, void, av_packet_free, (AVPacket * *pkt), (pkt), NOTHING)
FORWARD(kCodec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst), NOTHING)

FORWARD(kFormat, int, avformat_alloc_output_context2,
        (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename),
        (ctx, oformat, format_name, filename), kUnavailable)
FORWARD(kFormat, void, avformat_free_context, (AVFormatContext * s), (s), NOTHING)
FORWARD(kFormat, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c), nullptr)
FORWARD(kFormat, int, avformat_write_header, (AVFormatContext * s, AVDictionary** options), (s, options), kUnavailable)
FORWARD(kFormat, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt), kUnavailable)
FORWARD(kFormat, int, av_write_trailer, (AVFormatContext * s), (s), kUnavailable)
FORWARD(kFormat, int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags), kUnavailable)
FORWARD(kFormat, int, avio_closep, (AVIOContext * *s), (s), kUnavailable)

FORWARD(kScale, struct SwsContext*, sws_getContext,
        (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags,
         SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
        (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param), nullptr)
FORWARD(kScale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext), NOTHING)
FORWARD(kScale, int, sws_scale,
        (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH,
         uint8_t* const dst[], const int dstStride[]),
        (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride), kUnavailable)

}  // extern "C"

#pragma once
// The media core's own view of FFmpeg: owning handles and error texts, shared by the input and the
// writers. Not for the tools; they see only Picture, Sound and the input and writer classes.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace qv::media::ff {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputFormatCloser {
    void operator()(AVFormatContext* c) const;
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using OutputFormat = std::unique_ptr<AVFormatContext, OutputFormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;
using Scaler = std::unique_ptr<SwsContext, SwsCloser>;
using Resampler = std::unique_ptr<SwrContext, SwrCloser>;

// FFmpeg's text for an error code, without a final full stop.
std::string ErrorText(int code);

// FFmpeg logs only real trouble, and not onto the tools' report.
void Quiet();

// Opens a file (a program path) and reads its stream information; false with a report line that
// names the file and says why. A name holding "%" is one file, never a numbered pattern.
bool OpenInputFile(const std::string& name, Format& format, std::string& error);

} // namespace qv::media::ff

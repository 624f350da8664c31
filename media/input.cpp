// The FFmpeg input: pictures and sound of files, sequences and list files, one at a time.
#include "media/input.h"

#include "media/ffmpeg.h"
#include "media/giftable.h"
#include "media/qrvsource.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qv::media {

namespace {

// swscale's vector code may store a few bytes past the last pixel of a tightly packed picture, so
// it scales into a buffer with room to spare and the picture takes the exact bytes from there.
void ScaleToRgb(SwsContext* scaler, const uint8_t* const src[4], const int srcStride[4],
                int srcHeight, int width, int height, std::vector<uint8_t>& rgb,
                std::vector<uint8_t>& scratch) {
    constexpr size_t kSlack = 64;
    const size_t bytes = size_t(width) * size_t(height) * 3;
    scratch.resize(bytes + kSlack);
    uint8_t* dst[4] = {scratch.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width * 3, 0, 0, 0};
    sws_scale(scaler, src, srcStride, 0, srcHeight, dst, dstStride);
    // The same slack behind the picture, for when it is itself scaled as a source.
    rgb.reserve(bytes + kSlack);
    rgb.assign(scratch.begin(), scratch.begin() + std::ptrdiff_t(bytes));
}

QrvReader& QrvReaderSlot() {
    static QrvReader reader = CodecQrvReader();
    return reader;
}

std::string LowerExt(const std::string& name) {
    return plat::ToLower(plat::ExtractFileExt(name));
}

bool IsQrvName(const std::string& name) {
    return LowerExt(name) == ".qrv";
}

bool IsStillPictureName(const std::string& name) {
    static const char* const kStill[] = {".bmp",  ".jpg", ".jpeg", ".tga", ".pcx", ".tif",
                                         ".tiff", ".png", ".psd",  ".sgi", ".pct", ".mac"};
    const std::string ext = LowerExt(name);
    return std::any_of(std::begin(kStill), std::end(kStill),
                       [&](const char* e) { return ext == e; });
}

// A file that must exist before FFmpeg is asked; its own words are poor for a missing file.
bool CheckReadable(const std::string& name, std::string& host, std::string& error) {
    if (plat::DirectoryExists(name)) {
        error = "Error, " + name + " is a directory, not a file.";
        return false;
    }
    host = plat::HostPath(name);
    if (host.empty() || !plat::FileExists(name)) {
        error = "Error, cannot find " + name + ".";
        return false;
    }
    return true;
}

std::string OpenFailure(const std::string& name, int code) {
    if (code == AVERROR_INVALIDDATA)
        return "Error, cannot read " + name +
               ": it is no picture, video or sound file of a known type, or it is damaged.";
    return "Error, cannot read " + name + ": " + ff::ErrorText(code) + ".";
}

// Opens a file with FFmpeg. A single picture must never be taken for a numbered pattern, even
// when its name holds a "%".
bool OpenFormat(const std::string& name, ff::Format& format, std::string& error) {
    ff::Quiet();
    std::string host;
    if (!CheckReadable(name, host, error)) return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pattern_type", "none", 0);
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, host.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = OpenFailure(name, rc);
        return false;
    }
    format.reset(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        error = OpenFailure(name, rc);
        return false;
    }
    return true;
}

bool OpenDecoder(const std::string& name, AVStream* stream, ff::Codec& codec, std::string& error) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = "Error, cannot read " + name + ": its " +
                (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? "sound" : "pictures") +
                " are coded in a way that cannot be decoded here (" +
                avcodec_get_name(stream->codecpar->codec_id) + ").";
        return false;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec) {
        error = "Error, cannot read " + name + ": out of memory.";
        return false;
    }
    avcodec_parameters_to_context(codec.get(), stream->codecpar);
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = 0;
    int rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
        error = "Error, cannot read " + name + ": " + ff::ErrorText(rc) + ".";
        return false;
    }
    return true;
}

// Pulls decoded frames of one stream: packets are read and sent as the decoder asks for them.
class Decoder {
public:
    Decoder(AVFormatContext* format, AVCodecContext* codec, int stream)
        : format_(format), codec_(codec), stream_(stream), packet_(av_packet_alloc()) {}

    // 1 a frame, 0 the end, -1 a failure with `error`.
    int Receive(AVFrame* frame, const std::string& name, std::string& error) {
        for (;;) {
            int rc = avcodec_receive_frame(codec_, frame);
            if (rc == 0) return 1;
            if (rc == AVERROR_EOF) return 0;
            if (rc != AVERROR(EAGAIN)) return Fail(name, rc, error);
            if (flushed_) return 0;
            rc = av_read_frame(format_, packet_.get());
            if (rc == AVERROR_EOF) {
                flushed_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (rc < 0) return Fail(name, rc, error);
            if (packet_->stream_index == stream_) {
                rc = avcodec_send_packet(codec_, packet_.get());
                // A damaged packet in the middle is dropped, as players do.
                if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN)) {
                    av_packet_unref(packet_.get());
                    return Fail(name, rc, error);
                }
            }
            av_packet_unref(packet_.get());
        }
    }

private:
    static int Fail(const std::string& name, int rc, std::string& error) {
        error = "Error, cannot read " + name + ": " + ff::ErrorText(rc) + ".";
        return -1;
    }

    AVFormatContext* format_;
    AVCodecContext* codec_;
    int stream_;
    ff::Packet packet_;
    bool flushed_ = false;
};

// The frame count an FLC or FLI header promises. The file may end with a ring frame (the last
// picture back to the first, for looping players) that is not one of the animation's pictures.
std::optional<int64_t> FlicFrames(const std::string& host) {
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return std::nullopt;
    unsigned char header[8] = {};
    size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (n < 8) return std::nullopt;
    const int magic = header[4] | header[5] << 8;
    if (magic != 0xAF11 && magic != 0xAF12) return std::nullopt;
    return header[6] | header[7] << 8;
}

std::optional<GifTable> GifColourTable(const std::string& host) {
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return std::nullopt;
    uint8_t head[kGifTableBytes] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return ReadGifTable(head, n);
}

class FfPictures final : public PictureSource {
public:
    static std::unique_ptr<FfPictures> Open(const std::string& name, std::string& error) {
        std::unique_ptr<FfPictures> self(new FfPictures(name));
        if (!OpenFormat(name, self->format_, error)) return nullptr;
        int stream =
            av_find_best_stream(self->format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) {
            error = "Error, " + name + " holds no pictures.";
            return nullptr;
        }
        self->stream_ = self->format_->streams[stream];
        if (!OpenDecoder(name, self->stream_, self->codec_, error)) return nullptr;
        if (self->codec_->width <= 0 || self->codec_->height <= 0) {
            error = "Error, cannot read " + name + ": its pictures have no size.";
            return nullptr;
        }
        self->decoder_ = std::make_unique<Decoder>(self->format_.get(), self->codec_.get(), stream);
        self->frame_.reset(av_frame_alloc());
        const std::string demuxer = self->format_->iformat->name;
        self->still_ = demuxer == "image2" ||
                       (demuxer.size() > 5 && demuxer.compare(demuxer.size() - 5, 5, "_pipe") == 0);
        if (demuxer == "flic") self->limit_ = FlicFrames(plat::HostPath(name));
        if (self->codec_->codec_id == AV_CODEC_ID_GIF)
            self->gifTable_ = GifColourTable(plat::HostPath(name));
        return self;
    }

    int Width() const override { return codec_->width; }
    int Height() const override { return codec_->height; }
    std::optional<Rational> FrameRate() const override {
        if (still_) return std::nullopt;
        AVRational r = stream_->avg_frame_rate;
        if (r.num <= 0 || r.den <= 0) r = stream_->r_frame_rate;
        if (r.num <= 0 || r.den <= 0) return std::nullopt;
        return Rational{r.num, r.den};
    }
    std::optional<int64_t> FrameCount() const override {
        if (still_) return 1;
        if (limit_) return *limit_;
        if (stream_->nb_frames > 0) return stream_->nb_frames;
        return std::nullopt;
    }
    bool PaletteSource() const override {
        return codec_->pix_fmt == AV_PIX_FMT_PAL8 || gifTable_.has_value();
    }

    bool Next(Picture& picture, std::string& error) override {
        error.clear();
        if (limit_ && given_ >= *limit_) return false;
        int rc = decoder_->Receive(frame_.get(), name_, error);
        if (rc <= 0) return false;
        bool ok = Convert(picture, error);
        av_frame_unref(frame_.get());
        if (ok) ++given_;
        return ok;
    }

private:
    explicit FfPictures(std::string name) : name_(std::move(name)) {}

    bool Convert(Picture& picture, std::string& error) {
        const AVFrame* f = frame_.get();
        const int w = f->width, h = f->height;
        picture.width = w;
        picture.height = h;
        picture.rgb.resize(size_t(w) * size_t(h) * 3);
        if (f->format == AV_PIX_FMT_PAL8) {
            // The indices and the palette as they stand, so that they can be copied exactly.
            picture.hasPalette = true;
            picture.indices.resize(size_t(w) * size_t(h));
            const auto* pal = reinterpret_cast<const uint32_t*>(f->data[1]);
            for (int i = 0; i < 256; ++i)
                picture.palette[i] =
                    Rgb{uint8_t(pal[i] >> 16), uint8_t(pal[i] >> 8), uint8_t(pal[i])};
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = f->data[0] + ptrdiff_t(y) * f->linesize[0];
                uint8_t* idx = picture.indices.data() + size_t(y) * size_t(w);
                uint8_t* rgb = picture.rgb.data() + size_t(y) * size_t(w) * 3;
                std::memcpy(idx, src, size_t(w));
                for (int x = 0; x < w; ++x) {
                    const Rgb& c = picture.palette[src[x]];
                    rgb[3 * x] = c.r;
                    rgb[3 * x + 1] = c.g;
                    rgb[3 * x + 2] = c.b;
                }
            }
            return true;
        }
        picture.hasPalette = false;
        picture.indices.clear();
        if (gifTable_ && f->format == AV_PIX_FMT_BGRA && GifIndices(picture)) return true;
        scaler_.reset(sws_getCachedContext(scaler_.release(), w, h, AVPixelFormat(f->format), w, h,
                                           AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                                           nullptr));
        if (!scaler_) {
            error = "Error, cannot read " + name_ + ": its pictures cannot be turned into colour.";
            return false;
        }
        ScaleToRgb(scaler_.get(), f->data, f->linesize, h, w, h, picture.rgb, scaled_);
        return true;
    }

    // FFmpeg decodes GIF pictures to BGRA. Their colours are looked up in the file's global
    // colour table again, so that the indices and palette come out as the file holds them;
    // a picture with colours of its own (a local table) stays true colour.
    bool GifIndices(Picture& picture) {
        const AVFrame* f = frame_.get();
        const int w = f->width, h = f->height;
        picture.palette = gifTable_->palette;
        picture.indices.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = f->data[0] + ptrdiff_t(y) * f->linesize[0];
            uint8_t* rgb = picture.rgb.data() + size_t(y) * size_t(w) * 3;
            uint8_t* idx = picture.indices.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x, src += 4) {
                const uint32_t colour = uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
                int index = src[3] == 0 && gifTable_->transparent >= 0 ? gifTable_->transparent
                                                                       : gifTable_->Find(colour);
                if (index < 0) {
                    picture.indices.clear();
                    return false;
                }
                idx[x] = uint8_t(index);
                const Rgb& c = picture.palette[size_t(index)];
                rgb[3 * x] = c.r;
                rgb[3 * x + 1] = c.g;
                rgb[3 * x + 2] = c.b;
            }
        }
        picture.hasPalette = true;
        return true;
    }

    std::string name_;
    ff::Format format_;
    ff::Codec codec_;
    ff::Frame frame_;
    ff::Scaler scaler_;
    std::vector<uint8_t> scaled_; // swscale's output, with room to spare
    AVStream* stream_ = nullptr;
    std::unique_ptr<Decoder> decoder_;
    std::optional<GifTable> gifTable_;
    bool still_ = false;
    std::optional<int64_t> limit_;
    int64_t given_ = 0;
};

std::unique_ptr<PictureSource> OpenPictureSource(const std::string& name, std::string& error) {
    if (IsQrvName(name)) {
        const QrvReader& reader = QrvReaderSlot();
        if (!reader.pictures) {
            error = "Error, cannot read " + name + ": this build has no reader for Quarver files.";
            return nullptr;
        }
        std::string host;
        if (!CheckReadable(name, host, error)) return nullptr;
        return reader.pictures(name, error);
    }
    return FfPictures::Open(name, error);
}

// ---------------------------------------------------------------------------------------------
// Sound.

constexpr int kPieceFrames = 8192;

// Converts interleaved 16-bit sound from one rate and channel count to another.
class SoundConverter {
public:
    bool Setup(AVChannelLayout& inLayout, AVSampleFormat inFormat, int inRate, int outRate,
               int outChannels) {
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels);
        SwrContext* raw = nullptr;
        int rc = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout,
                                     inFormat, inRate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || !raw) return false;
        swr_.reset(raw);
        outRate_ = outRate;
        outChannels_ = outChannels;
        inRate_ = inRate;
        return swr_init(raw) >= 0;
    }
    bool Ready() const { return bool(swr_); }

    // Appends the converted sound of `count` input frames (nullptr: the rest kept inside).
    bool Convert(const uint8_t* const* in, int count, std::vector<int16_t>& out) {
        const int room = int(av_rescale_rnd(swr_get_delay(swr_.get(), inRate_) + count, outRate_,
                                            inRate_, AV_ROUND_UP)) +
                         16;
        const size_t before = out.size();
        out.resize(before + size_t(room) * size_t(outChannels_));
        uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + before);
        int got = swr_convert(swr_.get(), &dst, room, const_cast<const uint8_t**>(in), count);
        if (got < 0) {
            out.resize(before);
            return false;
        }
        out.resize(before + size_t(got) * size_t(outChannels_));
        return true;
    }

private:
    ff::Resampler swr_;
    int inRate_ = 0, outRate_ = 0, outChannels_ = 0;
};

std::vector<int> AudioStreams(AVFormatContext* format) {
    std::vector<int> streams;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streams.push_back(int(i));
    return streams;
}

bool TrackFor(const std::string& name, AVFormatContext* format, int track, int& stream,
              std::string& error) {
    std::vector<int> streams = AudioStreams(format);
    if (streams.empty()) {
        error = "Error, " + name + " holds no sound.";
        return false;
    }
    if (track < 0 || size_t(track) >= streams.size()) {
        error = "Error, " + name + " has no sound track " + std::to_string(track + 1) +
                " (it has " + std::to_string(streams.size()) + ").";
        return false;
    }
    stream = streams[size_t(track)];
    return true;
}

// One sound track of a file, decoded and converted straight to the rate and channels asked for.
class FfSound final : public SoundSource {
public:
    static std::unique_ptr<FfSound> Open(const std::string& name, int track, int rate, int channels,
                                         std::string& error) {
        std::unique_ptr<FfSound> self(new FfSound(name));
        if (!OpenFormat(name, self->format_, error)) return nullptr;
        int stream = 0;
        if (!TrackFor(name, self->format_.get(), track, stream, error)) return nullptr;
        self->stream_ = self->format_->streams[stream];
        if (!OpenDecoder(name, self->stream_, self->codec_, error)) return nullptr;
        const AVCodecContext* c = self->codec_.get();
        if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) {
            error = "Error, cannot read " + name + ": its sound has no rate or no channels.";
            return nullptr;
        }
        self->source_.rate = c->sample_rate;
        self->source_.channels = c->ch_layout.nb_channels;
        self->source_.bits =
            (c->sample_fmt == AV_SAMPLE_FMT_U8 || c->sample_fmt == AV_SAMPLE_FMT_U8P) ? 8 : 16;
        self->out_.rate = rate > 0 ? rate : self->source_.rate;
        self->out_.channels = channels > 0 ? channels : std::min(self->source_.channels, 2);
        self->out_.bits = self->source_.bits;
        self->decoder_ = std::make_unique<Decoder>(self->format_.get(), self->codec_.get(), stream);
        self->frame_.reset(av_frame_alloc());
        // The video's rate, for list entries that cut the sound by frame numbers.
        int video =
            av_find_best_stream(self->format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            AVRational r = self->format_->streams[video]->avg_frame_rate;
            if (r.num > 0 && r.den > 0) self->videoRate_ = Rational{r.num, r.den};
        }
        return self;
    }

    SoundFormat Source() const { return source_; }
    std::optional<Rational> VideoRate() const { return videoRate_; }
    SoundFormat Format() const override { return out_; }
    std::optional<int64_t> Frames() const override {
        double seconds = 0;
        if (stream_->duration > 0 && stream_->duration != AV_NOPTS_VALUE)
            seconds = double(stream_->duration) * av_q2d(stream_->time_base);
        else if (format_->duration > 0)
            seconds = double(format_->duration) / AV_TIME_BASE;
        if (seconds <= 0) return std::nullopt;
        return int64_t(seconds * out_.rate + 0.5);
    }

    bool Next(Sound& piece, std::string& error) override {
        error.clear();
        piece.rate = out_.rate;
        piece.channels = out_.channels;
        piece.samples.clear();
        while (!done_ && piece.samples.size() < size_t(kPieceFrames) * size_t(out_.channels)) {
            int rc = decoder_->Receive(frame_.get(), name_, error);
            if (rc < 0) return false;
            if (rc == 0) {
                done_ = true;
                if (converter_.Ready() && !converter_.Convert(nullptr, 0, piece.samples))
                    return Failed(error);
                break;
            }
            if (!converter_.Ready()) {
                AVChannelLayout layout;
                if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                    av_channel_layout_default(&layout, frame_->ch_layout.nb_channels);
                else
                    av_channel_layout_copy(&layout, &frame_->ch_layout);
                bool ok = converter_.Setup(layout, AVSampleFormat(frame_->format),
                                           frame_->sample_rate, out_.rate, out_.channels);
                av_channel_layout_uninit(&layout);
                if (!ok) return Failed(error);
            }
            bool ok = converter_.Convert(frame_->extended_data, frame_->nb_samples, piece.samples);
            av_frame_unref(frame_.get());
            if (!ok) return Failed(error);
        }
        return !piece.samples.empty();
    }

private:
    explicit FfSound(std::string name) : name_(std::move(name)) {}
    bool Failed(std::string& error) const {
        error = "Error, cannot convert the sound of " + name_ + ".";
        return false;
    }

    std::string name_;
    ff::Format format_;
    ff::Codec codec_;
    ff::Frame frame_;
    AVStream* stream_ = nullptr;
    std::unique_ptr<Decoder> decoder_;
    SoundConverter converter_;
    SoundFormat source_, out_;
    std::optional<Rational> videoRate_;
    bool done_ = false;
};

// Bytes read as sound as they stand: 8-bit data unsigned, 16-bit signed little-endian.
class RawSound final : public SoundSource {
public:
    static std::unique_ptr<RawSound> Open(const std::string& name, const RawLayout& layout,
                                          std::string& error) {
        std::string host;
        if (!CheckReadable(name, host, error)) return nullptr;
        if ((layout.bits != 8 && layout.bits != 16) ||
            (layout.channels != 1 && layout.channels != 2) || layout.rate <= 0) {
            error = "Error, cannot read " + name +
                    " as raw sound: the layout is not one of "
                    "8 or 16 bit, mono or stereo.";
            return nullptr;
        }
        std::unique_ptr<RawSound> self(new RawSound);
        self->file_ = std::fopen(host.c_str(), "rb");
        if (!self->file_) {
            error = "Error, cannot read " + name + ": " + std::strerror(errno) + ".";
            return nullptr;
        }
        self->layout_ = layout;
        uint64_t size = plat::GetFileSize(name).value_or(0);
        uint64_t left = size > layout.skipBytes ? size - layout.skipBytes : 0;
        self->frames_ = int64_t(left / uint64_t(layout.bits / 8 * layout.channels));
        if (layout.skipBytes > 0 &&
            fseeko(self->file_, off_t(std::min(layout.skipBytes, size)), SEEK_SET) != 0) {
            error = "Error, cannot read " + name + ": " + std::strerror(errno) + ".";
            return nullptr;
        }
        return self;
    }
    ~RawSound() override {
        if (file_) std::fclose(file_);
    }

    SoundFormat Format() const override {
        return SoundFormat{layout_.rate, layout_.channels, layout_.bits};
    }
    std::optional<int64_t> Frames() const override { return frames_; }

    bool Next(Sound& piece, std::string& error) override {
        error.clear();
        piece.rate = layout_.rate;
        piece.channels = layout_.channels;
        piece.samples.clear();
        const int64_t want = std::min<int64_t>(kPieceFrames, frames_ - given_);
        if (want <= 0) return false;
        const size_t bytesPerSample = size_t(layout_.bits / 8);
        const size_t samples = size_t(want) * size_t(layout_.channels);
        std::vector<uint8_t> bytes(samples * bytesPerSample);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), file_) / bytesPerSample;
        got -= got % size_t(layout_.channels);
        piece.samples.resize(got);
        for (size_t i = 0; i < got; ++i)
            piece.samples[i] = layout_.bits == 8
                                   ? int16_t((int(bytes[i]) - 128) * 256)
                                   : int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        given_ += int64_t(got / size_t(layout_.channels));
        if (got == 0) given_ = frames_; // the file became shorter while it was read
        return got > 0;
    }

private:
    std::FILE* file_ = nullptr;
    RawLayout layout_;
    int64_t frames_ = 0;
    int64_t given_ = 0;
};

// Another source's sound at another rate or channel count.
class ConvertedSound final : public SoundSource {
public:
    ConvertedSound(std::unique_ptr<SoundSource> inner, int rate, int channels)
        : inner_(std::move(inner)) {
        in_ = inner_->Format();
        out_ = SoundFormat{rate, channels, in_.bits};
    }
    SoundFormat Format() const override { return out_; }
    std::optional<int64_t> Frames() const override {
        auto frames = inner_->Frames();
        if (!frames || in_.rate <= 0) return std::nullopt;
        return av_rescale(*frames, out_.rate, in_.rate);
    }
    bool Next(Sound& piece, std::string& error) override {
        piece.rate = out_.rate;
        piece.channels = out_.channels;
        piece.samples.clear();
        if (!converter_.Ready()) {
            AVChannelLayout layout;
            av_channel_layout_default(&layout, in_.channels);
            bool ok =
                converter_.Setup(layout, AV_SAMPLE_FMT_S16, in_.rate, out_.rate, out_.channels);
            av_channel_layout_uninit(&layout);
            if (!ok) {
                error = "Error, cannot convert the sound.";
                return false;
            }
        }
        while (!done_ && piece.samples.empty()) {
            Sound in;
            if (!inner_->Next(in, error)) {
                if (!error.empty()) return false;
                done_ = true;
                converter_.Convert(nullptr, 0, piece.samples);
                break;
            }
            const uint8_t* data = reinterpret_cast<const uint8_t*>(in.samples.data());
            if (!converter_.Convert(&data, int(in.Frames()), piece.samples)) {
                error = "Error, cannot convert the sound.";
                return false;
            }
        }
        return !piece.samples.empty();
    }

private:
    std::unique_ptr<SoundSource> inner_;
    SoundFormat in_, out_;
    SoundConverter converter_;
    bool done_ = false;
};

} // namespace

namespace ff {
bool OpenInputFile(const std::string& name, Format& format, std::string& error) {
    return OpenFormat(name, format, error);
}
} // namespace ff

void SetQrvReader(QrvReader reader) {
    QrvReaderSlot() = std::move(reader);
}

std::optional<int> CountSoundTracks(const std::string& name, std::string& error) {
    if (IsQrvName(name)) {
        const QrvReader& reader = QrvReaderSlot();
        if (!reader.soundTracks) {
            error = "Error, cannot read " + name + ": this build has no reader for Quarver files.";
            return std::nullopt;
        }
        return reader.soundTracks(name, error);
    }
    ff::Format format;
    if (!OpenFormat(name, format, error)) return std::nullopt;
    return int(AudioStreams(format.get()).size());
}

// ---------------------------------------------------------------------------------------------
// PictureInput

struct PictureInput::State {
    std::string arg;
    std::vector<InputPart> parts;
    PictureOptions options;
    size_t partIndex = 0;
    std::unique_ptr<PictureSource> source; // of parts[partIndex]
    int64_t partFrame = 0;                 // frames read of the current part
    int64_t partGiven = 0;                 // of them within its own range
    int64_t wholeFrame = 0;                // frames of the whole input within the part ranges
    int64_t delivered = 0;
    int sourceWidth = 0, sourceHeight = 0;
    Crop crop; // resolved: inside the picture, width and height set
    std::optional<Rational> rate;
    std::optional<int64_t> count;
    bool palette = false;
    ff::Scaler scaler;
    Picture scratch;
    std::vector<uint8_t> scaled;

    bool OpenPart(size_t index, std::string& error) {
        source.reset();
        partIndex = index;
        partFrame = 0;
        partGiven = 0;
        if (index >= parts.size()) return true;
        source = OpenPictureSource(parts[index].name, error);
        return source != nullptr;
    }

    // Scales a picture of another part to the first part's size.
    bool Fit(Picture& picture, std::string& error) {
        if (picture.width == sourceWidth && picture.height == sourceHeight) return true;
        scaler.reset(sws_getCachedContext(
            scaler.release(), picture.width, picture.height, AV_PIX_FMT_RGB24, sourceWidth,
            sourceHeight, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler) {
            error = "Error, cannot scale the pictures of " + parts[partIndex].name + ".";
            return false;
        }
        scratch.width = sourceWidth;
        scratch.height = sourceHeight;
        const uint8_t* src[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
        int srcStride[4] = {picture.width * 3, 0, 0, 0};
        ScaleToRgb(scaler.get(), src, srcStride, picture.height, sourceWidth, sourceHeight,
                   scratch.rgb, scaled);
        picture.width = sourceWidth;
        picture.height = sourceHeight;
        picture.rgb.swap(scratch.rgb);
        picture.hasPalette = false;
        picture.indices.clear();
        return true;
    }

    void Cut(Picture& picture) const {
        if (crop.x == 0 && crop.y == 0 && crop.width == picture.width &&
            crop.height == picture.height)
            return;
        const size_t w = size_t(crop.width);
        for (int y = 0; y < crop.height; ++y) {
            const size_t from = size_t(crop.y + y) * size_t(picture.width) + size_t(crop.x);
            std::memmove(picture.rgb.data() + size_t(y) * w * 3, picture.rgb.data() + from * 3,
                         w * 3);
            if (picture.hasPalette)
                std::memmove(picture.indices.data() + size_t(y) * w, picture.indices.data() + from,
                             w);
        }
        picture.rgb.resize(w * size_t(crop.height) * 3);
        if (picture.hasPalette) picture.indices.resize(w * size_t(crop.height));
        picture.width = crop.width;
        picture.height = crop.height;
    }
};

namespace {

// Frames of a part within its own range, or nothing when its count is unknown.
std::optional<int64_t> PartFrames(const InputPart& part, std::optional<int64_t> count) {
    if (!count) {
        if (part.lastFrame > 0 && part.firstFrame <= part.lastFrame)
            return std::nullopt; // unknown; at most the range
        return std::nullopt;
    }
    int64_t from = part.firstFrame > 0 ? part.firstFrame : 1;
    int64_t to = part.lastFrame > 0 ? std::min<int64_t>(part.lastFrame, *count) : *count;
    return std::max<int64_t>(0, to - from + 1);
}

std::optional<int64_t> WholeFrames(std::optional<int64_t> total, const PictureOptions& options) {
    if (!total) return std::nullopt;
    int64_t from = options.firstFrame > 0 ? options.firstFrame : 1;
    int64_t to = options.lastFrame > 0 ? std::min<int64_t>(options.lastFrame, *total) : *total;
    return std::max<int64_t>(0, to - from + 1);
}

} // namespace

PictureInput::PictureInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
PictureInput::~PictureInput() = default;

std::unique_ptr<PictureInput>
PictureInput::Open(const std::string& arg, const PictureOptions& options, std::string& error) {
    auto state = std::make_unique<State>();
    state->arg = arg;
    state->options = options;
    if (!ExpandInput(arg, state->parts, error)) return nullptr;
    if (!state->OpenPart(0, error)) return nullptr;
    PictureSource& first = *state->source;
    state->sourceWidth = first.Width();
    state->sourceHeight = first.Height();
    state->rate = first.FrameRate();
    state->palette = first.PaletteSource();

    // The area to keep must lie inside the pictures.
    const Crop& c = options.crop;
    Crop& r = state->crop;
    r.x = c.x;
    r.y = c.y;
    r.width = c.width > 0 ? c.width : state->sourceWidth - c.x;
    r.height = c.height > 0 ? c.height : state->sourceHeight - c.y;
    if (c.x < 0 || c.y < 0 || c.width < 0 || c.height < 0 || r.width <= 0 || r.height <= 0 ||
        int64_t(r.x) + r.width > state->sourceWidth ||
        int64_t(r.y) + r.height > state->sourceHeight) {
        error = "Error, the area to keep (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                ", " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                ") does not fit into the " + std::to_string(state->sourceWidth) + " x " +
                std::to_string(state->sourceHeight) + " pictures of " + arg + ".";
        return nullptr;
    }

    // The count is known when every part's is: pictures are one frame each, and videos are asked
    // (a few of them only, since that opens each one).
    std::optional<int64_t> total = 0;
    int asked = 0;
    for (size_t i = 0; i < state->parts.size() && total; ++i) {
        const InputPart& part = state->parts[i];
        std::optional<int64_t> count;
        if (i == 0)
            count = first.FrameCount();
        else if (IsStillPictureName(part.name))
            count = 1;
        else if (++asked <= 16) {
            std::string ignored;
            if (auto probe = OpenPictureSource(part.name, ignored)) count = probe->FrameCount();
        }
        auto frames = PartFrames(part, count);
        total = frames ? std::optional<int64_t>(*total + *frames) : std::nullopt;
    }
    state->count = WholeFrames(total, options);
    return std::unique_ptr<PictureInput>(new PictureInput(std::move(state)));
}

int PictureInput::Width() const {
    return state_->crop.width;
}
int PictureInput::Height() const {
    return state_->crop.height;
}
int PictureInput::SourceWidth() const {
    return state_->sourceWidth;
}
int PictureInput::SourceHeight() const {
    return state_->sourceHeight;
}
Rational PictureInput::FrameRate() const {
    return state_->rate.value_or(kDefaultFrameRate);
}
bool PictureInput::FrameRateKnown() const {
    return state_->rate.has_value();
}
std::optional<int64_t> PictureInput::FrameCount() const {
    return state_->count;
}
int64_t PictureInput::Delivered() const {
    return state_->delivered;
}
bool PictureInput::PaletteSource() const {
    return state_->palette;
}

bool PictureInput::Next(Picture& picture, std::string& error) {
    State& s = *state_;
    error.clear();
    const PictureOptions& o = s.options;
    for (;;) {
        if (o.lastFrame > 0 && s.wholeFrame >= o.lastFrame) return false;
        if (s.partIndex >= s.parts.size()) return false;
        const InputPart& part = s.parts[s.partIndex];
        const bool pastPart = part.lastFrame > 0 && s.partFrame >= part.lastFrame;
        if (pastPart || !s.source->Next(picture, error)) {
            if (!error.empty()) return false;
            if (part.firstFrame > 0 && s.partFrame < part.firstFrame) {
                error = "Error, " + part.name + " has only " + std::to_string(s.partFrame) +
                        (s.partFrame == 1 ? " frame" : " frames") +
                        "; the range asked for starts at frame " + std::to_string(part.firstFrame) +
                        ".";
                return false;
            }
            if (!s.OpenPart(s.partIndex + 1, error)) return false;
            continue;
        }
        ++s.partFrame;
        if (part.firstFrame > 0 && s.partFrame < part.firstFrame) continue;
        ++s.wholeFrame;
        if (o.firstFrame > 0 && s.wholeFrame < o.firstFrame) continue;
        if (!s.Fit(picture, error)) return false;
        s.Cut(picture);
        ++s.delivered;
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// SoundInput

struct SoundInput::State {
    std::string arg;
    std::vector<InputPart> parts;
    SoundOptions options;
    SoundFormat source; // the first part's own
    int rate = 0, channels = 0;
    size_t partIndex = 0;
    std::unique_ptr<SoundSource> current;
    int64_t partSkip = 0;  // output frames of the current part still to drop
    int64_t partLeft = -1; // output frames of the current part still to give; -1 all
    int64_t position = 0;  // output frames of the whole input passed so far
    int64_t startFrame = 0, endFrame = -1;
    std::optional<int64_t> frames;

    // Opens a part converted to the output format; `own` gets its format before conversion.
    std::unique_ptr<SoundSource> OpenPart(const InputPart& part, int outRate, int outChannels,
                                          SoundFormat& own, std::optional<Rational>& videoRate,
                                          std::string& error) const {
        std::unique_ptr<SoundSource> src;
        if (options.raw) {
            src = RawSound::Open(part.name, *options.raw, error);
        } else if (IsQrvName(part.name)) {
            const QrvReader& reader = QrvReaderSlot();
            if (!reader.sound) {
                error = "Error, cannot read " + part.name +
                        ": this build has no reader for Quarver files.";
                return nullptr;
            }
            std::string host;
            if (!CheckReadable(part.name, host, error)) return nullptr;
            src = reader.sound(part.name, options.track, error);
        } else {
            auto ffs = FfSound::Open(part.name, options.track, outRate, outChannels, error);
            if (!ffs) return nullptr;
            own = ffs->Source();
            videoRate = ffs->VideoRate();
            return ffs;
        }
        if (!src) return nullptr;
        own = src->Format();
        const int r = outRate > 0 ? outRate : own.rate;
        const int c = outChannels > 0 ? outChannels : std::min(own.channels, 2);
        if (own.rate == r && own.channels == c) return src;
        return std::make_unique<ConvertedSound>(std::move(src), r, c);
    }

    bool Begin(size_t index, std::string& error) {
        current.reset();
        partIndex = index;
        partSkip = 0;
        partLeft = -1;
        if (index >= parts.size()) return true;
        SoundFormat own;
        std::optional<Rational> videoRate;
        current = OpenPart(parts[index], rate, channels, own, videoRate, error);
        if (!current) return false;
        Limit(parts[index], videoRate);
        return true;
    }

    // A list entry's frame range cuts the sound of a video at the same times as its pictures.
    void Limit(const InputPart& part, std::optional<Rational> videoRate) {
        if (!videoRate || !videoRate->Valid()) return;
        auto at = [&](int64_t frame) {
            return av_rescale(frame, int64_t(rate) * videoRate->den, videoRate->num);
        };
        if (part.firstFrame > 1) partSkip = at(part.firstFrame - 1);
        if (part.lastFrame > 0) partLeft = std::max<int64_t>(0, at(part.lastFrame) - partSkip);
    }
};

SoundInput::SoundInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
SoundInput::~SoundInput() = default;

std::unique_ptr<SoundInput> SoundInput::Open(const std::string& arg, const SoundOptions& options,
                                             std::string& error) {
    auto state = std::make_unique<State>();
    state->arg = arg;
    state->options = options;
    if (options.channels < 0 || options.channels > 2 || options.rate < 0) {
        error = "Error, the sound can only be made mono or stereo at a positive rate.";
        return nullptr;
    }
    if (!ExpandInput(arg, state->parts, error)) return nullptr;
    SoundFormat own;
    std::optional<Rational> videoRate;
    state->current =
        state->OpenPart(state->parts[0], options.rate, options.channels, own, videoRate, error);
    if (!state->current) return nullptr;
    state->source = own;
    state->rate = state->current->Format().rate;
    state->channels = state->current->Format().channels;
    state->Limit(state->parts[0], videoRate);
    state->startFrame = av_rescale(options.startMs, state->rate, 1000);
    if (options.endMs > 0) state->endFrame = av_rescale(options.endMs, state->rate, 1000);

    std::optional<int64_t> total = state->current->Frames();
    if (state->parts.size() > 1) total.reset(); // the others are opened when they are reached
    if (total) {
        if (state->partLeft >= 0) *total = std::min(*total - state->partSkip, state->partLeft);
        int64_t end = state->endFrame >= 0 ? std::min(*total, state->endFrame) : *total;
        state->frames = std::max<int64_t>(0, end - state->startFrame);
    }
    return std::unique_ptr<SoundInput>(new SoundInput(std::move(state)));
}

SoundFormat SoundInput::SourceFormat() const {
    return state_->source;
}
int SoundInput::Rate() const {
    return state_->rate;
}
int SoundInput::Channels() const {
    return state_->channels;
}
std::optional<int64_t> SoundInput::Frames() const {
    return state_->frames;
}

bool SoundInput::Next(Sound& piece, std::string& error) {
    State& s = *state_;
    error.clear();
    piece.rate = s.rate;
    piece.channels = s.channels;
    piece.samples.clear();
    const size_t ch = size_t(s.channels);
    for (;;) {
        if (s.endFrame >= 0 && s.position >= s.endFrame) return false;
        if (!s.current) return false;
        Sound in;
        if (s.partLeft == 0 || !s.current->Next(in, error)) {
            if (!error.empty()) return false;
            if (!s.Begin(s.partIndex + 1, error)) return false;
            continue;
        }
        int64_t frames = in.Frames();
        int64_t offset = 0;
        // The part's own range first, then the times of the whole.
        if (s.partSkip > 0) {
            offset = std::min(s.partSkip, frames);
            s.partSkip -= offset;
        }
        int64_t count = frames - offset;
        if (s.partLeft >= 0) {
            count = std::min(count, s.partLeft);
            s.partLeft -= count;
        }
        if (count <= 0) continue;
        int64_t from = s.position, to = s.position + count;
        s.position = to;
        int64_t keepFrom = std::max(from, s.startFrame);
        int64_t keepTo = s.endFrame >= 0 ? std::min(to, s.endFrame) : to;
        if (keepTo <= keepFrom) continue;
        const auto first = in.samples.begin() + ptrdiff_t((offset + keepFrom - from) * int64_t(ch));
        piece.samples.assign(first, first + ptrdiff_t((keepTo - keepFrom) * int64_t(ch)));
        return true;
    }
}

} // namespace qv::media

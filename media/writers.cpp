// Picture series, AVI and WAV writers, and the temporary file every output goes through.
#include "media/writers.h"

#include "media/ffmpeg.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace qv::media {

// ---------------------------------------------------------------------------------------------
// PendingFile

PendingFile::~PendingFile() {
    Discard();
}

bool PendingFile::Create(const std::string& target, std::string& error) {
    return CreateHost(plat::HostPath(target), target, error);
}

bool PendingFile::CreateHost(const std::string& targetHost, const std::string& target,
                             std::string& error) {
    Discard();
    target_ = target;
    targetHost_ = targetHost;
    if (target.empty() || targetHost_.empty()) {
        error = "Error, cannot write " +
                (target.empty() ? std::string("an unnamed file") : target) + ": no such drive.";
        return false;
    }
    std::string temp;
    int fd = CreateTemporaryBeside(targetHost_, temp);
    if (fd < 0) {
        error = "Error, cannot write " + target + ": " + std::strerror(errno) + ".";
        return false;
    }
    stream_ = ::fdopen(fd, "w+b");
    if (!stream_) {
        ::close(fd);
        ::unlink(temp.c_str());
        error = "Error, cannot write " + target + ": " + std::strerror(errno) + ".";
        return false;
    }
    temp_ = temp;
    return true;
}

bool PendingFile::Close(std::string& error, bool sync) {
    if (!stream_) return true;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) &&
              (!sync || ::fsync(::fileno(stream_)) == 0);
    int saved = errno;
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (!ok) error = "Error, cannot write " + target_ + ": " + std::strerror(saved) + ".";
    return ok;
}

bool PendingFile::CommitAs(const std::string& name, std::string& error) {
    return CommitToHost(name == target_ ? targetHost_ : plat::HostPath(name), name, error);
}

bool PendingFile::CommitToHost(const std::string& host, const std::string& name,
                               std::string& error) {
    if (!Close(error)) return false;
    if (temp_.empty()) {
        error = "Error, cannot write " + name + ": nothing was written.";
        return false;
    }
    if (host.empty() || ::rename(temp_.c_str(), host.c_str()) != 0) {
        error = "Error, cannot write " + name + ": " +
                (host.empty() ? std::string("no such drive") : std::strerror(errno)) + ".";
        return false;
    }
    temp_.clear();
    return true;
}

void PendingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

namespace {

bool WriteBytes(PendingFile& file, const void* data, size_t size, std::string& error) {
    if (size == 0 || std::fwrite(data, 1, size, file.Stream()) == size) return true;
    error = "Error, cannot write " + file.Target() + ": " + std::strerror(errno) + ".";
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The colour cube for true-colour pictures that must be written with a palette.

namespace {

constexpr int kCubeR = 6, kCubeG = 7, kCubeB = 6; // 252 colours; green matters most to the eye

int CubeLevel(int value, int levels) {
    return (value * (levels - 1) + 127) / 255;
}

} // namespace

const Palette& CubePalette() {
    static const Palette palette = [] {
        Palette p{};
        int i = 0;
        for (int r = 0; r < kCubeR; ++r)
            for (int g = 0; g < kCubeG; ++g)
                for (int b = 0; b < kCubeB; ++b)
                    p[size_t(i++)] =
                        Rgb{uint8_t(r * 255 / (kCubeR - 1)), uint8_t(g * 255 / (kCubeG - 1)),
                            uint8_t(b * 255 / (kCubeB - 1))};
        for (int grey : {64, 96, 160, 192})
            p[size_t(i++)] = Rgb{uint8_t(grey), uint8_t(grey), uint8_t(grey)};
        return p;
    }();
    return palette;
}

void CubeIndices(const Picture& picture, std::vector<uint8_t>& indices) {
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    indices.resize(pixels);
    const uint8_t* rgb = picture.rgb.data();
    for (size_t i = 0; i < pixels; ++i, rgb += 3)
        indices[i] =
            uint8_t((CubeLevel(rgb[0], kCubeR) * kCubeG + CubeLevel(rgb[1], kCubeG)) * kCubeB +
                    CubeLevel(rgb[2], kCubeB));
}

// ---------------------------------------------------------------------------------------------
// Pictures through FFmpeg's image encoders.

std::optional<PictureType> PictureTypeForName(const std::string& name) {
    const std::string ext = plat::ToLower(plat::ExtractFileExt(name));
    if (ext == ".bmp") return PictureType::Bmp;
    if (ext == ".jpg" || ext == ".jpeg") return PictureType::Jpeg;
    if (ext == ".tga") return PictureType::Tga;
    if (ext == ".tif" || ext == ".tiff") return PictureType::Tiff;
    if (ext == ".pcx") return PictureType::Pcx;
    if (ext == ".gif") return PictureType::Gif;
    return std::nullopt;
}

namespace {

// Puts a picture into an encoder's frame: its indices and palette (the colour cube's for a
// true-colour picture) into a PAL8 frame, or its colours through the scaler.
void FillFrame(const Picture& picture, bool pal8, SwsContext* scaler, AVFrame* f,
               std::vector<uint8_t>& cube) {
    if (!pal8) {
        const uint8_t* src[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
        int srcStride[4] = {picture.width * 3, 0, 0, 0};
        sws_scale(scaler, src, srcStride, 0, picture.height, f->data, f->linesize);
        return;
    }
    const uint8_t* indices = picture.indices.data();
    const Palette* palette = &picture.palette;
    if (!picture.hasPalette) {
        CubeIndices(picture, cube);
        indices = cube.data();
        palette = &CubePalette();
    }
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(f->data[0] + ptrdiff_t(y) * f->linesize[0],
                    indices + size_t(y) * size_t(picture.width), size_t(picture.width));
    auto* pal = reinterpret_cast<uint32_t*>(f->data[1]);
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = (*palette)[size_t(i)];
        pal[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
}

struct EncoderChoice {
    AVCodecID codec;
    AVPixelFormat trueColour; // AV_PIX_FMT_NONE: always through a palette
    bool palette;             // writes 8-bit pictures with their palette
};

EncoderChoice ChoiceFor(PictureType type) {
    switch (type) {
    case PictureType::Bmp:
        return {AV_CODEC_ID_BMP, AV_PIX_FMT_BGR24, true};
    case PictureType::Jpeg:
        return {AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, false};
    case PictureType::Tga:
        return {AV_CODEC_ID_TARGA, AV_PIX_FMT_BGR24, true};
    case PictureType::Tiff:
        return {AV_CODEC_ID_TIFF, AV_PIX_FMT_RGB24, true};
    case PictureType::Pcx:
        return {AV_CODEC_ID_PCX, AV_PIX_FMT_RGB24, true};
    case PictureType::Gif:
        return {AV_CODEC_ID_GIF, AV_PIX_FMT_NONE, true};
    }
    return {AV_CODEC_ID_NONE, AV_PIX_FMT_NONE, false};
}

// One encoder, kept open while the pictures keep their size and kind.
class ImageEncoder {
public:
    bool Encode(PictureType type, const Picture& picture, std::string& bytes, std::string& error) {
        if (!picture.Valid()) {
            error = "Error, a picture to write is damaged.";
            return false;
        }
        const EncoderChoice choice = ChoiceFor(type);
        const bool pal8 =
            choice.palette && (picture.hasPalette || choice.trueColour == AV_PIX_FMT_NONE);
        const AVPixelFormat format = pal8 ? AV_PIX_FMT_PAL8 : choice.trueColour;
        if (!Prepare(choice.codec, format, picture.width, picture.height, error)) return false;

        AVFrame* f = frame_.get();
        FillFrame(picture, pal8, scaler_.get(), f, cube_);
        f->pts = pts_++;
        int rc = avcodec_send_frame(codec_.get(), f);
        if (rc >= 0) rc = avcodec_receive_packet(codec_.get(), packet_.get());
        if (rc < 0) {
            error = std::string("Error, cannot encode a picture: ") + ff::ErrorText(rc) + ".";
            codec_.reset(); // a failed encoder is not used again
            return false;
        }
        bytes.assign(reinterpret_cast<const char*>(packet_->data), size_t(packet_->size));
        av_packet_unref(packet_.get());
        // The encoder leaves the trailer to the GIF muxer; a file of its own needs it.
        if (type == PictureType::Gif) bytes.push_back(';');
        return true;
    }

private:
    bool Prepare(AVCodecID id, AVPixelFormat format, int width, int height, std::string& error) {
        // The GIF encoder keeps the picture before and writes only what changed; every file of
        // a series must stand alone.
        if (codec_ && id == id_ && format == format_ && width == width_ && height == height_ &&
            id != AV_CODEC_ID_GIF)
            return true;
        ff::Quiet();
        codec_.reset();
        const AVCodec* encoder = avcodec_find_encoder(id);
        if (!encoder) {
            error = std::string("Error, no encoder for ") + avcodec_get_name(id) +
                    " pictures is built in.";
            return false;
        }
        codec_.reset(avcodec_alloc_context3(encoder));
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!codec_ || !frame_ || !packet_) {
            error = "Error, out of memory.";
            return false;
        }
        codec_->width = width;
        codec_->height = height;
        codec_->pix_fmt = format;
        codec_->time_base = AVRational{1, 25};
        if (id == AV_CODEC_ID_MJPEG) {
            // A fixed good quality, as picture programs save JPEG by default.
            codec_->flags |= AV_CODEC_FLAG_QSCALE;
            codec_->global_quality = 3 * FF_QP2LAMBDA;
            codec_->color_range = AVCOL_RANGE_JPEG;
        }
        int rc = avcodec_open2(codec_.get(), encoder, nullptr);
        if (rc < 0) {
            error = std::string("Error, cannot encode ") + avcodec_get_name(id) +
                    " pictures: " + ff::ErrorText(rc) + ".";
            codec_.reset();
            return false;
        }
        frame_->format = format;
        frame_->width = width;
        frame_->height = height;
        if (av_frame_get_buffer(frame_.get(), 0) < 0) {
            error = "Error, out of memory.";
            codec_.reset();
            return false;
        }
        if (format != AV_PIX_FMT_PAL8) {
            scaler_.reset(sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, format,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!scaler_) {
                error = "Error, cannot convert the pictures for writing.";
                codec_.reset();
                return false;
            }
        }
        id_ = id;
        format_ = format;
        width_ = width;
        height_ = height;
        pts_ = 0;
        return true;
    }

    ff::Codec codec_;
    ff::Frame frame_;
    ff::Packet packet_;
    ff::Scaler scaler_;
    AVCodecID id_ = AV_CODEC_ID_NONE;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    int width_ = 0, height_ = 0;
    int64_t pts_ = 0;
    std::vector<uint8_t> cube_;
};

class SeriesWriter final : public PictureWriter {
public:
    SeriesWriter(std::string output, PictureType type, bool overwrite)
        : output_(std::move(output)), type_(type), overwrite_(overwrite) {
        // Resolved once: looking up names that do not exist yet reads the whole folder.
        outputHost_ = plat::HostPath(output_);
        dirHost_ = outputHost_.substr(0, outputHost_.find_last_of('/') + 1);
    }

    bool Add(const Picture& picture, std::string& error) override {
        std::string bytes;
        if (!encoder_.Encode(type_, picture, bytes, error)) return false;
        auto file = std::make_unique<PendingFile>();
        // Not synced: a sync for every small picture costs more than the picture, and the
        // temporary files never take a name unless the whole series was written.
        if (!file->CreateHost(outputHost_, output_, error) ||
            !WriteBytes(*file, bytes.data(), bytes.size(), error) || !file->Close(error, false))
            return false;
        bytes_ += bytes.size();
        files_.push_back(std::move(file));
        return true;
    }

    bool Finish(std::string& error) override {
        const int64_t count = int64_t(files_.size());
        if (count == 0) {
            error = "Error, no pictures were written to " + output_ + ".";
            return false;
        }
        // Every name is checked before any is put into place, so that a refusal changes nothing.
        std::vector<std::string> names;
        for (int64_t i = 1; i <= count; ++i)
            names.push_back(count == 1 ? output_ : SeriesName(output_, i, count));
        // The folder is read once; names match its entries without regard to case.
        std::map<std::string, std::string> present;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(
                 dirHost_.empty() ? std::string(".") : dirHost_, ec)) {
            const std::string name = entry.path().filename().string();
            present.emplace(plat::ToLower(name), name);
        }
        std::vector<std::string> hosts;
        for (const std::string& name : names) {
            auto found = present.find(plat::ToLower(plat::ExtractFileName(name)));
            if (found != present.end() && !CheckTarget(name, overwrite_, error)) return false;
            hosts.push_back(dirHost_ +
                            (found != present.end() ? found->second : plat::ExtractFileName(name)));
        }
        for (size_t i = 0; i < names.size(); ++i) {
            // The temporary file was made beside the output name, which is beside every member.
            if (!files_[i]->CommitToHost(hosts[i], names[i], error)) {
                for (size_t j = 0; j < i; ++j)
                    ::unlink(hosts[j].c_str());
                return false;
            }
        }
        written_ = names;
        return true;
    }

    std::vector<std::string> Written() const override { return written_; }
    uint64_t Bytes() const override { return bytes_; }

private:
    std::string output_, outputHost_, dirHost_;
    PictureType type_;
    bool overwrite_;
    ImageEncoder encoder_;
    std::vector<std::unique_ptr<PendingFile>> files_;
    std::vector<std::string> written_;
    uint64_t bytes_ = 0;
};

} // namespace

bool EncodePicture(PictureType type, const Picture& picture, std::string& bytes,
                   std::string& error) {
    ImageEncoder encoder;
    return encoder.Encode(type, picture, bytes, error);
}

std::string SeriesName(const std::string& output, int64_t number, int64_t count) {
    const std::string ext = plat::ExtractFileExt(output);
    const std::string stem = output.substr(0, output.size() - ext.size());
    const size_t width = std::max<size_t>(4, std::to_string(count).size());
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return stem + digits + ext;
}

std::unique_ptr<PictureWriter> OpenPictureSeries(const std::string& output, PictureType type,
                                                 bool overwrite, std::string& error) {
    // Refuse at once what would be refused at the end, before any work is done.
    if (!CheckTarget(output, overwrite, error) ||
        !CheckTarget(SeriesName(output, 1, 1), overwrite, error))
        return nullptr;
    if (plat::HostPath(output).empty()) {
        error = "Error, cannot write " + output + ": no such drive.";
        return nullptr;
    }
    return std::make_unique<SeriesWriter>(output, type, overwrite);
}

// ---------------------------------------------------------------------------------------------
// AVI through libavformat.

namespace {

class AviWriter final : public PictureWriter {
public:
    bool Open(const std::string& output, int width, int height, Rational rate, bool palette,
              std::string& error) {
        ff::Quiet();
        output_ = output;
        palette_ = palette;
        if (!file_.Create(output, error)) return false;
        std::string ignored;
        file_.Close(ignored); // libavformat writes it by name
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "avi", file_.TempHostPath().c_str());
        if (rc < 0 || !raw) return Fail(rc, error);
        format_.reset(raw);
        const AVCodec* encoder =
            avcodec_find_encoder(palette ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_MJPEG);
        if (!encoder) return Fail(AVERROR_ENCODER_NOT_FOUND, error);
        codec_.reset(avcodec_alloc_context3(encoder));
        codec_->width = width;
        codec_->height = height;
        codec_->pix_fmt = palette ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUVJ420P;
        codec_->time_base = AVRational{int(rate.den), int(rate.num)};
        codec_->framerate = AVRational{int(rate.num), int(rate.den)};
        if (!palette) {
            codec_->flags |= AV_CODEC_FLAG_QSCALE;
            codec_->global_quality = 3 * FF_QP2LAMBDA;
            codec_->color_range = AVCOL_RANGE_JPEG;
        }
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(codec_.get(), encoder, nullptr)) < 0) return Fail(rc, error);
        stream_ = avformat_new_stream(format_.get(), nullptr);
        if (!stream_) return Fail(AVERROR(ENOMEM), error);
        stream_->time_base = codec_->time_base;
        stream_->avg_frame_rate = codec_->framerate;
        avcodec_parameters_from_context(stream_->codecpar, codec_.get());
        if ((rc = avio_open(&format_->pb, file_.TempHostPath().c_str(), AVIO_FLAG_WRITE)) < 0)
            return Fail(rc, error);
        if ((rc = avformat_write_header(format_.get(), nullptr)) < 0) return Fail(rc, error);
        frame_.reset(av_frame_alloc());
        frame_->format = codec_->pix_fmt;
        frame_->width = width;
        frame_->height = height;
        if (av_frame_get_buffer(frame_.get(), 0) < 0) return Fail(AVERROR(ENOMEM), error);
        if (!palette)
            scaler_.reset(sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height,
                                         AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr,
                                         nullptr));
        packet_.reset(av_packet_alloc());
        return true;
    }

    bool Add(const Picture& picture, std::string& error) override {
        if (!picture.Valid() || picture.width != codec_->width ||
            picture.height != codec_->height) {
            error = "Error, a picture to write to " + output_ + " has the wrong size.";
            return false;
        }
        if (av_frame_make_writable(frame_.get()) < 0) return Fail(AVERROR(ENOMEM), error);
        AVFrame* f = frame_.get();
        FillFrame(picture, palette_, scaler_.get(), f, cube_);
        f->pts = pts_++;
        int rc = avcodec_send_frame(codec_.get(), f);
        if (rc < 0) return Fail(rc, error);
        return Drain(error);
    }

    bool Finish(std::string& error) override {
        if (pts_ == 0) {
            error = "Error, no pictures were written to " + output_ + ".";
            return false;
        }
        int rc = avcodec_send_frame(codec_.get(), nullptr);
        if (rc < 0 || !Drain(error)) return rc < 0 ? Fail(rc, error) : false;
        if ((rc = av_write_trailer(format_.get())) < 0) return Fail(rc, error);
        if ((rc = avio_closep(&format_->pb)) < 0) return Fail(rc, error);
        format_.reset();
        bytes_ = plat::GetFileSize(plat::ProgramPath(file_.TempHostPath())).value_or(0);
        if (!file_.Commit(error)) return false;
        return true;
    }

    std::vector<std::string> Written() const override { return {output_}; }
    uint64_t Bytes() const override { return bytes_; }

private:
    bool Drain(std::string& error) {
        for (;;) {
            int rc = avcodec_receive_packet(codec_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return Fail(rc, error);
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            rc = av_interleaved_write_frame(format_.get(), packet_.get());
            if (rc < 0) return Fail(rc, error);
        }
    }
    bool Fail(int rc, std::string& error) {
        error = "Error, cannot write " + output_ + ": " + ff::ErrorText(rc) + ".";
        return false;
    }

    std::string output_;
    bool palette_ = false;
    PendingFile file_;
    ff::OutputFormat format_;
    ff::Codec codec_;
    ff::Frame frame_;
    ff::Packet packet_;
    ff::Scaler scaler_;
    AVStream* stream_ = nullptr;
    int64_t pts_ = 0;
    uint64_t bytes_ = 0;
    std::vector<uint8_t> cube_;
};

} // namespace

std::unique_ptr<PictureWriter> OpenAviWriter(const std::string& output, int width, int height,
                                             Rational rate, bool palette, bool overwrite,
                                             std::string& error) {
    if (!CheckTarget(output, overwrite, error)) return nullptr;
    if (!rate.Valid() || rate.num > INT32_MAX || rate.den > INT32_MAX) rate = kDefaultFrameRate;
    auto writer = std::make_unique<AviWriter>();
    if (!writer->Open(output, width, height, rate, palette, error)) return nullptr;
    return writer;
}

// ---------------------------------------------------------------------------------------------
// WAV

namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

constexpr uint64_t kWavLimit = 0xFFFFFFFFull - 36;

} // namespace

std::unique_ptr<WavWriter> WavWriter::Open(const std::string& output, int rate, int bits,
                                           int channels, bool overwrite, std::string& error) {
    if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate <= 0) {
        error = "Error, cannot write " + output + ": WAV sound is 8 or 16 bit, mono or stereo.";
        return nullptr;
    }
    if (!CheckTarget(output, overwrite, error)) return nullptr;
    std::unique_ptr<WavWriter> w(new WavWriter);
    w->rate_ = rate;
    w->bits_ = bits;
    w->channels_ = channels;
    if (!w->file_.Create(output, error)) return nullptr;
    uint8_t header[44] = {};
    if (!WriteBytes(w->file_, header, sizeof header, error)) return nullptr;
    return w;
}

bool WavWriter::Write(const Sound& sound, std::string& error) {
    if (sound.channels != channels_ || sound.rate != rate_) {
        error = "Error, sound of the wrong layout was given for " + file_.Target() + ".";
        return false;
    }
    const size_t n = sound.samples.size();
    buffer_.resize(n * size_t(bits_ / 8));
    if (bits_ == 8) {
        // Narrowed with rounding; 8-bit WAV data is unsigned.
        for (size_t i = 0; i < n; ++i)
            buffer_[i] = uint8_t(std::min(255, (int(sound.samples[i]) + 32768 + 128) >> 8));
    } else {
        for (size_t i = 0; i < n; ++i)
            Put16(&buffer_[2 * i], uint16_t(sound.samples[i]));
    }
    if (dataBytes_ + buffer_.size() > kWavLimit) {
        error = "Error, cannot write " + file_.Target() + ": the sound is too long for a WAV file.";
        return false;
    }
    if (!WriteBytes(file_, buffer_.data(), buffer_.size(), error)) return false;
    dataBytes_ += buffer_.size();
    frames_ += sound.Frames();
    return true;
}

bool WavWriter::Finish(std::string& error) {
    uint8_t h[44] = {};
    std::memcpy(h, "RIFF", 4);
    const uint64_t padded = dataBytes_ + (dataBytes_ & 1);
    Put32(h + 4, uint32_t(36 + padded));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, uint32_t(channels_));
    Put32(h + 24, uint32_t(rate_));
    Put32(h + 28, uint32_t(rate_ * channels_ * bits_ / 8));
    Put16(h + 32, uint32_t(channels_ * bits_ / 8));
    Put16(h + 34, uint32_t(bits_));
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, uint32_t(dataBytes_));
    const uint8_t pad = 0x80;
    if ((dataBytes_ & 1) && !WriteBytes(file_, &pad, 1, error)) return false;
    if (std::fseek(file_.Stream(), 0, SEEK_SET) != 0 || !WriteBytes(file_, h, sizeof h, error)) {
        if (error.empty())
            error = "Error, cannot write " + file_.Target() + ": " + std::strerror(errno) + ".";
        return false;
    }
    return file_.Commit(error);
}

} // namespace qv::media

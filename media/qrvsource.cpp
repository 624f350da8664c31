#include "media/qrvsource.h"

#include "media/codec/decoder.h"
#include "media/container/qrvfile.h"

#include <numeric>

namespace qv::media {

namespace {

// Frames decoded in order: the decoder keeps the palette and the previous picture between them.
class QrvFrames {
public:
    bool Open(const std::string& name, std::string& error) {
        name_ = name;
        std::string why;
        if (!reader_.Open(name, why)) {
            error = "Error, cannot read " + name + ": " + why + ".";
            return false;
        }
        decoder_ = std::make_unique<codec::Decoder>(reader_.header());
        return true;
    }
    const qrv::Header& Header() const { return reader_.header(); }
    // The frames that are pictures of their own: a ring's last frame is the first again.
    int32_t Frames() const {
        const qrv::Header& h = reader_.header();
        return (h.flags & qrv::kFlagRing) && h.frameCount > 1 ? h.frameCount - 1 : h.frameCount;
    }
    // 1 the next frame is decoded, 0 the end, -1 a failure with `error`.
    int Step(std::string& error) {
        if (next_ >= Frames()) return 0;
        std::string why;
        if (!reader_.ReadFrame(next_, record_, why) || !decoder_->Decode(record_, why)) {
            error = "Error, cannot read " + name_ + ": frame " + std::to_string(next_ + 1) + " " +
                    why + ".";
            return -1;
        }
        ++next_;
        return 1;
    }
    const codec::Decoder& Decoder() const { return *decoder_; }

private:
    std::string name_;
    qrv::Reader reader_;
    std::unique_ptr<codec::Decoder> decoder_;
    std::vector<uint8_t> record_;
    int32_t next_ = 0;
};

class QrvPictures final : public PictureSource {
public:
    bool Open(const std::string& name, std::string& error) {
        if (!frames_.Open(name, error)) return false;
        if (frames_.Header().width <= 0 || frames_.Header().height <= 0) {
            error = "Error, " + name + " holds no pictures.";
            return false;
        }
        return true;
    }
    int Width() const override { return frames_.Header().width; }
    int Height() const override { return frames_.Header().height; }
    std::optional<Rational> FrameRate() const override {
        const int64_t time = qrv::FrameTime(frames_.Header().rateField); // 10-microsecond units
        if (time <= 0) return std::nullopt;
        const int64_t g = std::gcd(int64_t(100000), time);
        return Rational{100000 / g, time / g};
    }
    std::optional<int64_t> FrameCount() const override { return frames_.Frames(); }
    bool PaletteSource() const override { return true; }
    bool Next(Picture& picture, std::string& error) override {
        error.clear();
        if (frames_.Step(error) <= 0) return false;
        picture = frames_.Decoder().Shown();
        return true;
    }

private:
    QrvFrames frames_;
};

class QrvSound final : public SoundSource {
public:
    bool Open(const std::string& name, int track, std::string& error) {
        if (!frames_.Open(name, error)) return false;
        if (!frames_.Header().HasSound()) {
            error = "Error, " + name + " holds no sound.";
            return false;
        }
        if (track != 0) {
            error = "Error, " + name + " has no sound track " + std::to_string(track + 1) +
                    " (it has 1).";
            return false;
        }
        return true;
    }
    SoundFormat Format() const override {
        const qrv::Header& h = frames_.Header();
        return SoundFormat{int(h.soundRate), int(h.soundChannels), h.soundBits == 8 ? 8 : 16};
    }
    std::optional<int64_t> Frames() const override { return frames_.Header().soundFrames; }
    bool Next(Sound& piece, std::string& error) override {
        error.clear();
        piece.rate = Format().rate;
        piece.channels = Format().channels;
        piece.samples.clear();
        // Frames without sound (or past its end) are passed over.
        while (piece.samples.empty()) {
            if (frames_.Step(error) <= 0) return false;
            piece.samples = frames_.Decoder().Sound();
        }
        return true;
    }

private:
    QrvFrames frames_;
};

} // namespace

QrvReader CodecQrvReader() {
    QrvReader reader;
    reader.pictures = [](const std::string& name,
                         std::string& error) -> std::unique_ptr<PictureSource> {
        auto source = std::make_unique<QrvPictures>();
        if (!source->Open(name, error)) return nullptr;
        return source;
    };
    reader.soundTracks = [](const std::string& name, std::string& error) -> std::optional<int> {
        QrvFrames frames;
        if (!frames.Open(name, error)) return std::nullopt;
        return frames.Header().HasSound() ? 1 : 0;
    };
    reader.sound = [](const std::string& name, int track,
                      std::string& error) -> std::unique_ptr<SoundSource> {
        auto source = std::make_unique<QrvSound>();
        if (!source->Open(name, track, error)) return nullptr;
        return source;
    };
    return reader;
}

} // namespace qv::media

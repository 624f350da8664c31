#include "media/codec/qrvsource.h"

#include "media/codec/decoder.h"
#include "media/container/qrvfile.h"

#include <memory>

namespace qv::media::codec {

namespace {

std::string Damaged(const std::string& name, const std::string& why) {
    return "Error, cannot read " + name + ": " + name + " is damaged (" + why + ").";
}

// The decoded file, shared by the picture and the sound side.
struct Opened {
    qrv::Reader reader;
    std::unique_ptr<Decoder> decoder;
    int32_t next = 0;
    std::vector<uint8_t> record;

    bool Open(const std::string& name, std::string& error) {
        std::string why;
        if (!reader.Open(name, why)) {
            error = why == "it does not exist" ? "Error, cannot find " + name + "."
                                               : Damaged(name, why);
            return false;
        }
        decoder = std::make_unique<Decoder>(reader.header());
        return true;
    }
    // Decodes the next frame; false at the end (error empty) or on damage.
    bool Step(const std::string& name, std::string& error) {
        error.clear();
        if (next >= reader.header().frameCount) return false;
        std::string why;
        if (!reader.ReadFrame(next, record, why) || !decoder->Decode(record, why)) {
            error = Damaged(name, "frame " + std::to_string(next + 1) + ": " + why);
            return false;
        }
        ++next;
        return true;
    }
};

class QrvPictures : public PictureSource {
public:
    QrvPictures(std::string name, std::unique_ptr<Opened> file)
        : name_(std::move(name)), file_(std::move(file)) {}
    int Width() const override { return file_->reader.header().width; }
    int Height() const override { return file_->reader.header().height; }
    std::optional<Rational> FrameRate() const override {
        return Rational{100000, qrv::FrameTime(file_->reader.header().rateField)};
    }
    std::optional<int64_t> FrameCount() const override { return file_->reader.header().frameCount; }
    bool PaletteSource() const override { return true; }
    bool Next(Picture& picture, std::string& error) override {
        if (!file_->Step(name_, error)) return false;
        picture = file_->decoder->Shown();
        return true;
    }

private:
    std::string name_;
    std::unique_ptr<Opened> file_;
};

class QrvSound : public SoundSource {
public:
    QrvSound(std::string name, std::unique_ptr<Opened> file)
        : name_(std::move(name)), file_(std::move(file)) {}
    SoundFormat Format() const override {
        const qrv::Header& h = file_->reader.header();
        return {int(h.soundRate), int(h.soundChannels), int(h.soundBits)};
    }
    std::optional<int64_t> Frames() const override {
        return int64_t(file_->reader.header().soundFrames);
    }
    bool Next(Sound& piece, std::string& error) override {
        piece.rate = int(file_->reader.header().soundRate);
        piece.channels = file_->reader.header().soundChannels;
        piece.samples.clear();
        // Several frames at a time: a frame's sound is only a few hundred samples.
        while (piece.samples.size() < 8192) {
            if (!file_->Step(name_, error)) return !piece.samples.empty() && error.empty();
            const auto& s = file_->decoder->Sound();
            piece.samples.insert(piece.samples.end(), s.begin(), s.end());
        }
        return true;
    }

private:
    std::string name_;
    std::unique_ptr<Opened> file_;
};

} // namespace

void InstallQrvReader() {
    QrvReader reader;
    reader.pictures = [](const std::string& name,
                         std::string& error) -> std::unique_ptr<PictureSource> {
        auto file = std::make_unique<Opened>();
        if (!file->Open(name, error)) return nullptr;
        if (file->reader.header().width <= 0 || file->reader.header().height <= 0) {
            error = "Error, " + name + " holds no pictures.";
            return nullptr;
        }
        return std::make_unique<QrvPictures>(name, std::move(file));
    };
    reader.soundTracks = [](const std::string& name, std::string& error) -> std::optional<int> {
        Opened file;
        if (!file.Open(name, error)) return std::nullopt;
        return file.reader.header().HasSound() ? 1 : 0;
    };
    reader.sound = [](const std::string& name, int track,
                      std::string& error) -> std::unique_ptr<SoundSource> {
        auto file = std::make_unique<Opened>();
        if (!file->Open(name, error)) return nullptr;
        if (!file->reader.header().HasSound() || track != 0) {
            error = "Error, " + name + " has no sound track " + std::to_string(track + 1) + ".";
            return nullptr;
        }
        return std::make_unique<QrvSound>(name, std::move(file));
    };
    SetQrvReader(std::move(reader));
}

} // namespace qv::media::codec

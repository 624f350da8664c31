#include "tools/common/qrvsound.h"

#include "media/input.h"
#include "tools/common/inputs.h"
#include "tools/common/media.h"
#include "tools/common/qrvformat.h"

namespace qv::tools {

namespace {

// The whole attached sound, given in one piece: it is small, since QuarvMix holds it in memory.
class AttachedSound final : public media::SoundSource {
public:
    explicit AttachedSound(Pcm pcm) : pcm_(std::move(pcm)) {}
    media::SoundFormat Format() const override {
        return media::SoundFormat{pcm_.rate, pcm_.channels, pcm_.bits};
    }
    std::optional<int64_t> Frames() const override {
        return int64_t(pcm_.samples.size()) / pcm_.channels;
    }
    bool Next(media::Sound& piece, std::string& error) override {
        error.clear();
        if (given_ || pcm_.samples.empty()) return false;
        given_ = true;
        piece.rate = pcm_.rate;
        piece.channels = pcm_.channels;
        piece.samples = pcm_.samples;
        return true;
    }

private:
    Pcm pcm_;
    bool given_ = false;
};

std::optional<QrvMovie> Load(const std::string& name, std::string& error) {
    QrvMovie movie;
    if (!LoadQrv(name, "read the sound of", movie, error)) return std::nullopt;
    return movie;
}

} // namespace

void RegisterQrvSound() {
    media::QrvReader reader;
    reader.soundTracks = [](const std::string& name, std::string& error) -> std::optional<int> {
        auto movie = Load(name, error);
        if (!movie) return std::nullopt;
        return movie->sound.empty() ? 0 : 1;
    };
    reader.sound = [](const std::string& name, int track,
                      std::string& error) -> std::unique_ptr<media::SoundSource> {
        auto movie = Load(name, error);
        if (!movie) return nullptr;
        if (movie->sound.empty() || track != 0) {
            error = movie->sound.empty() ? "Error, " + name + " holds no sound."
                                         : "Error, " + name + " has no sound track " +
                                               std::to_string(track + 1) + " (it has 1).";
            return nullptr;
        }
        Pcm pcm;
        std::string why;
        if (!DecodeWav(movie->sound, pcm, why)) pcm = RawPcm(movie->sound, 11025, 8, 1);
        return std::make_unique<AttachedSound>(std::move(pcm));
    };
    media::SetQrvReader(std::move(reader));
}

} // namespace qv::tools

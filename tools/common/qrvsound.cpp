#include "tools/common/qrvsound.h"

#include "media/codec/sound.h"

#include <cstdio>

namespace qv::tools {

namespace qrv = media::qrv;

int SoundTrack(const qrv::Header& header) {
    return header.attachedTrack >= 1 && header.attachedTrack <= kTracks ? header.attachedTrack : 1;
}

void SetSoundTrack(qrv::Header& header, int track) {
    header.attachedTrack = track;
}

std::string DescribeSoundFormat(const qrv::Header& h) {
    std::string text = std::to_string(h.soundRate) + " hz, " + std::to_string(h.soundBits) +
                       " bit, " + (h.soundChannels == 1 ? "mono" : "stereo") + ", ";
    switch (h.soundCoding) {
    case qrv::SoundCoding::Pcm16:
        return text + "lossless (16-bit samples)";
    case qrv::SoundCoding::Pcm8:
        return text + "lossless (8-bit samples)";
    case qrv::SoundCoding::Adpcm:
        break;
    }
    return text + "adaptive differences of " +
           std::to_string(media::codec::AdpcmBits(h.soundLevel)) + " bits (lossy level " +
           std::to_string(h.soundLevel) + ")";
}

std::string SecondsText(double seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f seconds", seconds);
    return text;
}

} // namespace qv::tools

#pragma once
// The sound of a ".qrv" file as the tools name it. A file carries one sound track; the header's
// word at offset 32 says which of the player's tracks 1 to 7 it is (0, as files without a mixed
// track hold, reads as track 1), so that the player's track boxes can switch it on and off.
#include "media/container/qrvfile.h"

#include <cstdint>
#include <string>

namespace qv::tools {

constexpr int kTracks = 7;
// A chunk's head in a frame record: its type (1 byte) and payload length (4 bytes).
constexpr size_t kChunkHeadBytes = 5;

// The track the file's sound plays on, 1 to 7.
int SoundTrack(const media::qrv::Header& header);
void SetSoundTrack(media::qrv::Header& header, int track);

// "22050 hz, 16 bit, mono, adaptive differences of 4 bits (lossy level 5)".
std::string DescribeSoundFormat(const media::qrv::Header& header);
// "4.00 seconds" for a number of seconds.
std::string SecondsText(double seconds);

} // namespace qv::tools

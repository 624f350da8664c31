#pragma once
// A Quarver file opened for playing: frames read one at a time from disk (memory stays flat
// however long the file), or held whole in memory (preloaded, or attached to a self-running
// program), and the sound tracks it carries.
#include "media/container/qrvfile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv::tools::play {

// A sound track decoded whole: the block an older mixer attached behind the last frame.
struct Track {
    int number = 0; // 1 to 7
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
};

class Movie {
public:
    // False with a reason ("it does not exist", "frame 3 runs past the end of the file").
    bool OpenFile(const std::string& name, bool preload, std::string& why);
    bool OpenBytes(std::string bytes, std::string& why);

    const media::qrv::Header& header() const { return header_; }
    int32_t Frames() const { return header_.frameCount; }
    // Bytes from the start of the file to the end of frame `index`: where a drive must have read.
    uint64_t EndOf(int32_t index) const { return ends_[size_t(index)]; }
    uint64_t FileSize() const { return fileSize_; }
    bool ReadFrame(int32_t index, std::vector<uint8_t>& record, std::string& why);

    // The track the file's sound is on (header offset 32, 1 when unset), as the mixer writes it.
    int SoundTrackNumber() const;
    // A block an older mixer attached behind the last frame, on the file's track. Empty when
    // there is none.
    const Track& Attached() const { return attached_; }

private:
    void ReadAttached(std::span<const uint8_t> block);

    media::qrv::Header header_;
    uint64_t fileSize_ = 0;
    std::vector<uint64_t> ends_;
    std::unique_ptr<media::qrv::Reader> reader_; // from disk
    std::string bytes_;                          // in memory
    std::vector<std::span<const uint8_t>> frames_;
    Track attached_;
};

// Reads an attached sound block: a WAV file (8 or 16-bit PCM) as the mixer was given it, or else
// raw unsigned 8-bit mono bytes at 11025 samples a second.
bool DecodeTrack(std::span<const uint8_t> block, Track& track);

} // namespace qv::tools::play

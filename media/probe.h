#pragma once
// What FFmpeg can tell about a media file without decoding it: its container, running time and
// data rate, and each stream's kind, codec and format. For the file information tool.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::media {

struct StreamFacts {
    enum class Kind { Video, Audio, Subtitle, Data, Other } kind = Kind::Other;
    std::string codec;   // FFmpeg's descriptive name: "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
    double seconds = 0;  // 0 when the stream does not say
    int64_t bitRate = 0; // bits per second; 0 when unknown
    int width = 0;       // video
    int height = 0;      // video
    int64_t rateNum = 0; // video frames per second as rateNum / rateDen; 0 when unknown
    int64_t rateDen = 1;
    int64_t frames = 0;   // video frames the container counts; 0 when it does not
    bool still = false;   // a still picture (an attached cover, a picture file)
    std::string pixels;   // video pixel format: "yuv420p", "pal8"
    int sampleRate = 0;   // audio
    int channels = 0;     // audio
    int bits = 0;         // audio: bits of a stored sample, 0 for compressed sound
    std::string language; // from the stream's tags, when it has one
};

struct MediaFacts {
    std::string format;  // FFmpeg's long name of the container: "AVI (Audio Video Interleaved)"
    double seconds = 0;  // 0 when unknown
    int64_t bitRate = 0; // bits per second of the whole file; 0 when unknown
    std::vector<StreamFacts> streams;
};

// False with `error` ("Error, cannot read x.bin: invalid data found when processing input.")
// when FFmpeg cannot open the file (a program path).
bool ProbeMedia(const std::string& name, MediaFacts& facts, std::string& error);

} // namespace qv::media

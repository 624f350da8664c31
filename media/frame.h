#pragma once
// What flows between the media core's parts: pictures and sound in memory, before they are
// compressed or after they are decoded. The FFmpeg input produces them, the ".qrv" encoder and the
// picture, animation and sound writers consume them, the decoder gives them back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::media {

// One colour of a palette: red, green, blue, 0 to 255 each.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
using Palette = std::array<Rgb, 256>;

// One picture. Always true colour (`rgb`, 3 bytes a pixel, rows top to bottom without padding);
// a picture that came from an 8-bit palette source also keeps its indices and palette, so that the
// palette can be copied exactly and a lossless file decodes to the very same indices.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3
    bool hasPalette = false;
    std::vector<uint8_t> indices; // width * height, when hasPalette
    Palette palette{};            // when hasPalette

    // The sizes agree with the buffers: what every writer checks before it touches the bytes.
    bool Valid() const;
};

// Sound: interleaved signed 16-bit samples at a rate and a channel count. 8-bit sound is widened
// on input and narrowed only when written.
struct Sound {
    int rate = 22050;
    int channels = 1;
    std::vector<int16_t> samples; // frames * channels
    int64_t Frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

} // namespace qv::media

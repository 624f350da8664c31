#pragma once
// Decoding a ".qrv" file frame by frame: what a player, a frame-rate or information tool and the
// tests build on. The decoder keeps the state the format needs (the palette and the previous
// picture); hand it the frame records in order.
//
//   qrv::Reader reader;                      // media/container/qrvfile.h
//   reader.Open("clip.qrv", why);
//   codec::Decoder decoder(reader.header());
//   for (int32_t i = 0; i < reader.header().frameCount; ++i) {
//       reader.ReadFrame(i, record, why);
//       decoder.Decode(record, why);
//       decoder.ShownRgb(rgb);                // width x height x 3
//       decoder.Sound();                      // this frame's samples, interleaved
//   }
#include "media/codec/picture.h"
#include "media/container/qrvfile.h"
#include "media/frame.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::media::codec {

class Decoder {
public:
    explicit Decoder(const qrv::Header& header);

    // Applies one frame record. False with `why` when it is damaged; the state is then what the
    // damaged frame left, and decoding may go on with the next key frame.
    bool Decode(std::span<const uint8_t> record, std::string& why);

    const qrv::Header& header() const { return header_; }
    const Palette& palette() const { return palette_; }
    bool HadPicture() const { return hadPicture_; } // false: the frame repeats the previous one
    bool WasKey() const { return wasKey_; }
    bool PaletteChanged() const { return paletteChanged_; }
    const std::vector<int16_t>& Sound() const { return sound_; }

    // The stored picture (width x stored height, no padding) as palette indices.
    void StoredIndices(std::vector<uint8_t>& indices) const;
    // The picture as shown: width x height. Interlaced files show their stored lines on the even
    // rows and black between them; double-height files show every stored line twice.
    void ShownRgb(std::vector<uint8_t>& rgb) const;
    // The picture as shown, as a media Picture with its indices and palette.
    Picture Shown() const;

private:
    qrv::Header header_;
    Geometry geometry_;
    Palette palette_{};
    std::vector<uint8_t> picture_; // padded
    std::vector<int16_t> sound_;
    bool hadPicture_ = false, wasKey_ = false, paletteChanged_ = false;
};

// Applies a palette chunk to `palette`; false with `why` when it is damaged.
bool ApplyPaletteChunk(std::span<const uint8_t> payload, Palette& palette, std::string& why);
// A palette chunk for entries first..last of `palette`.
std::vector<uint8_t> PaletteChunk(const Palette& palette, int first, int last);

} // namespace qv::media::codec

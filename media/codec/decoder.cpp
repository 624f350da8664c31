#include "media/codec/decoder.h"

#include "media/codec/sound.h"
#include "media/dsp/blocks.h"

#include <cstring>

namespace qv::media::codec {

bool ApplyPaletteChunk(std::span<const uint8_t> payload, Palette& palette, std::string& why) {
    if (payload.size() < 2) {
        why = "a palette chunk is cut short";
        return false;
    }
    size_t first = payload[0], count = size_t(payload[1]) + 1;
    if (first + count > 256 || payload.size() != 2 + 3 * count) {
        why = "a palette chunk does not match its entries";
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        palette[first + i] = {payload[2 + 3 * i], payload[3 + 3 * i], payload[4 + 3 * i]};
    return true;
}

std::vector<uint8_t> PaletteChunk(const Palette& palette, int first, int last) {
    std::vector<uint8_t> out{uint8_t(first), uint8_t(last - first)};
    for (int i = first; i <= last; ++i)
        out.insert(out.end(), {palette[size_t(i)].r, palette[size_t(i)].g, palette[size_t(i)].b});
    return out;
}

Decoder::Decoder(const qrv::Header& header)
    : header_(header), geometry_(Geometry::For(header.width, header.StoredHeight())) {
    picture_.assign(header.width > 0 && header.height > 0 ? geometry_.PaddedPixels() : 0, 0);
}

bool Decoder::Decode(std::span<const uint8_t> record, std::string& why) {
    hadPicture_ = wasKey_ = paletteChanged_ = false;
    sound_.clear();
    thread_local std::vector<qrv::Chunk> chunks;
    if (!qrv::SplitChunks(record, chunks, why)) return false;
    for (const qrv::Chunk& chunk : chunks) {
        switch (chunk.type) {
        case qrv::ChunkType::Palette:
            if (!ApplyPaletteChunk(chunk.payload, palette_, why)) return false;
            paletteChanged_ = true;
            break;
        case qrv::ChunkType::KeyPicture:
        case qrv::ChunkType::DeltaPicture: {
            if (picture_.empty()) {
                why = "a picture chunk in a file without a picture size";
                return false;
            }
            bool key = chunk.type == qrv::ChunkType::KeyPicture;
            if (!DecodePicture(chunk.payload, key, geometry_, picture_.data(), why)) return false;
            hadPicture_ = true;
            wasKey_ = key;
            break;
        }
        case qrv::ChunkType::Sound:
            if (!header_.HasSound()) {
                why = "a sound chunk in a file without sound";
                return false;
            }
            if (!DecodeSound(chunk.payload, header_.soundChannels, header_.soundCoding,
                             header_.soundLevel, sound_, why))
                return false;
            break;
        }
    }
    return true;
}

void Decoder::StoredIndices(std::vector<uint8_t>& indices) const {
    const size_t w = size_t(std::max(0, header_.width));
    const size_t h = size_t(std::max(0, geometry_.height));
    indices.resize(w * h);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(indices.data() + y * w, picture_.data() + y * geometry_.Stride(), w);
}

Picture Decoder::Shown() const {
    Picture p;
    p.width = header_.width;
    p.height = header_.height;
    p.hasPalette = true;
    p.palette = palette_;
    const size_t w = size_t(std::max(0, header_.width));
    const size_t h = size_t(std::max(0, header_.height));
    p.indices.resize(w * h);
    for (size_t y = 0; y < h; ++y) {
        size_t stored = header_.heightMode == qrv::HeightMode::Full ? y : y / 2;
        std::memcpy(p.indices.data() + y * w, picture_.data() + stored * geometry_.Stride(), w);
    }
    p.rgb.resize(w * h * 3);
    dsp::IndicesToRgb(p.indices.data(), w * h, palette_, p.rgb.data());
    if (header_.heightMode == qrv::HeightMode::Interlace)
        for (size_t y = 1; y < h; y += 2)
            std::memset(p.rgb.data() + y * w * 3, 0, w * 3);
    return p;
}

void Decoder::ShownRgb(std::vector<uint8_t>& rgb) const {
    const size_t w = size_t(std::max(0, header_.width));
    const size_t h = size_t(std::max(0, header_.height));
    rgb.resize(w * h * 3);
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = rgb.data() + y * w * 3;
        if (header_.heightMode == qrv::HeightMode::Interlace && (y & 1)) {
            std::memset(row, 0, w * 3);
            continue;
        }
        size_t stored = header_.heightMode == qrv::HeightMode::Full ? y : y / 2;
        dsp::IndicesToRgb(picture_.data() + stored * geometry_.Stride(), w, palette_, row);
    }
}

} // namespace qv::media::codec

#include "media/codec/picture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace qv::media::codec {

using dsp::kBlock;

Geometry Geometry::For(int width, int height) {
    Geometry g;
    g.width = width;
    g.height = height;
    g.blocksWide = (width + kBlock - 1) / kBlock;
    g.blocksHigh = (height + kBlock - 1) / kBlock;
    return g;
}

void PadPicture(const uint8_t* indices, const Geometry& g, std::vector<uint8_t>& padded) {
    const size_t stride = g.Stride();
    padded.resize(g.PaddedPixels());
    const int rows = g.blocksHigh * kBlock;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = indices + size_t(std::min(y, g.height - 1)) * size_t(g.width);
        uint8_t* dst = padded.data() + size_t(y) * stride;
        std::memcpy(dst, src, size_t(g.width));
        std::memset(dst + g.width, src[g.width - 1], stride - size_t(g.width));
    }
}

void PictureEncoder::Prepare(const Geometry& g, const uint8_t* current, const uint8_t* previous,
                             const Palette& palette) {
    g_ = g;
    current_ = current;
    previous_ = previous;
    dsp::MeasureBlocks(current, previous, g.blocksWide, g.blocksHigh, palette, choices_);
}

std::vector<uint8_t> PictureEncoder::Codes(uint32_t threshold) const {
    std::vector<uint8_t> out;
    out.reserve(choices_.size() * 3);
    const size_t stride = g_.Stride();
    size_t runAt = SIZE_MAX; // where the open skip or fill run's code byte stands
    enum { None, Skip, Fill } run = None;
    for (size_t i = 0; i < choices_.size(); ++i) {
        const dsp::BlockChoice& c = choices_[i];
        if (previous_ && (!c.changed || c.skipError <= threshold)) {
            if (run == Skip && out[runAt] < kOpSkipLast) {
                ++out[runAt];
            } else {
                runAt = out.size();
                out.push_back(0);
                run = Skip;
            }
            continue;
        }
        if (c.distinct == 1 || c.fillError <= threshold) {
            if (run == Fill && out[runAt] < kOpFillFirst + 63 && out[runAt + 1] == c.fill) {
                ++out[runAt];
            } else {
                runAt = out.size();
                out.push_back(kOpFillFirst);
                out.push_back(c.fill);
                run = Fill;
            }
            continue;
        }
        run = None;
        if (c.distinct == 2 || c.twoError <= threshold) {
            out.insert(out.end(), {kOpTwo, c.twoA, c.twoB, uint8_t(c.mask), uint8_t(c.mask >> 8)});
            continue;
        }
        size_t bx = i % size_t(g_.blocksWide), by = i / size_t(g_.blocksWide);
        const uint8_t* p = current_ + by * kBlock * stride + bx * kBlock;
        out.push_back(kOpRaw);
        for (int y = 0; y < kBlock; ++y)
            out.insert(out.end(), p + size_t(y) * stride, p + size_t(y) * stride + kBlock);
    }
    return out;
}

std::vector<uint8_t> PictureEncoder::Encode(uint32_t threshold, int level) const {
    std::vector<uint8_t> codes = Codes(threshold);
    uLongf bound = compressBound(uLong(codes.size()));
    std::vector<uint8_t> out(5 + bound);
    out[0] = kDeflated;
    for (int i = 0; i < 4; ++i)
        out[1 + size_t(i)] = uint8_t(codes.size() >> (8 * i));
    if (compress2(out.data() + 5, &bound, codes.data(), uLong(codes.size()), level) != Z_OK ||
        bound + 5 >= codes.size() + 1) {
        // Incompressible codes are stored as they are.
        out.assign(1, kStored);
        out.insert(out.end(), codes.begin(), codes.end());
        return out;
    }
    out.resize(5 + bound);
    return out;
}

bool ApplyCodes(std::span<const uint8_t> codes, bool key, const Geometry& g, uint8_t* picture,
                std::string& why) {
    const size_t blocks = size_t(g.blocksWide) * size_t(g.blocksHigh);
    const size_t stride = g.Stride();
    size_t block = 0, pos = 0;
    auto at = [&](size_t b, int& bx, int& by) {
        bx = int(b % size_t(g.blocksWide));
        by = int(b / size_t(g.blocksWide));
    };
    while (pos < codes.size()) {
        uint8_t op = codes[pos++];
        int bx, by;
        if (op <= kOpSkipLast) {
            size_t n = size_t(op) + 1;
            if (key) {
                why = "a key picture keeps blocks of a previous one";
                return false;
            }
            if (n > blocks - block) break;
            block += n;
        } else if (op < kOpTwo) {
            size_t n = size_t(op - kOpFillFirst) + 1;
            if (pos >= codes.size() || n > blocks - block) break;
            uint8_t colour = codes[pos++];
            for (size_t k = 0; k < n; ++k, ++block) {
                at(block, bx, by);
                dsp::FillBlock(picture, stride, bx, by, colour);
            }
        } else if (op == kOpTwo) {
            if (codes.size() - pos < 4 || block >= blocks) break;
            at(block++, bx, by);
            dsp::TwoColourBlock(picture, stride, bx, by, codes[pos], codes[pos + 1],
                                uint16_t(codes[pos + 2] | codes[pos + 3] << 8));
            pos += 4;
        } else if (op == kOpRaw) {
            if (codes.size() - pos < 16 || block >= blocks) break;
            at(block++, bx, by);
            dsp::RawBlock(picture, stride, bx, by, codes.data() + pos);
            pos += 16;
        } else {
            why = "a picture holds an unknown block code";
            return false;
        }
    }
    if (pos < codes.size() || block != blocks) {
        why = "a picture's blocks do not match its size";
        return false;
    }
    return true;
}

bool DecodePicture(std::span<const uint8_t> payload, bool key, const Geometry& g, uint8_t* picture,
                   std::string& why) {
    if (payload.empty()) {
        why = "a picture chunk is empty";
        return false;
    }
    if (payload[0] == kStored) return ApplyCodes(payload.subspan(1), key, g, picture, why);
    if (payload[0] != kDeflated || payload.size() < 5) {
        why = "a picture chunk is of an unknown kind";
        return false;
    }
    uint32_t length = uint32_t(payload[1]) | uint32_t(payload[2]) << 8 |
                      uint32_t(payload[3]) << 16 | uint32_t(payload[4]) << 24;
    // No picture needs more codes than whole raw blocks; a larger claim is damage, and is
    // refused before anything is allocated for it.
    size_t most = size_t(g.blocksWide) * size_t(g.blocksHigh) * 17;
    if (length > most) {
        why = "a picture chunk claims more codes than its picture can hold";
        return false;
    }
    thread_local std::vector<uint8_t> codes;
    codes.resize(length);
    uLongf got = length;
    if (uncompress(codes.data(), &got, payload.data() + 5, uLong(payload.size() - 5)) != Z_OK ||
        got != length) {
        why = "a picture chunk's compressed codes are damaged";
        return false;
    }
    return ApplyCodes(codes, key, g, picture, why);
}

} // namespace qv::media::codec

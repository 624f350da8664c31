#include "media/dsp/blocks.h"

#include <algorithm>
#include <cstring>

namespace qv::media::dsp {

namespace {

inline uint32_t ColourError(const Rgb& a, const Rgb& b) {
    int dr = int(a.r) - int(b.r), dg = int(a.g) - int(b.g), db = int(a.b) - int(b.b);
    return uint32_t(dr * dr + dg * dg + db * db);
}

// The pixel of the block whose colour lies nearest to (r, g, b) among those whose bit in `group`
// is set: a colour the palette surely has and the block already uses.
uint8_t Medoid(const uint8_t* px, const Palette& palette, uint32_t group, int r, int g, int b) {
    uint32_t best = UINT32_MAX;
    uint8_t pick = px[0];
    for (int i = 0; i < kBlockPixels; ++i) {
        if (!(group >> i & 1)) continue;
        const Rgb& c = palette[px[i]];
        int dr = c.r - r, dg = c.g - g, db = c.b - b;
        uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
        if (d < best) {
            best = d;
            pick = px[i];
        }
    }
    return pick;
}

} // namespace

void MeasureBlocks(const uint8_t* current, const uint8_t* previous, int blocksWide, int blocksHigh,
                   const Palette& palette, std::vector<BlockChoice>& out) {
    const size_t stride = size_t(blocksWide) * kBlock;
    out.resize(size_t(blocksWide) * size_t(blocksHigh));
    uint8_t px[kBlockPixels], old[kBlockPixels];
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            BlockChoice& c = out[size_t(by) * size_t(blocksWide) + size_t(bx)];
            size_t base = size_t(by) * kBlock * stride + size_t(bx) * kBlock;
            for (int y = 0; y < kBlock; ++y) {
                std::memcpy(px + 4 * y, current + base + size_t(y) * stride, 4);
                if (previous) std::memcpy(old + 4 * y, previous + base + size_t(y) * stride, 4);
            }
            c = BlockChoice{};
            if (previous) {
                c.changed = std::memcmp(px, old, kBlockPixels) != 0;
                if (c.changed)
                    for (int i = 0; i < kBlockPixels; ++i)
                        c.skipError += ColourError(palette[px[i]], palette[old[i]]);
            } else {
                c.changed = true;
                c.skipError = UINT32_MAX;
            }
            // Distinct indices: 1 and 2 are coded exactly by a fill or a two-colour block.
            uint8_t first = px[0], second = px[0];
            int distinct = 1;
            for (int i = 1; i < kBlockPixels && distinct < 3; ++i) {
                if (px[i] == first || (distinct == 2 && px[i] == second)) continue;
                if (distinct == 1) second = px[i];
                ++distinct;
            }
            c.distinct = uint8_t(distinct);
            int sr = 0, sg = 0, sb = 0;
            for (int i = 0; i < kBlockPixels; ++i) {
                const Rgb& p = palette[px[i]];
                sr += p.r;
                sg += p.g;
                sb += p.b;
            }
            int mr = sr / 16, mg = sg / 16, mb = sb / 16;
            if (distinct == 1) {
                c.fill = first;
                c.twoA = c.twoB = first;
                continue;
            }
            c.fill = Medoid(px, palette, 0xFFFF, mr, mg, mb);
            for (int i = 0; i < kBlockPixels; ++i)
                c.fillError += ColourError(palette[px[i]], palette[c.fill]);
            if (distinct == 2) {
                c.twoA = first;
                c.twoB = second;
                for (int i = 0; i < kBlockPixels; ++i)
                    if (px[i] == second) c.mask |= uint16_t(1u << i);
                continue;
            }
            // Two groups split at the mean brightness, each represented by its own medoid.
            int meanLuma = 2 * mr + 4 * mg + mb;
            uint32_t bright = 0;
            int lr = 0, lg = 0, lb = 0, hr = 0, hg = 0, hb = 0, nl = 0, nh = 0;
            for (int i = 0; i < kBlockPixels; ++i) {
                const Rgb& p = palette[px[i]];
                if (2 * p.r + 4 * p.g + p.b > meanLuma) {
                    bright |= 1u << i;
                    hr += p.r, hg += p.g, hb += p.b, ++nh;
                } else {
                    lr += p.r, lg += p.g, lb += p.b, ++nl;
                }
            }
            if (nh == 0 || nl == 0) {
                c.twoA = c.twoB = c.fill;
                c.twoError = c.fillError;
                continue;
            }
            c.twoA = Medoid(px, palette, ~bright & 0xFFFF, lr / nl, lg / nl, lb / nl);
            c.twoB = Medoid(px, palette, bright, hr / nh, hg / nh, hb / nh);
            // Each pixel takes whichever of the two is nearer.
            for (int i = 0; i < kBlockPixels; ++i) {
                uint32_t ea = ColourError(palette[px[i]], palette[c.twoA]);
                uint32_t eb = ColourError(palette[px[i]], palette[c.twoB]);
                if (eb < ea) c.mask |= uint16_t(1u << i);
                c.twoError += std::min(ea, eb);
            }
        }
    }
}

size_t ChangedBlocks(const uint8_t* a, const uint8_t* b, int blocksWide, int blocksHigh) {
    const size_t stride = size_t(blocksWide) * kBlock;
    size_t changed = 0;
    for (int by = 0; by < blocksHigh; ++by) {
        const size_t row = size_t(by) * kBlock * stride;
        for (int bx = 0; bx < blocksWide; ++bx) {
            const size_t base = row + size_t(bx) * kBlock;
            bool differs = false;
            for (int y = 0; y < kBlock && !differs; ++y)
                differs = std::memcmp(a + base + size_t(y) * stride, b + base + size_t(y) * stride,
                                      kBlock) != 0;
            changed += differs;
        }
    }
    return changed;
}

uint64_t IndexError(const uint8_t* a, const uint8_t* b, size_t count, const Palette& palette) {
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) sum += ColourError(palette[a[i]], palette[b[i]]);
    return sum;
}

void FillBlock(uint8_t* picture, size_t stride, int bx, int by, uint8_t colour) {
    uint8_t* p = picture + size_t(by) * kBlock * stride + size_t(bx) * kBlock;
    for (int y = 0; y < kBlock; ++y, p += stride)
        std::memset(p, colour, kBlock);
}

void TwoColourBlock(uint8_t* picture, size_t stride, int bx, int by, uint8_t a, uint8_t b,
                    uint16_t mask) {
    uint8_t* p = picture + size_t(by) * kBlock * stride + size_t(bx) * kBlock;
    for (int y = 0; y < kBlock; ++y, p += stride)
        for (int x = 0; x < kBlock; ++x)
            p[x] = (mask >> (4 * y + x)) & 1 ? b : a;
}

void RawBlock(uint8_t* picture, size_t stride, int bx, int by, const uint8_t* sixteen) {
    uint8_t* p = picture + size_t(by) * kBlock * stride + size_t(bx) * kBlock;
    for (int y = 0; y < kBlock; ++y, p += stride)
        std::memcpy(p, sixteen + 4 * y, kBlock);
}

void IndicesToRgb(const uint8_t* indices, size_t count, const Palette& palette, uint8_t* rgb) {
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        const Rgb& c = palette[indices[i]];
        rgb[0] = c.r;
        rgb[1] = c.g;
        rgb[2] = c.b;
    }
}

} // namespace qv::media::dsp

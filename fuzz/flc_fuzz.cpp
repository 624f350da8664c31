// The FLC chunks: any picture after any other, coded as the writer codes it, decodes back to
// exactly that picture with the chunk rules every FLC player follows.
#include "fuzzsupport.h"
#include "media/flc.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

uint32_t Le16(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}

// Applies one chunk to `pixels`; false when it reaches outside the chunk or the picture.
bool Apply(const std::string& chunk, int width, int height, std::vector<uint8_t>& pixels) {
    if (chunk.size() < 6) return false;
    size_t at = 6;
    auto byte = [&](int& v) {
        if (at >= chunk.size()) return false;
        v = uint8_t(chunk[at++]);
        return true;
    };
    auto put = [&](int y, int x, int v) {
        if (y < 0 || y >= height || x < 0 || x >= width) return false;
        pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(v);
        return true;
    };
    const uint32_t type = Le16(chunk, 4);
    if (type == qv::media::flc::kByteRun) {
        for (int y = 0; y < height; ++y) {
            int packets = 0, x = 0;
            if (!byte(packets)) return false;
            while (x < width) {
                int count = 0, v = 0;
                if (!byte(count)) return false;
                count = int8_t(count);
                if (count > 0) {
                    if (!byte(v)) return false;
                    for (int k = 0; k < count; ++k)
                        if (!put(y, x++, v)) return false;
                } else {
                    for (int k = 0; k < -count; ++k)
                        if (!byte(v) || !put(y, x++, v)) return false;
                }
            }
        }
        return at == chunk.size() || at + 1 == chunk.size();
    }
    if (type == qv::media::flc::kDeltaFli) {
        if (chunk.size() < 10) return false;
        int y = int(Le16(chunk, 6)), lines = int(Le16(chunk, 8));
        at = 10;
        for (; lines > 0; --lines, ++y) {
            int packets = 0, x = 0;
            if (!byte(packets)) return false;
            for (; packets > 0; --packets) {
                int skip = 0, count = 0, v = 0;
                if (!byte(skip) || !byte(count)) return false;
                x += skip;
                count = int8_t(count);
                if (count < 0) {
                    if (!byte(v)) return false;
                    for (int k = 0; k < -count; ++k)
                        if (!put(y, x++, v)) return false;
                } else {
                    for (int k = 0; k < count; ++k)
                        if (!byte(v) || !put(y, x++, v)) return false;
                }
            }
        }
        return at + 1 >= chunk.size();
    }
    if (type == qv::media::flc::kDeltaFlc) {
        if (chunk.size() < 8) return false;
        int lines = int(Le16(chunk, 6)), y = 0;
        at = 8;
        while (lines > 0) {
            if (at + 2 > chunk.size()) return false;
            const int word = int(int16_t(Le16(chunk, at)));
            at += 2;
            if ((word & 0xC000) == 0xC000) {
                y -= word;
                continue;
            }
            if ((word & 0xC000) != 0) return false; // the writer needs no other opcode
            int x = 0;
            for (int packets = word; packets > 0; --packets) {
                int skip = 0, count = 0, a = 0, b = 0;
                if (!byte(skip) || !byte(count)) return false;
                x += skip;
                count = int8_t(count);
                for (int k = 0; k < (count < 0 ? -count : count); ++k) {
                    if ((count > 0 || k == 0) && (!byte(a) || !byte(b))) return false;
                    if (!put(y, x++, a) || !put(y, x++, b)) return false;
                }
            }
            ++y;
            --lines;
        }
        return at + 1 >= chunk.size();
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange(1, 600);
    const int height = in.ConsumeIntegralInRange(1, 24);
    const size_t pixels = size_t(width) * size_t(height);
    // Small alphabets make runs; the fuzzer picks where the pictures differ.
    const int colours = in.ConsumeIntegralInRange(1, 256);
    std::vector<uint8_t> before(pixels), after(pixels);
    for (size_t i = 0; i < pixels; ++i)
        before[i] = uint8_t(in.ConsumeIntegral<uint8_t>() % colours);
    after = before;
    while (in.remaining_bytes() >= 3) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, pixels - 1);
        const size_t run = in.ConsumeIntegralInRange<size_t>(1, 300);
        const uint8_t v = uint8_t(in.ConsumeIntegral<uint8_t>() % colours);
        for (size_t k = at; k < std::min(pixels, at + run); ++k)
            after[k] = v;
    }
    const std::string detail = std::to_string(width) + "x" + std::to_string(height);

    std::string full;
    qv::media::flc::ByteRunChunk(after.data(), width, height, full);
    std::vector<uint8_t> decoded(pixels, 0);
    FUZZ_CHECK(full.size() % 2 == 0 && Le16(full, 0) + (Le16(full, 2) << 16) == full.size(),
               detail);
    FUZZ_CHECK(Apply(full, width, height, decoded) && decoded == after, "byte run " + detail);

    std::string lc;
    const int changed = qv::media::flc::LcChunk(before.data(), after.data(), width, height, lc);
    FUZZ_CHECK((changed == 0) == (before == after) || changed < 0, "lc " + detail);
    if (changed > 0) {
        decoded = before;
        FUZZ_CHECK(Apply(lc, width, height, decoded) && decoded == after, "lc " + detail);
    }
    if (width % 2 == 0) {
        std::string delta;
        const bool any =
            qv::media::flc::DeltaChunk(before.data(), after.data(), width, height, delta);
        FUZZ_CHECK(any == (before != after), "delta " + detail);
        if (any) {
            decoded = before;
            FUZZ_CHECK(Apply(delta, width, height, decoded) && decoded == after, "delta " + detail);
        }
    }
    return 0;
}

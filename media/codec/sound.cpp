#include "media/codec/sound.h"

#include <algorithm>

namespace qv::media::codec {

namespace {

constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// One step of the coder, shared by both directions so that they cannot drift apart.
struct Step {
    int most; // largest code magnitude
    int unit;
    static Step For(int bits, int index) {
        int most = (1 << (bits - 1)) - 1;
        return {most, std::max(1, 2 * kSteps[index] / (most + 1))};
    }
};
void Advance(int code, const Step& s, int& predictor, int& index) {
    predictor = std::clamp(predictor + code * s.unit, -32768, 32767);
    int magnitude = code < 0 ? -code : code;
    index = std::clamp(index + kIndexMoves[magnitude * 8 / (s.most + 1)], 0, 88);
}

} // namespace

int AdpcmBits(int level) {
    static const int kBits[9] = {8, 7, 6, 6, 5, 5, 4, 3, 2};
    return kBits[std::clamp(level, 1, 9) - 1];
}

size_t SoundBytes(size_t frames, int channels, qrv::SoundCoding coding, int level) {
    size_t values = frames * size_t(channels);
    switch (coding) {
    case qrv::SoundCoding::Pcm16:
        return 4 + 2 * values;
    case qrv::SoundCoding::Pcm8:
        return 4 + values;
    case qrv::SoundCoding::Adpcm:
        return 4 + 3 * size_t(channels) + (values * size_t(AdpcmBits(level)) + 7) / 8;
    }
    return 0;
}

std::vector<uint8_t> EncodeSound(std::span<const int16_t> samples, int channels,
                                 qrv::SoundCoding coding, int level, AdpcmState& state) {
    const size_t frames = samples.size() / size_t(channels);
    std::vector<uint8_t> out;
    out.reserve(SoundBytes(frames, channels, coding, level));
    Put32(out, uint32_t(frames));
    const size_t values = frames * size_t(channels);
    if (coding == qrv::SoundCoding::Pcm16) {
        for (size_t i = 0; i < values; ++i) {
            out.push_back(uint8_t(uint16_t(samples[i])));
            out.push_back(uint8_t(uint16_t(samples[i]) >> 8));
        }
        return out;
    }
    if (coding == qrv::SoundCoding::Pcm8) {
        for (size_t i = 0; i < values; ++i)
            out.push_back(uint8_t((samples[i] >> 8) + 128));
        return out;
    }
    const int bits = AdpcmBits(level);
    for (int c = 0; c < channels; ++c) {
        out.push_back(uint8_t(uint16_t(state.predictor[c])));
        out.push_back(uint8_t(uint16_t(state.predictor[c]) >> 8));
        out.push_back(uint8_t(state.index[c]));
    }
    uint32_t acc = 0;
    int filled = 0;
    for (size_t i = 0; i < values; ++i) {
        int c = int(i % size_t(channels));
        Step s = Step::For(bits, state.index[c]);
        int diff = samples[i] - state.predictor[c];
        int code = diff >= 0 ? (diff + s.unit / 2) / s.unit : -((-diff + s.unit / 2) / s.unit);
        code = std::clamp(code, -s.most, s.most);
        // Rounding may overshoot past the range a sample can hold; step back inside it.
        while (code != 0 && (state.predictor[c] + code * s.unit > 32767 ||
                             state.predictor[c] + code * s.unit < -32768))
            code += code > 0 ? -1 : 1;
        Advance(code, s, state.predictor[c], state.index[c]);
        acc |= uint32_t(code + s.most) << filled;
        filled += bits;
        while (filled >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0) out.push_back(uint8_t(acc));
    return out;
}

bool DecodeSound(std::span<const uint8_t> payload, int channels, qrv::SoundCoding coding, int level,
                 std::vector<int16_t>& out, std::string& why) {
    if (payload.size() < 4 || channels < 1 || channels > 2) {
        why = "a sound chunk is cut short";
        return false;
    }
    const size_t frames = size_t(payload[0]) | size_t(payload[1]) << 8 | size_t(payload[2]) << 16 |
                          size_t(payload[3]) << 24;
    if (SoundBytes(frames, channels, coding, level) != payload.size()) {
        why = "a sound chunk's length does not match its samples";
        return false;
    }
    const size_t values = frames * size_t(channels);
    const uint8_t* p = payload.data() + 4;
    size_t base = out.size();
    out.resize(base + values);
    int16_t* dst = out.data() + base;
    if (coding == qrv::SoundCoding::Pcm16) {
        for (size_t i = 0; i < values; ++i, p += 2)
            dst[i] = int16_t(uint16_t(p[0] | p[1] << 8));
        return true;
    }
    if (coding == qrv::SoundCoding::Pcm8) {
        for (size_t i = 0; i < values; ++i)
            dst[i] = int16_t((int(p[i]) - 128) * 256);
        return true;
    }
    const int bits = AdpcmBits(level);
    int predictor[2] = {0, 0}, index[2] = {0, 0};
    for (int c = 0; c < channels; ++c, p += 3) {
        predictor[c] = int16_t(uint16_t(p[0] | p[1] << 8));
        index[c] = std::min<int>(p[2], 88); // out of range: the nearest valid step
    }
    uint32_t acc = 0;
    int filled = 0;
    const uint32_t mask = (1u << bits) - 1;
    for (size_t i = 0; i < values; ++i) {
        while (filled < bits) {
            acc |= uint32_t(*p++) << filled;
            filled += 8;
        }
        int c = int(i % size_t(channels));
        Step s = Step::For(bits, index[c]);
        // The one code above the range (all bits set at 2 bits) reads as the largest step.
        int code = std::min(int(acc & mask) - s.most, s.most);
        acc >>= bits;
        filled -= bits;
        Advance(code, s, predictor[c], index[c]);
        dst[i] = int16_t(predictor[c]);
    }
    return true;
}

} // namespace qv::media::codec

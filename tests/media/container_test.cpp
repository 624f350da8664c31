// The container and the codec without FFmpeg: synthetic palette pictures encoded, written, read
// back and decoded; damaged files refused with a reason, never read out of bounds.
#include "media/codec/decoder.h"
#include "media/codec/encoder.h"
#include "media/container/qrvfile.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

namespace qrv = qv::media::qrv;
namespace codec = qv::media::codec;

// A moving picture of few colours with a noisy corner: flat areas, edges and detail.
qv::media::IndexedPicture Picture(int width, int height, int frame) {
    qv::media::IndexedPicture p;
    p.width = width;
    p.height = height;
    for (int i = 0; i < 256; ++i)
        p.palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    p.indices.resize(size_t(width) * size_t(height));
    uint32_t seed = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t v = uint8_t(((x + frame * 3) / 8 + y / 8) % 5 * 40);
            if (x < width / 4 && y < height / 4) v = uint8_t(seed >> 24);
            p.indices[size_t(y) * size_t(width) + size_t(x)] = v;
        }
    return p;
}

struct Encoded {
    qrv::Header header;
    std::vector<std::vector<uint8_t>> frames;
};

Encoded Encode(const codec::EncoderOptions& options, int width, int height, int frames,
               bool sound) {
    Encoded e;
    e.header.width = width;
    e.header.height = height;
    e.header.rateField = int32_t(-options.frameTime);
    if (sound) {
        e.header.soundRate = 8000;
        e.header.soundChannels = 1;
        e.header.soundBits = 16;
    }
    codec::Encoder encoder(options, width, height, e.header);
    std::vector<int16_t> samples(533);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * ((i / 9) % 2 ? 1 : -1));
    for (int f = 0; f < frames; ++f) {
        codec::FrameStats stats;
        e.frames.push_back(encoder.EncodeFrame(
            Picture(width, height, f), sound ? samples : std::span<const int16_t>(), stats));
    }
    return e;
}

std::vector<uint8_t> FileBytes(const Encoded& e) {
    testsupport::TempDir dir;
    qrv::Writer writer;
    for (const auto& f : e.frames)
        writer.AddFrame(f);
    std::string error;
    EXPECT_TRUE(writer.Finish(plat::ProgramPath(dir.file("t.qrv")), e.header, false, error))
        << error;
    std::string bytes = testsupport::readFile(dir.file("t.qrv"));
    return {bytes.begin(), bytes.end()};
}

TEST(QrvCodec, LosslessRoundTripOfOddSizes) {
    codec::EncoderOptions options;
    options.regular = {codec::Amount::Lossless, 0};
    options.key = {codec::Amount::Lossless, 0};
    options.keyEvery = 4;
    for (auto [w, h] : {std::pair{37, 23}, std::pair{4, 4}, std::pair{1, 9}, std::pair{64, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Encoded e = Encode(options, w, h, 9, true);
        std::vector<uint8_t> bytes = FileBytes(e);
        qrv::MemoryFile file;
        std::string why;
        ASSERT_TRUE(qrv::ParseFile(bytes, file, why)) << why;
        ASSERT_EQ(file.frames.size(), 9u);
        codec::Decoder decoder(file.header);
        std::vector<uint8_t> indices;
        for (int f = 0; f < 9; ++f) {
            ASSERT_TRUE(decoder.Decode(file.frames[size_t(f)], why)) << why;
            decoder.StoredIndices(indices);
            EXPECT_EQ(indices, Picture(w, h, f).indices) << "frame " << f + 1;
            EXPECT_EQ(decoder.WasKey(), f % 4 == 0);
            EXPECT_EQ(decoder.Sound().size(), 533u);
        }
    }
}

TEST(QrvCodec, DataRateHoldsForEveryWindowAndErrorStaysBounded) {
    codec::EncoderOptions options;
    options.frameTime = 10000; // 10 frames a second
    options.regular = {codec::Amount::Rate, 30000};
    options.key = {codec::Amount::Error, 10};
    Encoded e = Encode(options, 160, 120, 40, true);
    // As the analysis counts: frame 1 as nothing while the window is not full.
    for (size_t end = 0; end < e.frames.size(); ++end) {
        size_t count = std::min<size_t>(end + 1, 10), sum = 0;
        for (size_t k = end + 1 - count; k <= end; ++k)
            sum += (k == 0 && count < 10) ? 0 : e.frames[k].size();
        EXPECT_LE(sum, count * 3000) << "window ending at frame " << end + 1;
    }

    options.regular = {codec::Amount::Error, 25};
    options.key = {codec::Amount::Error, 25};
    Encoded lossy = Encode(options, 160, 120, 6, false);
    qrv::Header h = lossy.header;
    codec::Decoder decoder(h);
    std::string why;
    std::vector<uint8_t> got;
    for (int f = 0; f < 6; ++f) {
        ASSERT_TRUE(decoder.Decode(lossy.frames[size_t(f)], why)) << why;
        decoder.StoredIndices(got);
        qv::media::IndexedPicture want = Picture(160, 120, f);
        double sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto &a = want.palette[got[i]], &b = want.palette[want.indices[i]];
            sum +=
                (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
        }
        EXPECT_LE(std::sqrt(sum / (3.0 * double(got.size()))) * 100 / 64, 25.0);
    }
}

TEST(QrvContainer, DamagedFilesAreRefusedWithAReason) {
    codec::EncoderOptions options;
    options.regular = {codec::Amount::Error, 10};
    Encoded e = Encode(options, 40, 30, 4, true);
    const std::vector<uint8_t> good = FileBytes(e);
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const size_t frame1 = 104 + 4 * 4;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool header; // refused by ParseFile; otherwise by the decoder
    } cases[] = {
        {"not a Quarver file", [](auto& b) { b[0] = 'X'; }, true},
        {"header cut short", [](auto& b) { b.resize(60); }, true},
        {"negative count", [&](auto& b) { put32(b, 12, uint32_t(-3)); }, true},
        {"count past the file", [&](auto& b) { put32(b, 12, 0x10000000); }, true},
        {"frame rate 0", [&](auto& b) { put32(b, 16, 0); }, true},
        {"huge width", [&](auto& b) { put32(b, 4, 100000); }, true},
        {"bad sound format", [](auto& b) { b[40] = 7; }, true},
        {"negative frame size", [&](auto& b) { put32(b, 104, uint32_t(-1)); }, true},
        {"frame past the end", [&](auto& b) { put32(b, 104 + 12, 1 << 30); }, true},
        {"chunk past its frame", [&](auto& b) { put32(b, frame1 + 1, 1 << 20); }, false},
        {"bad palette chunk", [&](auto& b) { b[frame1 + 6] = 200; }, false},
        {"truncated picture",
         [&](auto& b) {
             // The picture chunk after the palette chunk (5 + 2 + 768 bytes): its codes claim more
             // than any picture of 40 x 30 can hold.
             put32(b, frame1 + 775 + 6, 0x7FFFFFFF);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        qrv::MemoryFile file;
        std::string why;
        bool parsed = qrv::ParseFile(bad, file, why);
        EXPECT_EQ(parsed, !c.header) << why;
        if (!parsed) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        codec::Decoder decoder(file.header);
        bool allDecoded = true;
        for (const auto& frame : file.frames)
            allDecoded = decoder.Decode(frame, why) && allDecoded;
        EXPECT_FALSE(allDecoded);
        EXPECT_FALSE(why.empty());
    }
}

} // namespace

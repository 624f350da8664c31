#include "analysis/core/qrvfile.h"
#include "platform/paths.h"
#include "qrvfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <numeric>

using namespace qv;
using qrvfixture::QrvBytes;
using testsupport::TempDir;

namespace {

// Writes the bytes into the temporary directory and returns the file's program path.
std::string WriteQrv(const TempDir& dir, const std::string& name, const std::string& bytes) {
    return plat::ProgramPath(dir.write(name, bytes));
}

RateSeries Load(const TempDir& dir, const std::string& bytes, bool perSecond,
                bool expectSuccess = true) {
    RateSeries series;
    EXPECT_EQ(LoadRateSeries(WriteQrv(dir, "clip.qrv", bytes), perSecond, series), expectSuccess);
    return series;
}

// The running average written the long way: every frame shifts a list that holds the window,
// and the average is the sum divided in 64-bit integers.
std::vector<double> NaiveAverages(const std::vector<int32_t>& sizes, int64_t frameTime,
                                  bool perSecond) {
    const size_t window = static_cast<size_t>(AverageWindow(frameTime));
    std::deque<int64_t> recent;
    int64_t sum = 0;
    std::vector<double> out;
    for (size_t i = 0; i < sizes.size(); ++i) {
        recent.push_front(i == 0 ? 0 : sizes[i]);
        sum += recent.front();
        if (recent.size() > window) {
            sum -= recent.back();
            recent.pop_back();
        }
        double average = static_cast<double>(sum / static_cast<int64_t>(recent.size()));
        out.push_back(perSecond ? average * 100000 / static_cast<double>(frameTime) : average);
    }
    return out;
}

std::vector<double> Values(const RateValues& values) {
    std::vector<double> out(values.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = values[i];
    return out;
}

} // namespace

TEST(FrameTimeTest, RateFieldAndWindow) {
    struct Case {
        int32_t rate;
        int64_t frameTime;
        int32_t window;
    };
    const Case cases[] = {
        {67, 6700, 14},
        {-6667, 6667, 14},
        {300, 30000, 3},
        {-98, 98, 1020},
        {-50, 50, 2000},   // window longer than the 1024 frames a fixed ring would hold
        {1001, 100100, 1}, // frames longer than a second: one frame, not none
        {-100000, 100000, 1},
        {INT32_MAX, int64_t{INT32_MAX} * 100, 1}, // no 32-bit overflow
        {INT32_MIN, 2147483648LL, 1},
        {-1, 1, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(FrameTime(c.rate), c.frameTime);
        EXPECT_EQ(AverageWindow(c.frameTime), c.window);
    }
}

TEST(LoadRateSeriesTest, ReferenceLevelsInBothUnits) {
    TempDir dir;
    RateSeries perFrame = Load(dir, QrvBytes(67, {100}), false);
    EXPECT_EQ(perFrame.frameTime, 6700);
    EXPECT_DOUBLE_EQ(perFrame.referenceLevels[ref1x], 8040);
    EXPECT_DOUBLE_EQ(perFrame.referenceLevels[ref2x], 16080);
    EXPECT_DOUBLE_EQ(perFrame.referenceLevels[ref4x], 32160);

    RateSeries perSecond = Load(dir, QrvBytes(67, {100}), true);
    EXPECT_EQ(perSecond.referenceLevels, (std::array<double, 3>{120000, 240000, 480000}));
}

TEST(LoadRateSeriesTest, FirstFrameEntersTheAverageAsNothing) {
    TempDir dir;
    RateSeries s = Load(dir, QrvBytes(67, {10000, 2000}), false);
    EXPECT_EQ(Values(s.frameValues), (std::vector<double>{10000, 2000}));
    EXPECT_EQ(Values(s.averageValues), (std::vector<double>{0, 1000}));
    EXPECT_EQ(s.maximum, 10000);
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.headerFrameCount, 2);
}

TEST(LoadRateSeriesTest, OldestSizeLeavesTheFullWindow) {
    TempDir dir;
    RateSeries s = Load(dir, QrvBytes(300, {500, 30, 60, 90, 120}), false);
    EXPECT_EQ(Values(s.averageValues), (std::vector<double>{0, 15, 30, 60, 90}));
    EXPECT_EQ(Values(s.frameValues), (std::vector<double>{500, 30, 60, 90, 120}));
    EXPECT_EQ(s.maximum, 500);
}

TEST(LoadRateSeriesTest, BytesPerSecondDividesAfterTheIntegerAverage) {
    TempDir dir;
    RateSeries s = Load(dir, QrvBytes(-6667, {8000, 7001, 7000}), true);
    EXPECT_DOUBLE_EQ(s.frameValues[0], 8000.0 * 100000 / 6667);
    EXPECT_DOUBLE_EQ(s.averageValues[1], 3500.0 * 100000 / 6667); // 7001 div 2 = 3500
    EXPECT_DOUBLE_EQ(s.averageValues[2], 4667.0 * 100000 / 6667); // 14001 div 3 = 4667
    EXPECT_DOUBLE_EQ(s.maximum, 8000.0 * 100000 / 6667);
}

// The ring against the plain definition, over windows short and long (a frame time below 98 asks
// for more than 1024 frames) and tables that cross block boundaries.
TEST(LoadRateSeriesTest, RunningAverageMatchesTheDefinition) {
    struct Case {
        int32_t rate;
        size_t frames;
    };
    const Case cases[] = {{67, 40},    {300, 512}, {-6667, 513},
                          {-50, 3000}, {-1, 1500}, {2000, 1030}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<int32_t> sizes(c.frames);
        for (size_t i = 0; i < sizes.size(); ++i)
            sizes[i] = static_cast<int32_t>((i * 7919) % 5003) - 40; // a few negative entries
        for (bool perSecond : {false, true}) {
            RateSeries s = Load(dir, QrvBytes(c.rate, sizes), perSecond);
            ASSERT_EQ(s.frameValues.size(), c.frames);
            EXPECT_EQ(Values(s.averageValues), NaiveAverages(sizes, FrameTime(c.rate), perSecond));
        }
    }
}

TEST(LoadRateSeriesTest, LargeFramesDoNotOverflowTheSum) {
    TempDir dir;
    RateSeries s =
        Load(dir, QrvBytes(300, {2000000000, 2000000000, 2000000000, 2000000000}), false);
    EXPECT_EQ(Values(s.averageValues),
              (std::vector<double>{0, 1000000000, 1333333333, 2000000000}));
}

// The full window's quotient is worked out without a division; it must still be the exact
// integer quotient where it is a whole number, just below one, or just above, for the largest
// and smallest sizes and for windows from one frame to a second of 1/100000-second frames.
TEST(LoadRateSeriesTest, FullWindowQuotientIsExact) {
    struct Case {
        const char* what;
        int32_t rate;
        size_t frames;
        std::function<int32_t(size_t)> size;
    };
    const auto window = [](int32_t rate) { return AverageWindow(FrameTime(rate)); };
    uint32_t seed = 7;
    const auto random = [&seed](size_t) {
        seed = seed * 1664525 + 1013904223;
        return static_cast<int32_t>(seed);
    };
    const Case cases[] = {
        {"largest sizes", -6667, 200, [](size_t) { return INT32_MAX; }},
        {"smallest sizes", -6667, 200, [](size_t) { return INT32_MIN; }},
        {"alternating extremes", -98, 3000, [](size_t i) { return i % 2 ? INT32_MAX : INT32_MIN; }},
        {"multiples of the window", 67, 500,
         [&](size_t i) { return static_cast<int32_t>(window(67) * (i % 97)); }},
        {"one off multiples", 67, 500,
         [&](size_t i) { return static_cast<int32_t>(window(67) * (i % 89)) + (i % 3 ? 1 : -1); }},
        {"negative sums", 300, 400, [](size_t i) { return -static_cast<int32_t>(i % 7); }},
        {"one-frame window", 1001, 300, random},
        {"random, window 14", -6667, 5000, random},
        {"random, window of 100000", -1, 150000, random},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> sizes(c.frames);
        for (size_t i = 0; i < sizes.size(); ++i)
            sizes[i] = c.size(i);
        RateSeries s = Load(dir, QrvBytes(c.rate, sizes), false);
        EXPECT_EQ(Values(s.averageValues), NaiveAverages(sizes, FrameTime(c.rate), false));
    }
}

// The averages are worked out a stretch at a time when first read: read backwards, from the
// middle or all at once, they are the same, also where a stretch starts before the window is full.
TEST(LoadRateSeriesTest, AveragesReadInAnyOrder) {
    TempDir dir;
    for (int32_t rate : {-50, -1}) { // windows of 2000 and of 100000 frames
        SCOPED_TRACE(rate);
        std::vector<int32_t> sizes(200000);
        for (size_t i = 0; i < sizes.size(); ++i)
            sizes[i] = static_cast<int32_t>((i * 7919) % 100003) - 500;
        const std::vector<double> expected = NaiveAverages(sizes, FrameTime(rate), true);
        RateSeries backwards = Load(dir, QrvBytes(rate, sizes), true);
        ASSERT_EQ(backwards.averageValues.size(), sizes.size());
        for (size_t i = sizes.size(); i-- > 0;)
            ASSERT_EQ(backwards.averageValues[i], expected[i]) << "frame " << i + 1;

        RateSeries middle = Load(dir, QrvBytes(rate, sizes), true);
        const RateValues copy = middle.averageValues; // copies share what is worked out
        EXPECT_EQ(copy[131072], expected[131072]);
        const std::span<const int32_t> all = middle.averageValues.counts();
        ASSERT_EQ(all.size(), sizes.size());
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(middle.averageValues.ValueOf(all[i]), expected[i]) << "frame " << i + 1;

        // Handed on (as the window hands them to its graph), a series leaves nothing behind.
        const RateValues taken = std::move(middle.averageValues);
        EXPECT_EQ(taken.size(), sizes.size());
        EXPECT_TRUE(middle.averageValues.empty());
        EXPECT_TRUE(middle.averageValues.counts().empty());
    }
}

TEST(LoadRateSeriesTest, RejectedFiles) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wholeButWrongMagic = QrvBytes(67, {100, 200}, {}, "QRV1");
    const Case cases[] = {
        {"wrong magic", wholeButWrongMagic},
        {"lower-case magic", QrvBytes(67, {100}, {}, "qrv2")},
        {"frame rate field of 0", QrvBytes(0, {100, 200})},
        {"header ends before its fields", QrvBytes(67, {}).substr(0, 18)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RateSeries s = Load(dir, c.bytes, true, false);
        EXPECT_TRUE(s.frameValues.empty());
        EXPECT_TRUE(s.averageValues.empty());
        EXPECT_EQ(s.maximum, 0);
        EXPECT_EQ(s.frameCount, 0);
    }
    RateSeries missing;
    EXPECT_FALSE(LoadRateSeries(plat::ProgramPath(dir.file("none.qrv")), true, missing));
}

TEST(LoadRateSeriesTest, NoFramesGiveEmptySeries) {
    TempDir dir;
    for (int32_t count : {0, -5}) {
        RateSeries s = Load(dir, QrvBytes(67, {100, 200}, count), true);
        EXPECT_TRUE(s.frameValues.empty());
        EXPECT_TRUE(s.averageValues.empty());
        EXPECT_EQ(s.maximum, 0);
    }
    // Every frame 0 or below leaves the maximum at 0.
    EXPECT_EQ(Load(dir, QrvBytes(67, {-3, 0, -1}), false).maximum, 0);
}

TEST(LoadRateSeriesTest, FileEndingInsideItsTablePlotsThePresentFrames) {
    TempDir dir;
    std::vector<int32_t> sizes(700);
    std::iota(sizes.begin(), sizes.end(), 1);
    std::string bytes = QrvBytes(67, sizes, 1000) + "\x01\x02"; // and half an entry
    RateSeries s = Load(dir, bytes, false);
    EXPECT_EQ(s.headerFrameCount, 1000);
    EXPECT_EQ(s.frameCount, 700);
    ASSERT_EQ(s.frameValues.size(), 700u);
    EXPECT_EQ(s.averageValues.size(), 700u);
    EXPECT_EQ(s.frameValues.counts().back(), 700);
    EXPECT_EQ(s.maximum, 700);

    // A header cut short after its fields: a valid file with nothing to plot.
    RateSeries headerOnly = Load(dir, QrvBytes(67, {}, 10).substr(0, 60), false);
    EXPECT_EQ(headerOnly.frameCount, 0);
}

TEST(LoadRateSeriesTest, HugeClaimedCountAllocatesOnlyForWhatIsThere) {
    TempDir dir;
    RateSeries s = Load(dir, QrvBytes(67, {5, 6, 7}, INT32_MAX), false);
    EXPECT_EQ(Values(s.frameValues), (std::vector<double>{5, 6, 7}));
    EXPECT_LT(s.frameValues.capacity(), 1024u);
    EXPECT_LT(s.averageValues.capacity(), 1024u);
}

// Memory follows the frames the file holds, not the header's claim: a 200-byte file claiming
// 2^31-1 frames, and a table that really holds ten million.
TEST(LoadRateSeriesTest, MemoryFollowsTheFramesPresent) {
    TempDir dir;
    const std::string small = QrvBytes(40, std::vector<int32_t>(24, 9), INT32_MAX);
    ASSERT_EQ(small.size(), 200u);
    RateSeries claimed = Load(dir, small, true);
    EXPECT_EQ(claimed.headerFrameCount, INT32_MAX);
    EXPECT_EQ(claimed.frameCount, 24);
    EXPECT_LT(claimed.frameValues.capacity(), 1024u);
    EXPECT_LT(claimed.averageValues.capacity(), 1024u);

    constexpr size_t kFrames = 10'000'000;
    std::string big = QrvBytes(40, {}, static_cast<int32_t>(kFrames));
    big.resize(104 + 4 * kFrames, '\x01');
    RateSeries s = Load(dir, big, false);
    ASSERT_EQ(s.frameCount, static_cast<int32_t>(kFrames));
    EXPECT_EQ(s.frameValues.counts().back(), 0x01010101);
    // Reserved once for what is there: no doubling on the way.
    EXPECT_LE(s.frameValues.capacity(), kFrames + kFrames / 100);
    EXPECT_LE(s.averageValues.capacity(), kFrames + kFrames / 100);
}

TEST(ScaleTopTest, Rows) {
    struct Case {
        double maximum, level;
        bool perSecond;
        double top, step;
    };
    const Case cases[] = {
        {123456.7, 240000, true, 240000, 48000},
        {250001, 240000, true, 250000, 50000},
        {250003, 240000, true, 251000, 50200},
        {12, 0, false, 500, 100},
        {0, 0, true, 0, 0},
        {0, 0, false, 0, 0},
        {10000, 16080, false, 16500, 3300},
        {503, 0, false, 1000, 200}, // 503 rounds to 505
        {501, 0, false, 500, 100},  // 501 rounds to 500, the top may lie just below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " / " << c.level);
        ValueScale scale = ScaleTop(c.maximum, c.level, c.perSecond);
        EXPECT_DOUBLE_EQ(scale.top, c.top);
        EXPECT_DOUBLE_EQ(scale.step, c.step);
    }
}

// A frame reads back as its own size in either unit. Read back from its plotted rate, a 111-byte
// frame of 1/24 second came out as 110 bytes: 111 x 100000 / 4167 x 4167 x 0.00001 is 110.99...
TEST(ReadBackTest, SizeAndRateOfAFrame) {
    struct Case {
        int64_t size, frameTime, bytesPerSecond;
    };
    const Case cases[] = {
        {8000, 6667, 119994}, // 119994.0003
        {111, 4167, 2663},    // 2663.78
        {0, 6667, 0},
        {-3, 100000, -3}, // toward zero
        {INT32_MAX, 1, int64_t{INT32_MAX} * 100000},
        {5, 0, 0}, // no frame time, no rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const FrameReadout r = ReadBack(c.size, c.frameTime);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.bytesPerSecond, c.bytesPerSecond);
    }
    for (bool perSecond : {true, false}) {
        const RateValues frames({111, 8000}, perSecond, 4167);
        EXPECT_EQ(ReadBack(frames, 1, 4167).size, 111);
        EXPECT_EQ(ReadBack(frames, 2, 4167).bytesPerSecond, 191984); // 191984.64
        EXPECT_EQ(ReadBack(frames, 0, 4167).size, 0);
        EXPECT_EQ(ReadBack(frames, 3, 4167).bytesPerSecond, 0);
    }
}

TEST(CopyValuesTextTest, HeadingAndOneLinePerFrame) {
    const std::string expected =
        "Quarver file: C:\\clips\\a.qrv\r\n\r\nFrame\tSize\tBytes per Second\r\n"
        "1\t8000\t191984\r\n"
        "2\t0\t0\r\n"
        "3\t111\t2663\r\n";
    for (bool perSecond : {true, false}) {
        const RateValues values({8000, 0, 111}, perSecond, 4167);
        EXPECT_EQ(CopyValuesText("C:\\clips\\a.qrv", values, 4167), expected);
    }
    EXPECT_EQ(CopyValuesText("C:\\b.qrv", {}, 6667),
              "Quarver file: C:\\b.qrv\r\n\r\nFrame\tSize\tBytes per Second\r\n");
}

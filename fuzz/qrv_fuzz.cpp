// The ".qrv" header and frame-table reader: a load either fails with empty series or gives series
// whose length is the number of table entries present (never the header's claim when the file is
// shorter), with the values, the scale and the copied text all computable.
#include "analysis/core/qrvfile.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kTableOffset = 104;

int32_t Field(const uint8_t* data, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | data[at + static_cast<size_t>(i)];
    return static_cast<int32_t>(v);
}

void CheckSeries(const uint8_t* data, size_t size, bool perSecond) {
    const std::string path = fuzz::PutFile("clip.qrv", {reinterpret_cast<const char*>(data), size});
    qv::RateSeries series;
    const bool loaded = qv::LoadRateSeries(path, perSecond, series);
    const std::string detail = "size " + std::to_string(size) + (perSecond ? " per second" : "");
    FUZZ_CHECK(series.frameValues.size() == series.averageValues.size(), detail);
    FUZZ_CHECK(series.frameValues.size() == static_cast<size_t>(series.frameCount), detail);
    if (!loaded) {
        FUZZ_CHECK(series.frameCount == 0 && series.maximum == 0, detail);
        return;
    }
    FUZZ_CHECK(size >= 20 && std::memcmp(data, "QRV2", 4) == 0, detail);
    const int32_t claimed = Field(data, 12);
    FUZZ_CHECK(series.headerFrameCount == claimed, detail);
    size_t present = size > kTableOffset ? (size - kTableOffset) / 4 : 0;
    if (claimed <= 0 || size < kTableOffset) present = 0;
    const size_t expected = std::min(present, static_cast<size_t>(std::max(claimed, 0)));
    FUZZ_CHECK(static_cast<size_t>(series.frameCount) == expected,
               detail + ": " + std::to_string(series.frameCount) + " frames, expected " +
                   std::to_string(expected));
    FUZZ_CHECK(series.frameTime != 0 && qv::AverageWindow(series.frameTime) >= 1, detail);

    // Every average against its definition: the window's sum (the first frame entering as
    // nothing) divided in 64-bit integers by the frames it holds.
    const auto window = static_cast<size_t>(qv::AverageWindow(series.frameTime));
    const std::span<const int32_t> sizes = series.frameValues.counts();
    const std::span<const int32_t> averages = series.averageValues.counts();
    double largest = 0;
    int64_t sum = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        FUZZ_CHECK(std::isfinite(series.frameValues[i]) && std::isfinite(series.averageValues[i]),
                   detail + " at frame " + std::to_string(i + 1));
        largest = std::max(largest, series.frameValues[i]);
        sum += i == 0 ? 0 : sizes[i];
        if (i >= window) sum -= i == window ? 0 : sizes[i - window];
        const auto held = static_cast<int64_t>(std::min(i + 1, window));
        FUZZ_CHECK(averages[i] == sum / held,
                   detail + ": average at frame " + std::to_string(i + 1));
    }
    FUZZ_CHECK(series.maximum == largest, detail + ": maximum");

    const qv::ValueScale scale =
        qv::ScaleTop(series.maximum, series.referenceLevels[qv::ref4x], perSecond);
    FUZZ_CHECK(std::isfinite(scale.top) && scale.top >= 0, detail + ": scale");
    for (int64_t frame : {int64_t{0}, int64_t{1}, int64_t{series.frameCount}, int64_t{-1}}) {
        const qv::FrameReadout r = qv::ReadBack(series.frameValues, frame, series.frameTime);
        FUZZ_CHECK(frame >= 1 || (r.size == 0 && r.bytesPerSecond == 0), detail + ": readout");
    }
    // The copied text has one line per frame after its three heading lines.
    const std::string text = qv::CopyValuesText("clip.qrv", series.frameValues, series.frameTime);
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    FUZZ_CHECK(lines == 3 + series.frameValues.size(), detail + ": copied lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckSeries(data, size, true);
    CheckSeries(data, size, false);
    return 0;
}

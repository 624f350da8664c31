#include "analysis/core/qrvfile.h"

#include "media/container/qrvfile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {

bool ShowPerSecond = true;

namespace {

using media::qrv::kTableOffset;
// The table is read in blocks that stay in the second-level cache while they are searched.
constexpr size_t kReadEntries = 65536;

// Truncation toward zero that stays defined for values no 64-bit integer holds.
int64_t IntegerPart(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}

void Reset(RateSeries& series, const std::string& fileName) {
    series = RateSeries{};
    series.fileName = fileName;
}

// The running average over one block of the table, frames [from, to) as indexes: frame n is at
// n - 1. `sum` is the window's sum up to index from - 1. The first frame enters the window as
// nothing; the window is full from index `window` - 1 on, and from then on the frame leaving it is
// the one `window` places back, already in `sizes`. The sum is 64-bit: a second of large frames
// overflows 32 bits, and stays below 100000 x 2^31 < 2^53, so it converts to a double exactly.
void AverageBlock(const int32_t* sizes, size_t from, size_t to, size_t window, int64_t sum,
                  int32_t* averages) {
    size_t i = from;
    for (; i < to && i < window; ++i) { // the window still fills: divide by what it holds
        sum += i == 0 ? 0 : sizes[i];
        averages[i] = static_cast<int32_t>(sum / static_cast<int64_t>(i + 1));
    }
    if (i < to && i == window) { // the first frame leaves, as the nothing it entered as
        sum += sizes[i];
        averages[i] = static_cast<int32_t>(sum / static_cast<int64_t>(window));
        ++i;
    }
    // The usual case, the window full. sum div window without a division: x = sum / window is at
    // most 2^31 in size, so sum x (1 / window) is within 2^-21 of it and adding half of 1 / window
    // (at least 2^-17.6) away from zero lands strictly between x and the next multiple of
    // 1 / window further out; truncating that gives the integer quotient exactly, also when x is
    // a whole number. Both roundings (the product and the sum) stay under 2^-20 together.
    //
    // Done in small pieces, twice over each: the sums one after another, then the quotients, a
    // loop without a chain that the compiler runs several at a time. The sums reach doubles
    // through their bits (exact below 2^51 in size, as they are), which several at a time can do
    // where a plain conversion cannot.
    const double inverse = 1.0 / static_cast<double>(window);
    const double half = 0.5 * inverse;
    constexpr int64_t kBiasBits = 0x4338000000000000; // 1.5 x 2^52 as a double
    constexpr double kBias = 6755399441055744.0;
    constexpr size_t kPiece = 256;
    int64_t sums[kPiece];
    while (i < to) {
        const size_t n = std::min(kPiece, to - i);
        const int32_t* entering = sizes + i;
        const int32_t* leaving = sizes + i - window;
        for (size_t k = 0; k < n; ++k) {
            sum += int64_t{entering[k]} - leaving[k];
            sums[k] = sum;
        }
        int32_t* out = averages + i;
        for (size_t k = 0; k < n; ++k) {
            const double x = (std::bit_cast<double>(sums[k] + kBiasBits) - kBias) * inverse;
            out[k] = static_cast<int32_t>(x + std::copysign(half, x));
        }
        i += n;
    }
}

} // namespace

void* AllocateSeries(size_t bytes) {
    // Below a few large pages the rounding would cost more than it saves.
    constexpr size_t kLarge = size_t{2} << 20;
    void* data = nullptr;
    if (bytes >= 2 * kLarge) {
        const size_t rounded = (bytes + kLarge - 1) & ~(kLarge - 1);
        data = std::aligned_alloc(kLarge, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (data) madvise(data, rounded, MADV_HUGEPAGE); // only a hint: nothing changes if refused
#endif
    } else {
        data = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (!data) throw std::bad_alloc();
    return data;
}

void FreeSeries(void* data) noexcept {
    std::free(data);
}

RateValues::RateValues(SeriesCounts counts, bool perSecond, int64_t frameTime)
    : sizes_(std::make_shared<const SeriesCounts>(std::move(counts))), data_(sizes_->data()),
      size_(sizes_->size()) {
    if (perSecond && frameTime > 0) {
        scale_ = 100000.0;
        divisor_ = static_cast<double>(frameTime);
    }
}

// The averages are worked out in stretches of this many frames, each on its first reading.
constexpr size_t kAverageStretch = 65536;

struct RateValues::Averages {
    std::shared_ptr<const SeriesCounts> sizes;
    size_t window = 1;
    SeriesCounts values; // a stretch's entries hold its averages once it is marked done
    std::vector<bool> done;

    void Fill(size_t stretch) {
        const size_t from = stretch * kAverageStretch;
        const size_t to = std::min(values.size(), from + kAverageStretch);
        // The window's sum just before the stretch, from what lies in it.
        const int32_t* entries = sizes->data();
        int64_t sum = 0;
        for (size_t m = from > window ? from - window : 0; m < from; ++m)
            sum += m == 0 ? 0 : entries[m];
        AverageBlock(entries, from, to, window, sum, values.data());
        done[stretch] = true;
    }
};

RateValues RateValues::RunningAverage(const RateValues& sizes, int32_t window) {
    RateValues averages;
    averages.scale_ = sizes.scale_;
    averages.divisor_ = sizes.divisor_;
    averages.size_ = sizes.size_;
    if (!sizes.sizes_) return averages;
    auto state = std::make_shared<Averages>();
    state->sizes = sizes.sizes_;
    state->window = static_cast<size_t>(std::max(window, 1));
    state->values.resize(sizes.size_); // unset: memory is touched only where a stretch is filled
    state->done.assign((sizes.size_ + kAverageStretch - 1) / kAverageStretch, false);
    averages.data_ = state->values.data();
    averages.averages_ = std::move(state);
    return averages;
}

RateValues& RateValues::operator=(RateValues&& other) noexcept {
    if (this == &other) return *this;
    sizes_ = std::move(other.sizes_);
    averages_ = std::move(other.averages_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    scale_ = other.scale_;
    divisor_ = other.divisor_;
    return *this;
}

size_t RateValues::capacity() const {
    if (averages_) return averages_->values.capacity();
    return sizes_ ? sizes_->capacity() : 0;
}

int32_t RateValues::AverageAt(size_t i) const {
    const size_t stretch = i / kAverageStretch;
    if (!averages_->done[stretch]) averages_->Fill(stretch);
    return data_[i];
}

std::span<const int32_t> RateValues::counts() const {
    if (averages_) {
        for (size_t stretch = 0; stretch < averages_->done.size(); ++stretch)
            if (!averages_->done[stretch]) averages_->Fill(stretch);
    }
    return {data_, size_};
}

int64_t FrameTime(int32_t rateField) {
    return rateField >= 0 ? int64_t{rateField} * 100 : -int64_t{rateField};
}

int32_t AverageWindow(int64_t frameTime) {
    if (frameTime <= 0) return 1;
    return static_cast<int32_t>(std::max<int64_t>(1, 100000 / frameTime));
}

bool LoadRateSeries(const std::string& fileName, bool perSecond, RateSeries& series) {
    Reset(series, fileName);

    media::qrv::TableReader file;
    if (file.Open(fileName) != media::qrv::TableReader::Result::Ok) return false;
    const int32_t count = file.FrameCount();
    const int64_t frameTime = FrameTime(file.RateField());
    if (frameTime == 0) // every per-second value and the window length would divide by it
        return false;

    series.headerFrameCount = count;
    series.frameTime = frameTime;
    const double ft = static_cast<double>(frameTime);
    if (perSecond) {
        series.referenceLevels = {120000, 240000, 480000};
    } else {
        series.referenceLevels = {ft * 150000 * 0.8 * 0.00001, ft * 300000 * 0.8 * 0.00001,
                                  ft * 600000 * 0.8 * 0.00001};
    }
    if (count <= 0 || !file.CompleteHeader()) return true;

    // A damaged header may claim far more frames than the file holds: reserve and read for what
    // the file can hold at most, never for the claim. When the size is unknown the series simply
    // grow as the table is read.
    SeriesCounts sizes;
    auto entries = static_cast<size_t>(count);
    if (auto size = file.FileSize()) {
        const uint64_t present = *size > kTableOffset ? (*size - kTableOffset) / 4 : 0;
        entries = static_cast<size_t>(std::min<uint64_t>(entries, present));
        sizes.reserve(entries);
    }

    // The sizes are read straight into their series, a block at a time, and each block is
    // searched for the largest while it is still in the cache.
    int32_t largest = 0; // the unit keeps the order, so the largest size gives the maximum
    while (sizes.size() < entries) {
        const size_t done = sizes.size();
        const size_t wanted = std::min(kReadEntries, entries - done);
        sizes.resize(done + wanted);
        const size_t got = file.Next(sizes.data() + done, wanted);
        sizes.resize(done + got);
        if (got == 0) break; // the file ends inside its table
        largest = std::max(largest, *std::max_element(sizes.begin() + done, sizes.end()));
    }
    series.frameCount = static_cast<int32_t>(sizes.size());
    series.frameValues = RateValues(std::move(sizes), perSecond, frameTime);
    series.averageValues = RateValues::RunningAverage(series.frameValues, AverageWindow(frameTime));
    series.maximum = series.frameValues.ValueOf(largest);
    return true;
}

ValueScale ScaleTop(double maximum, double highestLevel, bool perSecond) {
    double m = maximum;
    if (highestLevel > m) m = highestLevel;
    const int64_t t = IntegerPart(m * 0.2 + 0.5);
    const int64_t n = 5 * t;
    ValueScale scale;
    if (perSecond)
        scale.top = 1000.0 * static_cast<double>(IntegerPart(static_cast<double>(n + 999) * 0.001));
    else
        scale.top = 500.0 * static_cast<double>(IntegerPart(static_cast<double>(n + 499) * 0.002));
    scale.step = scale.top * 0.2;
    return scale;
}

FrameReadout ReadBack(int64_t size, int64_t frameTime) {
    FrameReadout r;
    r.size = size;
    if (frameTime > 0)
        r.bytesPerSecond =
            IntegerPart(static_cast<double>(size) * 100000.0 / static_cast<double>(frameTime));
    return r;
}

FrameReadout ReadBack(const RateValues& frameValues, int64_t frame, int64_t frameTime) {
    if (frame < 1 || static_cast<uint64_t>(frame) > frameValues.size()) return {};
    return ReadBack(frameValues.counts()[static_cast<size_t>(frame - 1)], frameTime);
}

namespace {

// The rows both value texts share: frame number, size and bytes per second of every frame,
// separated as asked and each ended by CR LF.
void AppendValueRows(std::string& text, const RateValues& frameValues, int64_t frameTime,
                     char separator) {
    text.reserve(text.size() + frameValues.size() * 24);
    char line[80];
    const std::span<const int32_t> sizes = frameValues.counts();
    for (size_t i = 0; i < sizes.size(); ++i) {
        const FrameReadout r = ReadBack(sizes[i], frameTime);
        char* p = std::to_chars(line, line + 20, static_cast<uint64_t>(i + 1)).ptr;
        *p++ = separator;
        p = std::to_chars(p, p + 20, r.size).ptr;
        *p++ = separator;
        p = std::to_chars(p, p + 20, r.bytesPerSecond).ptr;
        *p++ = '\r';
        *p++ = '\n';
        text.append(line, p);
    }
}

} // namespace

std::string CopyValuesText(const std::string& fileName, const RateValues& frameValues,
                           int64_t frameTime) {
    std::string text = "Quarver file: " + fileName + "\r\n\r\nFrame\tSize\tBytes per Second\r\n";
    AppendValueRows(text, frameValues, frameTime, '\t');
    return text;
}

std::string ValuesCsvText(const RateValues& frameValues, int64_t frameTime) {
    std::string text = "Frame,Size,Bytes per Second\r\n";
    AppendValueRows(text, frameValues, frameTime, ',');
    return text;
}

} // namespace qv

#pragma once
// The data rate of a ".qrv" video file: its header and frame-size table read into two series over
// the frame number (the size of every frame and a running one-second average), the CD-ROM
// reference levels and the scale of the value axis. No user interface here: the analysis window
// and the qrvrate program both build on these numbers.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

// The display unit for the whole program run: bytes per second (true) or bytes per frame.
extern bool ShowPerSecond;

// The duration of one frame in units of 1/100000 second, from the header's frame rate field
// (milliseconds when positive, 10-microsecond units negated when negative). 64-bit because a large
// field times 100 does not fit 32 bits. 0 only for a field of 0, which no file can use.
int64_t FrameTime(int32_t rateField);

// The number of frames in one second of video, the length of the running average. Frames longer
// than a second still average over one frame, never over none.
int32_t AverageWindow(int64_t frameTime);

// Storage for long series. A large block starts on a large-page boundary and is offered to the
// system as large pages, and growing a series leaves the new entries unset instead of zeroing
// them: every entry is written before it is read (the sizes by the reader, the averages a stretch
// at a time). Touching tens of megabytes of fresh memory 4 KiB at a time, twice, costs more than
// reading the file the series come from.
void* AllocateSeries(size_t bytes);
void FreeSeries(void* data) noexcept;

template <class T> struct SeriesAllocator {
    using value_type = T;
    SeriesAllocator() = default;
    template <class U> SeriesAllocator(const SeriesAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateSeries(n * sizeof(T))); }
    void deallocate(T* data, size_t) noexcept { FreeSeries(data); }
    template <class U> void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U; // default-initialised: no zeroing
    }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const SeriesAllocator&, const SeriesAllocator&) { return true; }
};
using SeriesCounts = std::vector<int32_t, SeriesAllocator<int32_t>>;

// Byte counts shown in a unit. Only the counts are kept and a value is worked out when it is read,
// always by the same expression (the count times the scale, then divided by the divisor), so a
// value is the same wherever it is used (the chart, its readout, Copy Values) and a long file's
// series take half the memory values would. Scale and divisor are positive, so the values keep
// the order of the counts. Copies share their counts.
class RateValues {
public:
    RateValues() = default;
    // Bytes per second for frames of frameTime: count x 100000 / frameTime; otherwise the count.
    RateValues(SeriesCounts counts, bool perSecond, int64_t frameTime);
    // The running average of `sizes` over `window` entries, in the same unit: entry n is the sum
    // of entries n - window + 1 to n (the first counting as nothing) divided by how many of them
    // there are, truncated toward zero. Worked out a stretch at a time when first read, so that a
    // long file opens as fast as it is read and a stretch never shown is never averaged. Reading
    // fills in what it needs: one thread at a time, as for any container.
    static RateValues RunningAverage(const RateValues& sizes, int32_t window);
    // A series moved from is empty, not a view of counts it no longer shares.
    RateValues(const RateValues&) = default;
    RateValues& operator=(const RateValues&) = default;
    RateValues(RateValues&& other) noexcept { *this = std::move(other); }
    RateValues& operator=(RateValues&& other) noexcept;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const;
    int32_t Count(size_t i) const { return averages_ ? AverageAt(i) : data_[i]; }
    double operator[](size_t i) const { return ValueOf(Count(i)); }
    double ValueOf(int64_t count) const { return static_cast<double>(count) * scale_ / divisor_; }
    // Every count (of an average, those not yet worked out are worked out first).
    std::span<const int32_t> counts() const;

private:
    struct Averages;
    int32_t AverageAt(size_t i) const;

    std::shared_ptr<const SeriesCounts> sizes_; // the counts themselves, or what is averaged
    std::shared_ptr<Averages> averages_;        // only for a running average
    const int32_t* data_ = nullptr;             // the counts read: sizes or averages
    size_t size_ = 0;
    double scale_ = 1;
    double divisor_ = 1;
};

// Indexes of the reference levels.
enum ReferenceLine : int { ref1x = 0, ref2x = 1, ref4x = 2 };

struct RateSeries {
    std::string fileName;         // as the caller named it
    int32_t headerFrameCount = 0; // what the header claims
    // Frames whose table entries were present: the header's count for a whole file, fewer when
    // the file ends inside its table.
    int32_t frameCount = 0;
    int64_t frameTime = 0;
    RateValues frameValues;                  // "Animation": frame n at index n - 1
    RateValues averageValues;                // "1 second average", indexed the same way
    double maximum = 0;                      // largest frame value, never below 0
    std::array<double, 3> referenceLevels{}; // 1x, 2x and 4x CD-ROM in the current unit
};

// Reads the file (a program path, used unchanged). False when it cannot be opened, is not a
// "QRV2" file, is too short for its header fields or has a frame rate field of 0; the series are
// then empty and the maximum 0.
bool LoadRateSeries(const std::string& fileName, bool perSecond, RateSeries& series);

struct ValueScale {
    double top = 0;  // upper end of the value axis
    double step = 0; // distance between its grid lines (five intervals)
};
// highestLevel is the highest reference level shown, 0 when none is.
ValueScale ScaleTop(double maximum, double highestLevel, bool perSecond);

// What a frame of the plot stands for: its size, and its rate in bytes per second (the size x
// 100000 / frame time, truncated toward zero). Read from the size itself, not back from the plotted
// value, so that both are the same in either unit.
struct FrameReadout {
    int64_t size = 0;
    int64_t bytesPerSecond = 0;
};
FrameReadout ReadBack(int64_t size, int64_t frameTime);
// Frame n of a series of frame sizes indexed as in RateSeries; both 0 when it has no frame n.
FrameReadout ReadBack(const RateValues& frameValues, int64_t frame, int64_t frameTime);

// The text "Copy Values" puts on the clipboard (and qrvrate prints): a heading naming the file,
// then one line per frame with its number, size and bytes per second, every line ended by CR LF.
std::string CopyValuesText(const std::string& fileName, const RateValues& frameValues,
                           int64_t frameTime);
// The same rows as a CSV file ("Save Values As...", qrvrate --csv): the column heads as its
// header row, then one row per frame, fields separated by commas, rows ended by CR LF. The numbers
// are plain integers, so no field needs quoting.
std::string ValuesCsvText(const RateValues& frameValues, int64_t frameTime);

} // namespace qv

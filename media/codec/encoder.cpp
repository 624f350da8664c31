#include "media/codec/encoder.h"

#include "media/codec/decoder.h"

#include <algorithm>
#include <array>

namespace qv::media::codec {

namespace {

constexpr size_t kChunkHead = 5;

// The thresholds the rate search tries: 0, then growing by half each step up to the error of a
// block turned from white to black.
const std::array<uint32_t, 34>& Thresholds() {
    static const std::array<uint32_t, 34> table = [] {
        std::array<uint32_t, 34> t{};
        double v = 12;
        for (size_t k = 1; k < t.size(); ++k, v *= 1.5)
            t[k] = uint32_t(std::min(v, 16.0 * 3 * 255 * 255));
        return t;
    }();
    return table;
}

} // namespace

std::optional<Amount> ParseAmount(int64_t v) {
    if (v == 0) return Amount{Amount::Lossless, 0};
    if (v > 0 && v <= 100) return Amount{Amount::Error, v};
    if (v > 100) return Amount{Amount::Rate, std::min<int64_t>(v, INT32_MAX)};
    if (v >= -400) return Amount{Amount::AverageShare, std::min<int64_t>(-v, 400)};
    if (v >= -400 - 999) return Amount{Amount::OwnShare, -v - 400};
    return std::nullopt;
}

uint32_t ErrorThreshold(int64_t percent) {
    double rms = double(std::clamp<int64_t>(percent, 0, 100)) * 64 / 100;
    return uint32_t(rms * rms * 3 * dsp::kBlockPixels);
}

Encoder::Encoder(const EncoderOptions& options, int width, int storedHeight,
                 const qrv::Header& sound)
    : options_(options), geometry_(Geometry::For(width, storedHeight)), sound_(sound) {
    state_.assign(geometry_.PaddedPixels(), 0);
}

const Amount* Encoder::RangeAmount(int64_t frame, bool& forceKey) const {
    const Amount* amount = nullptr;
    for (const FrameRange& r : options_.ranges)
        if (frame >= r.first && frame <= r.last) {
            amount = &r.amount;
            forceKey = forceKey || r.key;
        }
    return amount;
}

// The bytes frame `frame` may take so that every one-second window that holds it stays at the
// rate, while each later frame of those windows can still carry `later` bytes (its sound): a
// frame that took the whole room would leave the next ones no place even for their sound.
// Windows are counted as the data-rate analysis counts them (the first frame as nothing while
// fewer frames than a second have passed) and as a drive must deliver them (every run of a
// second's frames, the first with its real size). Nothing when the amount is no rate.
std::optional<size_t> Encoder::WindowRoom(const Amount& amount, int64_t frame, size_t later) const {
    if (amount.kind != Amount::Rate) return std::nullopt;
    const int64_t frameTime = std::max<int64_t>(1, options_.frameTime);
    const int64_t window = std::max<int64_t>(1, 100000 / frameTime);
    const int64_t perFrame = amount.value * frameTime / 100000;
    int64_t room = INT64_MAX;
    for (int64_t m = 0; m < window; ++m) {
        const int64_t end = frame + m; // the window that ends with frame `end`
        const int64_t count = std::min(end, window);
        const int64_t from = end - count + 1;
        const bool full = count == window;
        if (frame == 1 && !full) continue; // the first frame is free in short windows
        int64_t before = 0;
        int64_t k = frame - 1; // window_ holds frames frame - window_.size() .. frame - 1
        for (auto it = window_.rbegin(); it != window_.rend() && k >= from; ++it, --k)
            before += (k == 1 && !full) ? 0 : int64_t(*it);
        room = std::min(room, count * perFrame - before - m * int64_t(later));
    }
    return size_t(std::max<int64_t>(0, room));
}

// The payload of the smallest threshold whose chunk fits `target`; empty when none does.
std::vector<uint8_t> Encoder::Search(const PictureEncoder& enc, size_t target) const {
    const auto& t = Thresholds();
    std::vector<uint8_t> best = enc.Encode(t[0], 6);
    if (best.size() + kChunkHead <= target) return best;
    size_t lo = 0, hi = t.size() - 1; // lo fails
    std::vector<uint8_t> top = enc.Encode(t[hi], 6);
    if (top.size() + kChunkHead > target) return {};
    best = std::move(top);
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        std::vector<uint8_t> trial = enc.Encode(t[mid], 6);
        if (trial.size() + kChunkHead <= target) {
            hi = mid;
            best = std::move(trial);
        } else {
            lo = mid;
        }
    }
    return best;
}

std::vector<uint8_t> Encoder::EncodeFrame(const IndexedPicture& picture,
                                          std::span<const int16_t> sound, FrameStats& stats) {
    ++frame_;
    stats = FrameStats{};
    std::vector<uint8_t> record;

    // The palette first, only the entries that changed.
    bool paletteChanged = !havePalette_ || picture.palette != palette_;
    if (paletteChanged) {
        int first = 0, last = 255;
        if (havePalette_) {
            while (picture.palette[size_t(first)] == palette_[size_t(first)])
                ++first;
            while (picture.palette[size_t(last)] == palette_[size_t(last)])
                --last;
        }
        qrv::AppendChunk(record, qrv::ChunkType::Palette,
                         PaletteChunk(picture.palette, first, last));
        palette_ = picture.palette;
        havePalette_ = true;
    }
    std::vector<uint8_t> soundChunk;
    if (sound_.HasSound()) {
        soundChunk =
            EncodeSound(sound, sound_.soundChannels, sound_.soundCoding, sound_.soundLevel, adpcm_);
    }
    const size_t fixedBytes =
        record.size() + (sound_.HasSound() ? soundChunk.size() + kChunkHead : 0);
    // What each later frame needs at least: its sound, a few samples more or less than this one.
    const size_t later = sound_.HasSound() ? soundChunk.size() + kChunkHead + 8 : 0;

    PadPicture(picture.indices.data(), geometry_, current_);
    bool key = frame_ == 1 || (options_.keyEvery > 0 && frame_ - lastKey_ >= options_.keyEvery);
    const Amount* ranged = RangeAmount(frame_, key);
    // The window of the rate in force binds every frame; the frame's own amount sets its aim.
    const Amount& regular = ranged ? *ranged : options_.regular;
    // A scene change is judged between the source pictures: against the decoded one, every block
    // a lossy frame left slightly off would count as changed.
    if (!key && options_.autoKeyPercent > 0 && previous_.size() == current_.size()) {
        const size_t blocks = size_t(geometry_.blocksWide) * size_t(geometry_.blocksHigh);
        const size_t changed = dsp::ChangedBlocks(current_.data(), previous_.data(),
                                                  geometry_.blocksWide, geometry_.blocksHigh);
        if (changed * 100 >= blocks * size_t(options_.autoKeyPercent)) key = true;
    }
    PictureEncoder delta;
    if (!key) delta.Prepare(geometry_, current_.data(), state_.data(), palette_);
    PictureEncoder keyEnc;
    if (key) keyEnc.Prepare(geometry_, current_.data(), nullptr, palette_);
    const PictureEncoder& enc = key ? keyEnc : delta;
    const Amount& amount = ranged ? *ranged : (key ? options_.key : options_.regular);
    std::optional<size_t> room = WindowRoom(regular, frame_, later);
    std::optional<size_t> aim;
    std::optional<uint32_t> threshold;
    switch (amount.kind) {
    case Amount::Lossless:
        threshold = 0;
        break;
    case Amount::Error:
        threshold = ErrorThreshold(amount.value);
        break;
    case Amount::Rate: {
        const int64_t perFrame = amount.value * std::max<int64_t>(1, options_.frameTime) / 100000;
        aim = size_t(perFrame);
        break;
    }
    case Amount::AverageShare:
    case Amount::OwnShare: {
        size_t lossless = enc.Encode(0, 6).size() + kChunkHead;
        losslessTotal_ += double(lossless);
        double base =
            amount.kind == Amount::OwnShare ? double(lossless) : losslessTotal_ / double(frame_);
        aim = size_t(base * double(amount.value) / 100);
        break;
    }
    }
    size_t cap = SIZE_MAX;
    if (room) cap = *room > fixedBytes ? *room - fixedBytes : 0;
    std::vector<uint8_t> payload;
    if (threshold) {
        payload = enc.Encode(*threshold, 6);
        stats.threshold = *threshold;
        if (payload.size() + kChunkHead > cap) payload = Search(enc, cap);
    } else {
        size_t target = std::min(cap, *aim > fixedBytes ? *aim - fixedBytes : size_t(0));
        payload = Search(enc, target);
        // An aim no threshold reaches still gets the smallest picture, unless the window forbids.
        if (payload.empty() && cap > 0 && cap != target) payload = Search(enc, cap);
        if (payload.empty() && cap == SIZE_MAX) payload = enc.Encode(Thresholds().back(), 6);
    }
    if (payload.empty() && key && frame_ > 1) {
        // No room for a key picture: the changes alone, as small as they go.
        key = false;
        delta.Prepare(geometry_, current_.data(), state_.data(), palette_);
        payload = Search(delta, cap);
    }
    if (!payload.empty()) {
        std::string why;
        bool isKey = key;
        qrv::AppendChunk(record, isKey ? qrv::ChunkType::KeyPicture : qrv::ChunkType::DeltaPicture,
                         payload);
        DecodePicture(payload, isKey, geometry_, state_.data(), why);
        stats.key = isKey;
        if (isKey) {
            lastKey_ = frame_;
            ++keyFrames_;
        }
    } else {
        stats.pictureDropped = true;
    }
    if (sound_.HasSound()) qrv::AppendChunk(record, qrv::ChunkType::Sound, soundChunk);

    previous_.swap(current_);
    stats.bytes = record.size();
    window_.push_back(record.size());
    const size_t window =
        size_t(std::max<int64_t>(1, 100000 / std::max<int64_t>(1, options_.frameTime)));
    while (window_.size() > window)
        window_.pop_front();
    return record;
}

} // namespace qv::media::codec

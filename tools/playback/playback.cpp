#include "tools/playback/playback.h"

#include "media/codec/decoder.h"
#include "tools/common/qrvformat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

namespace qv::tools::play {

namespace qrv = media::qrv;

int64_t SystemClock::Now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::WaitUntil(int64_t when) {
    int64_t now = Now();
    if (when > now) std::this_thread::sleep_for(std::chrono::microseconds(when - now));
}

media::Rgb SystemColour(media::Rgb c) {
    auto level = [](uint8_t v) { return uint8_t((v + 25) / 51 * 51); };
    media::Rgb cube{level(c.r), level(c.g), level(c.b)};
    // Greys keep more steps than the cube offers them, as a system palette does.
    if (c.r == c.g && c.g == c.b) {
        uint8_t grey = uint8_t(std::min(255, (c.r + 3) / 6 * 6 + (c.r >= 252 ? 3 : 0)));
        return {grey, grey, grey};
    }
    return cube;
}

namespace {

// Digits 0 to 9, 3 x 5, one row a byte (bit 2 the left column), for /Q.
const uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void DrawNumber(std::vector<uint8_t>& rgb, int width, int height, int64_t number) {
    const int scale = 2, margin = 2;
    std::string digits = std::to_string(number);
    int boxW = int(digits.size()) * 4 * scale + margin * 2, boxH = 5 * scale + margin * 2;
    for (int y = 0; y < std::min(boxH, height); ++y)
        for (int x = 0; x < std::min(boxW, width); ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = p[1] = p[2] = 0;
        }
    for (size_t d = 0; d < digits.size(); ++d)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                if (!(kDigits[digits[d] - '0'][row] & (4 >> col))) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        int x = margin + int(d) * 4 * scale + col * scale + sx;
                        int y = margin + row * scale + sy;
                        if (x >= width || y >= height) continue;
                        uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                        p[0] = p[1] = p[2] = 255;
                    }
            }
}

qrv::HeightMode ShownMode(const qrv::Header& h, const Options& o) {
    switch (o.heightScaling) {
    case 1:
        return qrv::HeightMode::Interlace;
    case 2:
        return qrv::HeightMode::Double;
    case 3:
        return qrv::HeightMode::Full;
    default:
        return h.heightMode;
    }
}

void ShownSize(const qrv::Header& h, const Options& o, int& width, int& height) {
    int stored = h.StoredHeight();
    qrv::HeightMode mode = ShownMode(h, o);
    width = h.width;
    // A file stored at half height knows its shown height; a full-height file stretched by /A
    // shows every stored line twice (or once with a black line after it).
    height = mode == qrv::HeightMode::Full           ? stored
             : h.heightMode != qrv::HeightMode::Full ? h.height
                                                     : stored * 2;
}

// The simulated drive: it reads the file front to back at its rate into a read-ahead buffer of
// `capacity` bytes, and stops while the buffer is full. The picture waits (a stall) when the
// frame it needs has not been read yet.
class Drive {
public:
    Drive(int64_t rate, uint64_t capacity, Clock& clock)
        : rate_(rate), capacity_(capacity), clock_(clock), last_(clock.Now()) {}
    bool active() const { return rate_ > 0; }

    // The bytes up to `end` (counted over the whole run) are wanted at `due`: waits past `due`
    // when the drive has not read them by then, and returns the microseconds waited past it.
    int64_t Need(uint64_t end, int64_t due) {
        if (!active()) return 0;
        Advance();
        if (read_ >= double(end)) {
            used_ = std::max(used_, end);
            return 0;
        }
        int64_t ready = last_ + int64_t(std::ceil((double(end) - read_) * 1e6 / double(rate_)));
        read_ = double(end);
        last_ = ready;
        used_ = std::max(used_, end);
        if (ready <= due) return 0;
        clock_.WaitUntil(ready);
        return ready - due;
    }
    // Waits until the read-ahead is full, or the drive has read `limit` bytes.
    int64_t Fill(uint64_t limit) {
        if (!active()) return 0;
        return Need(std::min<uint64_t>(limit, used_ + capacity_), clock_.Now());
    }

private:
    // The drive reads on from where it was, until its read-ahead is full. `last_` may lie ahead
    // of the clock: the drive is busy until then with bytes already asked for.
    void Advance() {
        int64_t now = clock_.Now();
        if (now <= last_) return;
        read_ = std::max(read_, std::min(read_ + double(now - last_) * double(rate_) / 1e6,
                                         double(used_ + capacity_)));
        last_ = now;
    }
    int64_t rate_;
    uint64_t capacity_;
    Clock& clock_;
    int64_t last_;
    double read_ = 0;
    uint64_t used_ = 0;
};

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

void RenderPicture(const qrv::Header& h, const Options& o, const std::vector<uint8_t>& indices,
                   const media::Palette& palette, int64_t frameNumber, PictureState& state,
                   std::vector<uint8_t>& rgb, int& width, int& height) {
    ShownSize(h, o, width, height);
    const int stored = h.StoredHeight();
    // The colours of this frame: palette rotation turns the cycled entries one step a frame.
    media::Rgb lut[256];
    for (int e = 0; e < 256; ++e) {
        int from = e;
        int first = h.rotationFirst, count = h.rotationCount;
        if (count > 1 && e >= first && e < first + count)
            from = first + int((e - first + frameNumber) % count);
        lut[e] = o.remap == 1 ? SystemColour(palette[size_t(from)]) : palette[size_t(from)];
    }
    const bool deltas = o.deltasOnly && state.previous.size() == indices.size();
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    qrv::HeightMode mode = ShownMode(h, o);
    for (int y = 0; y < height; ++y) {
        int source = y;
        if (mode == qrv::HeightMode::Interlace) {
            if (y % 2) continue; // black between the stored lines
            source = y / 2;
        } else if (mode == qrv::HeightMode::Double) {
            source = y / 2;
        }
        if (source >= stored) continue;
        const uint8_t* in = &indices[size_t(source) * size_t(h.width)];
        const uint8_t* before =
            deltas ? &state.previous[size_t(source) * size_t(h.width)] : nullptr;
        uint8_t* out = &rgb[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < h.width; ++x, out += 3) {
            if (before && before[x] == in[x]) continue; // unchanged: black
            const media::Rgb& c = lut[in[x]];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    }
    if (o.deltasOnly) state.previous = indices;
    if (o.showNumbers) DrawNumber(rgb, width, height, frameNumber + 1);
}

Result Play(Movie& movie, const std::string& name, const Options& o, Screen& screen, Clock& clock) {
    Result r;
    r.notes = o.notes;
    const qrv::Header& h = movie.header();
    const int32_t fileField = h.rateField;
    const int32_t field = o.rateField.value_or(fileField);
    const int64_t frameTime = qrv::FrameTime(field) * 10;
    r.frameTime = frameTime;

    // The picture and where it is shown.
    bool pictures = !o.soundOnly && h.width > 0 && h.height > 0;
    Layout layout;
    layout.caption = name;
    layout.options = o;
    ShownSize(h, o, layout.pictureWidth, layout.pictureHeight);
    auto sized = [](std::optional<int> asked, int picture) {
        if (!asked) return picture;
        return *asked > 0 ? *asked : std::max(1, picture * -*asked / 100);
    };
    layout.width = sized(o.width, layout.pictureWidth) * (o.doubleSize ? 2 : 1);
    layout.height = sized(o.height, layout.pictureHeight) * (o.doubleSize ? 2 : 1);
    if (pictures) {
        std::string note;
        pictures = screen.Open(layout, note);
        if (!note.empty()) r.notes.push_back(note);
    }

    // The sound: the file's one track, inside the frames and (from older mixers) behind them,
    // played when /T has its bit.
    const Track& attached = movie.Attached();
    const int track = movie.SoundTrackNumber();
    const bool chosen = o.trackMask & (1 << (track - 1));
    bool inside = h.HasSound() && chosen;
    bool beside = attached.number > 0 && chosen;
    int rate = inside ? int(h.soundRate) : attached.rate;
    int channels = inside ? int(h.soundChannels) : attached.channels;
    bool sound = inside || beside;
    if (sound && o.asFastAsPossible) {
        r.notes.push_back("The sound is not played when the pictures go as fast as possible.");
        sound = false;
    }
    // Played at another frame rate, the sound is played faster or slower with the pictures.
    int deviceRate = sound ? int(std::lround(double(rate) * double(qrv::FrameTime(fileField)) /
                                             double(qrv::FrameTime(field))))
                           : 0;
    if (sound && (deviceRate < 1000 || deviceRate > 384000)) {
        r.notes.push_back("The sound is not played: at this frame rate it would play at " +
                          std::to_string(deviceRate) + " samples a second.");
        sound = false;
    }
    if (sound) {
        std::string note;
        sound = screen.OpenSound(deviceRate, channels, note);
        if (!note.empty()) r.notes.push_back(note);
    }
    if (sound) {
        r.tracks.push_back(track);
    } else if (!h.HasSound() && !attached.number && o.soundOnly) {
        r.notes.push_back(name + " has no sound to play.");
    }

    // Reading: the simulated drive reads the header and table first; /P reads the whole file
    // before the first frame, /G fills the read-ahead.
    uint64_t readAhead = o.extra > 0 ? uint64_t(o.extra) : 65536;
    Drive drive(o.simulate, readAhead, clock);
    const uint64_t tableEnd = qrv::kTableOffset + 4 * uint64_t(std::max(0, movie.Frames()));
    int64_t loadStart = clock.Now();
    // The first frame is read before it can be shown: loading, not a stall.
    drive.Need(o.preload            ? movie.FileSize()
               : movie.Frames() > 0 ? movie.EndOf(0)
                                    : tableEnd,
               clock.Now());
    if (o.loadExtra && !o.preload) drive.Fill(movie.FileSize());
    r.loadMicroseconds = clock.Now() - loadStart;

    auto decoder = std::make_unique<media::codec::Decoder>(h);
    PictureState pictureState;
    std::vector<uint8_t> record, indices, rgb;
    std::vector<int16_t> mix;
    int width = 0, height = 0;
    const bool ring = (h.flags & qrv::kFlagRing) && movie.Frames() > 1;
    const int32_t last = movie.Frames() - 1;
    int64_t start = clock.Now();
    int64_t pausedTotal = 0, step = 0;
    bool paused = false, pausedByFocus = false, stepOnce = false;
    uint64_t readBase = 0; // bytes the drive read in earlier passes
    int64_t soundPosition = 0;

    auto handleKeys = [&]() {
        for (Key key : screen.Poll()) {
            switch (key) {
            case Key::Pause:
                if (o.disabled & kNoPause) break;
                paused = !paused;
                pausedByFocus = false;
                break;
            case Key::Step:
                if (o.disabled & kNoSkip) break;
                // The next frame, then still: a step pauses a playing file.
                stepOnce = true;
                paused = true;
                break;
            case Key::Stop:
                if (!(o.disabled & kNoQuit)) r.stopped = true;
                break;
            case Key::Close:
                r.stopped = true;
                break;
            case Key::FocusLost:
                if (!o.noPause && !paused) paused = pausedByFocus = true;
                break;
            case Key::FocusGained:
                if (pausedByFocus) paused = pausedByFocus = false;
                break;
            }
        }
    };

    for (int pass = 0; (o.loops == 0 || pass < o.loops) && !r.stopped && last >= 0; ++pass) {
        int32_t first = 0;
        if (pass > 0) {
            if (ring) {
                first = 1; // the last frame was the first again
            } else {
                decoder = std::make_unique<media::codec::Decoder>(h);
                pictureState = {};
            }
            if (pictures && !o.noClear) screen.Clear();
            readBase += movie.EndOf(last) - (first ? movie.EndOf(0) : tableEnd);
            soundPosition = 0;
        }
        for (int32_t i = first; i <= last && !r.stopped; ++i) {
            handleKeys();
            if (r.stopped) break;
            if (paused && !stepOnce) {
                if (sound) screen.PauseSound(true);
                int64_t pausedAt = clock.Now();
                while (paused && !stepOnce && !r.stopped) {
                    clock.WaitUntil(clock.Now() + 10000);
                    handleKeys();
                }
                pausedTotal += clock.Now() - pausedAt;
                if (sound && !paused) screen.PauseSound(false);
                if (r.stopped) break;
            }
            bool stepping = stepOnce;
            stepOnce = false;

            if (!o.preload && drive.active()) {
                int64_t due = o.asFastAsPossible || stepping
                                  ? clock.Now()
                                  : start + pausedTotal + step * frameTime;
                int64_t waited = drive.Need(readBase + movie.EndOf(i), due);
                if (waited > 0) {
                    ++r.stalls;
                    r.stallMicroseconds += waited;
                    pausedTotal += waited; // the picture waits with the drive
                }
            }
            std::string why;
            if (!movie.ReadFrame(i, record, why)) {
                r.ok = false;
                r.error = "Error, cannot play " + name + ": " + why + ".";
                r.stopped = true;
                break;
            }
            if (!decoder->Decode(record, why)) {
                if (r.damaged++ == 0)
                    r.error = "Error, " + name + " is damaged: frame " + std::to_string(i + 1) +
                              ": " + why + ".";
            }

            if (sound) {
                // This frame's sound: the samples inside it, or the attached track's share of
                // the frame's time, mixed.
                const std::vector<int16_t>& own = decoder->Sound();
                size_t frames;
                if (inside) {
                    frames = own.size() / size_t(channels);
                } else {
                    // Sample frames from the start of the pass to the start of frame k.
                    auto at = [&](int64_t k) {
                        return k * qrv::FrameTime(fileField) * 10 * rate / 1000000;
                    };
                    frames = size_t(at(i - first + 1) - at(i - first));
                }
                mix.assign(frames * size_t(channels), 0);
                if (inside) std::copy(own.begin(), own.begin() + long(mix.size()), mix.begin());
                if (beside) {
                    for (size_t f = 0; f < frames; ++f) {
                        int64_t k = (soundPosition + int64_t(f)) * attached.rate / rate;
                        if (k * attached.channels >= int64_t(attached.samples.size())) break;
                        for (int c = 0; c < channels; ++c) {
                            int from = std::min(c, attached.channels - 1);
                            int v = mix[f * size_t(channels) + size_t(c)] +
                                    attached.samples[size_t(k * attached.channels + from)];
                            mix[f * size_t(channels) + size_t(c)] =
                                int16_t(std::clamp(v, -32768, 32767));
                        }
                    }
                }
                soundPosition += int64_t(frames);
                r.soundSamples += int64_t(frames);
                screen.QueueSound(mix);
                if (step == 0) {
                    // The device takes a moment to start: the pictures start with it, so that
                    // its start is not taken for a gap between sound and picture.
                    int64_t limit = clock.Now() + 500000;
                    while (screen.SoundPlayed() == 0 && clock.Now() < limit)
                        clock.WaitUntil(clock.Now() + 1000);
                    int64_t played = std::max<int64_t>(0, screen.SoundPlayed());
                    start = clock.Now() - played * 1000000 / deviceRate;
                }
            }

            bool show = true;
            if (stepping) {
                // A stepped frame is shown at once and the time goes on from it.
                pausedTotal = clock.Now() - start - step * frameTime;
            } else if (!o.asFastAsPossible) {
                int64_t due = start + pausedTotal + step * frameTime;
                int64_t now = clock.Now();
                if (now >= due + frameTime && !o.noDrop && i != last) {
                    show = false;
                    ++r.dropped;
                } else if (now < due) {
                    clock.WaitUntil(due);
                } else if (now > due + frameTime / 2) {
                    ++r.late;
                }
            }
            if (show) {
                if (pictures) {
                    decoder->StoredIndices(indices);
                    RenderPicture(h, o, indices, decoder->palette(), i, pictureState, rgb, width,
                                  height);
                    screen.Show(rgb);
                }
                ++r.shown;
            }
            ++step;
            if (sound && step > 1) {
                int64_t played = screen.SoundPlayed();
                if (played > 0) {
                    int64_t soundAt = played * 1000000 / deviceRate;
                    int64_t pictureAt = clock.Now() - start - pausedTotal;
                    int64_t drift = soundAt - pictureAt;
                    r.maxDrift = std::max(r.maxDrift, std::abs(drift));
                    r.driftTotal += std::abs(drift);
                    ++r.driftSamples;
                    // The sound device keeps its own time; the picture follows it when the two
                    // part by more than half a frame.
                    if (std::abs(drift) > frameTime / 2) pausedTotal -= drift;
                }
            }
        }
        if (!r.stopped) ++r.loopsDone;
    }
    // The last picture stays for its frame time, and the sound queued with it plays out.
    if (!r.stopped && !o.asFastAsPossible && step > 0)
        clock.WaitUntil(start + pausedTotal + step * frameTime);
    r.microseconds = std::max<int64_t>(0, clock.Now() - start);
    if (sound) screen.CloseSound();
    if (r.damaged > 0) r.ok = false;
    return r;
}

std::vector<std::string> ReportLines(const std::string& tool, const std::string& name,
                                     const Options& o, const Result& r) {
    std::vector<std::string> lines;
    if (!r.ok) lines.push_back(r.error);
    double seconds = double(r.microseconds) / 1e6;
    double reached = seconds > 0 ? double(r.shown) / seconds : 0;
    lines.push_back(tool + ": played " + name + ", " + Thousands(uint64_t(r.shown)) +
                    " frames in " + Fixed(seconds, 2) + " seconds, " + Fixed(reached, 1) +
                    " frames per second" + (r.stopped && r.ok ? ", stopped by the user." : "."));
    if (o.summary) {
        lines.push_back("Frames shown " + Thousands(uint64_t(r.shown)) + ", dropped " +
                        Thousands(uint64_t(r.dropped)) + ", late " + Thousands(uint64_t(r.late)) +
                        (r.damaged ? ", damaged " + Thousands(uint64_t(r.damaged)) : "") + "; " +
                        std::to_string(r.loopsDone) + (r.loopsDone == 1 ? " pass" : " passes") +
                        " through the file.");
        std::string asked =
            o.asFastAsPossible ? "as fast as possible" : Fixed(1e6 / double(r.frameTime), 2);
        lines.push_back("Frame rate asked " + asked + ", reached " + Fixed(reached, 2) + ".");
        if (r.tracks.empty()) {
            lines.push_back("Sound: none played.");
        } else {
            std::string tracks;
            for (int t : r.tracks)
                tracks += (tracks.empty() ? "" : ", ") + std::to_string(t);
            std::string drift = r.maxDrift < 0
                                    ? "the device did not tell its position"
                                    : "sound and picture at most " +
                                          Fixed(double(r.maxDrift) / 1000, 1) + " ms apart, " +
                                          Fixed(double(r.driftTotal) / 1000 /
                                                    double(std::max<int64_t>(1, r.driftSamples)),
                                                1) +
                                          " ms on average";
            lines.push_back(std::string("Sound: track") + (r.tracks.size() > 1 ? "s " : " ") +
                            tracks + ", " + Thousands(uint64_t(r.soundSamples)) +
                            " sample frames; " + drift + " (a frame is " +
                            Fixed(double(r.frameTime) / 1000, 1) + " ms).");
        }
        if (o.simulate > 0)
            lines.push_back("Simulated drive of " + Thousands(uint64_t(o.simulate)) +
                            " bytes a second: " + Thousands(uint64_t(r.stalls)) +
                            (r.stalls == 1 ? " stall, " : " stalls, ") +
                            Fixed(double(r.stallMicroseconds) / 1e6, 2) + " seconds waiting, " +
                            Fixed(double(r.loadMicroseconds) / 1e6, 2) +
                            " seconds reading before the first frame.");
    }
    for (const std::string& note : r.notes)
        lines.push_back(note);
    return lines;
}

} // namespace qv::tools::play

#pragma once
// Playing one Quarver file: the timing, the loops, the dropped and late frames, the simulated
// drive, the sound tracks and the pictures as the switches ask. What shows the pictures and plays
// the sound is a Screen; where the time comes from is a Clock. The player and the script runner
// use the SDL screen and the system clock; the tests use their own, so that they count frames
// and stalls without waiting for them.
#include "media/frame.h"
#include "tools/playback/movie.h"
#include "tools/playback/options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::tools::play {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Now() = 0; // microseconds
    virtual void WaitUntil(int64_t when) = 0;
};

class SystemClock : public Clock {
public:
    int64_t Now() override;
    void WaitUntil(int64_t when) override;
};

enum class Key { Pause, Step, Stop, Close, FocusLost, FocusGained };

// What the picture is shown in: its size, the caption and the way of showing.
struct Layout {
    std::string caption;
    int pictureWidth = 0, pictureHeight = 0; // the pictures handed to Show()
    int width = 0, height = 0;               // the window's inside, as the switches ask
    Options options;
};

class Screen {
public:
    virtual ~Screen() = default;
    // Prepares for a file. False when no picture can be shown (no display); `note` says why, and
    // the file then plays without pictures.
    virtual bool Open(const Layout& layout, std::string& note) = 0;
    // `rgb`: width x height x 3 as the Layout gave.
    virtual void Show(const std::vector<uint8_t>& rgb) = 0;
    // Clears to black (between loops, unless /C).
    virtual void Clear() = 0;
    virtual std::vector<Key> Poll() = 0;
    // Sound: false with `note` when there is no device; then the pictures play alone.
    virtual bool OpenSound(int rate, int channels, std::string& note) = 0;
    virtual void QueueSound(const std::vector<int16_t>& samples) = 0;
    virtual void PauseSound(bool paused) = 0;
    // Sample frames the device has played since OpenSound; -1 when it cannot tell.
    virtual int64_t SoundPlayed() = 0;
    virtual void CloseSound() = 0;
};

struct Result {
    bool ok = true;
    std::string error;        // the first line when !ok
    int64_t shown = 0;        // pictures shown
    int64_t dropped = 0;      // decoded but not shown to keep the time
    int64_t late = 0;         // shown more than half a frame after their time
    int64_t damaged = 0;      // frames the decoder refused
    int loopsDone = 0;        // whole passes through the file
    bool stopped = false;     // the user stopped it
    int64_t microseconds = 0; // from the first frame to the end
    int64_t frameTime = 0;    // microseconds a frame, as played
    int64_t stalls = 0;       // times the simulated drive made the picture wait
    int64_t stallMicroseconds = 0;
    int64_t loadMicroseconds = 0; // reading before the first frame (preload, /G)
    std::vector<int> tracks;      // sound tracks played
    int64_t soundSamples = 0;     // sample frames queued
    int64_t maxDrift = -1;        // microseconds between sound and picture at worst; -1 unmeasured
    int64_t driftTotal = 0;       // the gaps measured, added up
    int64_t driftSamples = 0;
    std::vector<std::string> notes;
};

// Plays `movie` on `screen` as `options` ask. `name` is the file's name for the caption.
Result Play(Movie& movie, const std::string& name, const Options& options, Screen& screen,
            Clock& clock);

// The report: first line "Tool: played name, n frames in s seconds, r frames per second.", the
// summary lines after it when /S asked, and the notes always.
std::vector<std::string> ReportLines(const std::string& tool, const std::string& name,
                                     const Options& options, const Result& result);

// The picture as the switches show it, from the decoder's stored indices and palette. Kept
// apart from Play() so that the tests can look at single frames.
struct PictureState {
    std::vector<uint8_t> previous; // indices of the last picture (for /K)
};
void RenderPicture(const media::qrv::Header& header, const Options& options,
                   const std::vector<uint8_t>& indices, const media::Palette& palette,
                   int64_t frameNumber, PictureState& state, std::vector<uint8_t>& rgb, int& width,
                   int& height);

// The system palette of /R1: the 6 x 6 x 6 colour cube and 40 greys a 256-colour screen keeps.
media::Rgb SystemColour(media::Rgb colour);

} // namespace qv::tools::play

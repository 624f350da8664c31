// The player's engine on a screen and a clock of the test's own: which frames are shown, in what
// order and when (as the clock counts), the loops, the drops, the simulated drive and the sound
// tracks, without a display and without waiting.
#include "player/clipmaker.h"
#include "player/fakescreen.h"
#include "support/testsupport.h"

#include "platform/paths.h"
#include "tools/playback/playback.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace qv::tools;
using namespace playertest;

namespace {

class PlaybackTest : public ::testing::Test {
protected:
    // Makes the clip and plays it with the switches (one block, as the tab writes them).
    play::Result Run(const ClipShape& shape, const std::string& switches) {
        std::string error;
        std::string host = dir.file("clip.qrv");
        EXPECT_TRUE(MakeClip(host, shape, error)) << error;
        name = plat::ProgramPath(host);
        options = {};
        EXPECT_TRUE(play::ParseOptions(ParseArgs({switches}), options, error)) << error;
        play::Movie movie;
        EXPECT_TRUE(movie.OpenFile(name, options.preload, error)) << error;
        size = movie.FileSize();
        start = clock.now;
        return play::Play(movie, name, options, screen, clock);
    }
    static std::vector<int> Frames(std::initializer_list<std::pair<int, int>> runs) {
        std::vector<int> ids;
        for (auto [first, last] : runs)
            for (int f = first; f <= last; ++f)
                ids.push_back(FrameIndex(f));
        return ids;
    }

    testsupport::TempDir dir;
    FakeClock clock;
    FakeScreen screen{clock};
    play::Options options;
    std::string name;
    uint64_t size = 0;
    int64_t start = 0;
};

TEST_F(PlaybackTest, ShowsEveryFrameInOrderAtItsTimeAndLoops) {
    struct Case {
        const char* switches;
        bool ring;
        std::vector<int> frames;
        int passes;
        int64_t microseconds;
    } cases[] = {
        {"", false, Frames({{0, 9}}), 1, 1000000},
        {"/L3", false, Frames({{0, 9}, {0, 9}, {0, 9}}), 3, 3000000},
        // A ring file's last frame is its first again: later passes start at frame 2.
        {"/L2", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, 2, 1900000},
        {"/F20", false, Frames({{0, 9}}), 1, 500000},
        {"/F-2500", false, Frames({{0, 9}}), 1, 250000},
        {"/F", false, Frames({{0, 9}}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        screen.shown.clear();
        screen.clears = 0;
        ClipShape shape;
        shape.ring = c.ring;
        play::Result r = Run(shape, c.switches);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(screen.shown, c.frames);
        EXPECT_EQ(r.shown, int64_t(c.frames.size()));
        EXPECT_EQ(r.loopsDone, c.passes);
        EXPECT_EQ(screen.clears, c.passes - 1);
        EXPECT_EQ(r.dropped, 0);
        EXPECT_EQ(r.late, 0);
        EXPECT_EQ(r.microseconds, c.microseconds);
        EXPECT_EQ(clock.now - start, c.microseconds);
    }
}

TEST_F(PlaybackTest, TheSummaryCountsWhatHappened) {
    ClipShape shape;
    shape.frames = 20;
    play::Result r = Run(shape, "/L2/S/Z/@");
    std::vector<std::string> lines = play::ReportLines("QuarvPlW", "clip.qrv", options, r);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "QuarvPlW: played clip.qrv, 40 frames in 4.00 seconds, 10.0 frames per "
                        "second.");
    EXPECT_EQ(lines[1], "Frames shown 40, dropped 0, late 0; 2 passes through the file.");
    EXPECT_EQ(lines[2], "Frame rate asked 10.00, reached 10.00.");
    EXPECT_EQ(lines[3], "Sound: none played.");
    // DirectSound and MMX mean nothing here: noted, not refused.
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    EXPECT_NE(all.find("/Z (DirectSound) has no meaning here"), std::string::npos) << all;
    EXPECT_NE(all.find("/@ (no MMX) has no meaning here"), std::string::npos) << all;

    // Without /S only the first line and the notes.
    options.summary = false;
    r.notes.clear();
    EXPECT_EQ(play::ReportLines("QuarvPlW", "clip.qrv", options, r).size(), 1u);
}

TEST_F(PlaybackTest, ASlowScreenDropsFramesUnlessToldNotTo) {
    ClipShape shape;
    shape.frames = 30;
    // Each picture takes 2.5 frame times to show.
    screen.showCost = 250000;
    play::Result r = Run(shape, "");
    EXPECT_GT(r.dropped, 0);
    EXPECT_EQ(r.shown + r.dropped, 30);
    EXPECT_EQ(screen.shown.back(), FrameIndex(29)); // the last frame is never dropped
    // Shown frames keep their order.
    EXPECT_TRUE(std::is_sorted(screen.shown.begin(), screen.shown.end()));
    // Dropping keeps the time: the run ends about when the file does.
    EXPECT_LE(r.microseconds, 3000000 + 2 * 250000);

    screen.shown.clear();
    play::Result all = Run(shape, "/N");
    EXPECT_EQ(all.dropped, 0);
    EXPECT_EQ(all.shown, 30);
    EXPECT_GT(all.late, 0);
    EXPECT_EQ(screen.shown, Frames({{0, 29}}));
}

TEST_F(PlaybackTest, ASimulatedDriveMakesTheFileWaitForItsBytes) {
    ClipShape shape;
    shape.frames = 20;
    shape.noise = true; // about 1 KB a frame: 10 KB a second at 10 frames a second
    play::Result fast = Run(shape, "/M10000000/S");
    EXPECT_EQ(fast.stalls, 0);
    EXPECT_EQ(fast.microseconds, 2000000);

    // A drive of a tenth of the file's rate: every frame waits, and the whole run takes as long
    // as the drive needs for the bytes.
    play::Result slow = Run(shape, "/M1000/S");
    EXPECT_EQ(slow.shown, 20);
    EXPECT_EQ(slow.dropped, 0);
    EXPECT_GE(slow.stalls, 19);
    EXPECT_GE(slow.loadMicroseconds, int64_t(104 + 4 * 20) * 1000);
    EXPECT_GE(slow.loadMicroseconds + slow.microseconds, int64_t(size) * 1000 - 1000);
    EXPECT_LE(slow.loadMicroseconds + slow.microseconds, int64_t(size) * 1000 + 200000);
    std::vector<std::string> lines = play::ReportLines("QuarvPlW", "clip.qrv", options, slow);
    EXPECT_NE(lines[4].find("Simulated drive of 1,000 bytes a second: "), std::string::npos)
        << lines[4];

    // Preloaded, the file is read whole before the first frame, and then plays without a stall.
    play::Result preloaded = Run(shape, "/M1000/P");
    EXPECT_EQ(preloaded.stalls, 0);
    EXPECT_GE(preloaded.loadMicroseconds, int64_t(size) * 1000 - 1000);
    EXPECT_EQ(preloaded.microseconds, 2000000);

    // Large frames among small ones: the read-ahead carries the drive over them, and filled
    // before the first frame it carries a drive slower than the file.
    shape.noise = false;
    shape.noiseEvery = 5;
    EXPECT_EQ(Run(shape, "/M4000").stalls, 0);
    EXPECT_GT(Run(shape, "/M4000/E1").stalls, 0);
    EXPECT_GT(Run(shape, "/M1500").stalls, 0);
    EXPECT_EQ(Run(shape, "/M1500/E100000/G").stalls, 0);
}

TEST_F(PlaybackTest, TheTrackMaskChoosesTheSound) {
    // A file carries one track, numbered in its header: its sound inside the frames, and the
    // block an older mixer put behind them (raw unsigned bytes at 11025 a second, 64 above the
    // middle) on the same track.
    struct Case {
        int track;
        bool inside, behind;
        const char* switches;
        std::vector<int> tracks;
        int16_t firstSample; // frame 1's value inside (1000), 16384 from the block behind
    } cases[] = {
        {0, true, false, "", {1}, 1000},        {0, true, false, "/T126", {}, 0},
        {3, true, false, "/T4", {3}, 1000},     {3, true, false, "/T123", {}, 0},
        {2, false, true, "/T2", {2}, 16384},    {2, false, true, "/T1", {}, 0},
        {2, true, true, "", {2}, 1000 + 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.track) + " " + c.switches);
        ClipShape shape;
        shape.frames = 4;
        shape.soundRate = c.inside ? 11025 : 0;
        shape.attached = c.behind ? std::string(4410, char(192)) : "";
        shape.track = c.track;
        screen.sound.clear();
        play::Result r = Run(shape, c.switches);
        EXPECT_EQ(r.tracks, c.tracks);
        if (c.tracks.empty()) {
            EXPECT_TRUE(screen.sound.empty());
            continue;
        }
        EXPECT_EQ(screen.soundRate, 11025);
        ASSERT_EQ(screen.sound.size(), 4410u); // four frames of a tenth of a second
        EXPECT_EQ(screen.sound.front(), c.firstSample);
        // Frame 4's sound inside the frames holds 1003.
        EXPECT_EQ(screen.sound.back() - screen.sound.front(), c.inside ? 3 : 0);
    }

    ClipShape shape;
    shape.frames = 4;
    shape.soundRate = 11025;
    // At twice the frame rate the sound plays twice as fast, to stay with the pictures.
    Run(shape, "/F20/T1");
    EXPECT_EQ(screen.soundRate, 22050);
    // As fast as possible there is no time the sound could keep: none is played.
    screen.sound.clear();
    play::Result fast = Run(shape, "/F");
    EXPECT_TRUE(fast.tracks.empty());
    EXPECT_TRUE(screen.sound.empty());
}

TEST_F(PlaybackTest, KeysPauseStepAndStopUnlessTakenAway) {
    using play::Key;
    struct Case {
        const char* switches;
        std::map<int, std::vector<Key>> keys; // by poll
        int64_t shown;
        bool stopped;
        int64_t atLeast; // microseconds the run takes
    } cases[] = {
        {"", {{3, {Key::Stop}}}, 2, true, 0},
        {"/U4", {{3, {Key::Stop}}}, 10, false, 1000000},
        {"/U4", {{3, {Key::Close}}}, 2, true, 0}, // the window's close box always ends it
        // Paused after two frames for 50 polls of 10 ms: the pause is not made up by dropping.
        {"", {{3, {Key::Pause}}, {53, {Key::Pause}}}, 10, false, 1500000},
        {"/U1", {{3, {Key::Pause}}, {53, {Key::Pause}}}, 10, false, 1000000},
        // Losing the focus pauses, unless /J.
        {"", {{3, {Key::FocusLost}}, {30, {Key::FocusGained}}}, 10, false, 1260000},
        {"/J", {{3, {Key::FocusLost}}, {30, {Key::FocusGained}}}, 10, false, 1000000},
        // A step shows the next frame and leaves the player paused; Esc then stops it.
        {"", {{3, {Key::Step}}, {6, {Key::Stop}}}, 3, true, 0},
        {"/U2", {{3, {Key::Step}}, {6, {Key::Stop}}}, 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches + std::string(" case ") + std::to_string(&c - cases));
        screen.shown.clear();
        screen.polls = 0;
        screen.keys = c.keys;
        play::Result r = Run(ClipShape{}, c.switches);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.stopped, c.stopped);
        EXPECT_EQ(r.dropped, 0);
        EXPECT_GE(r.microseconds, c.atLeast);
        if (!c.stopped) {
            EXPECT_LE(r.microseconds, c.atLeast + 20000);
        }
    }
}

TEST_F(PlaybackTest, WithoutADisplayOrForSoundOnlyTheFilePlaysWithoutPictures) {
    screen.display = false;
    play::Result r = Run(ClipShape{}, "/S");
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_EQ(r.shown, 10);
    EXPECT_EQ(r.microseconds, 1000000);
    ASSERT_FALSE(r.notes.empty());
    EXPECT_EQ(r.notes.back(), "No display (fake): the pictures are not shown.");

    screen.display = true;
    ClipShape shape;
    shape.soundRate = 8000;
    play::Result sound = Run(shape, "/O");
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_EQ(sound.tracks, std::vector<int>{1});
    EXPECT_EQ(screen.sound.size(), 8000u);
}

TEST_F(PlaybackTest, ADamagedFramePlaysOnAndIsReported) {
    ClipShape shape;
    std::string error;
    std::string host = dir.file("clip.qrv");
    ASSERT_TRUE(MakeClip(host, shape, error)) << error;
    std::string bytes = testsupport::readFile(host);
    // Frame 4's first chunk gets a length that runs past its frame.
    play::Movie probe;
    ASSERT_TRUE(probe.OpenFile(plat::ProgramPath(host), false, error)) << error;
    size_t at = size_t(probe.EndOf(2));
    bytes[at + 1] = char(0xFF);
    bytes[at + 4] = char(0x7F);
    dir.write("damaged.qrv", bytes);
    play::Movie movie;
    ASSERT_TRUE(movie.OpenFile(plat::ProgramPath(dir.file("damaged.qrv")), false, error));
    play::Result r = play::Play(movie, "damaged.qrv", options, screen, clock);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.damaged, 1);
    EXPECT_EQ(r.shown, 10);
    EXPECT_EQ(r.error.rfind("Error, damaged.qrv is damaged: frame 4: ", 0), 0u) << r.error;
    std::vector<std::string> lines = play::ReportLines("QuarvPlW", "damaged.qrv", options, r);
    EXPECT_EQ(lines[0], r.error);

    // Cut inside its frames, a file does not open at all.
    dir.write("short.qrv", bytes.substr(0, bytes.size() - 5));
    play::Movie cut;
    EXPECT_FALSE(cut.OpenFile(plat::ProgramPath(dir.file("short.qrv")), false, error));
    EXPECT_EQ(error, "frame 10 runs past the end of the file");
    EXPECT_FALSE(cut.OpenFile(plat::ProgramPath(dir.file("short.qrv")), true, error));
}

TEST(PlayerPictureTest, TheSwitchesChangeWhatIsShown) {
    qv::media::qrv::Header h;
    h.width = 8;
    h.height = 4;
    qv::media::Palette palette{};
    for (int e = 0; e < 256; ++e)
        palette[size_t(e)] = ClipColour(e);
    std::vector<uint8_t> first(32, 10), second(32, 10);
    second[9] = 20; // one pixel of row 1 changes
    auto render = [&](const std::string& switches, const std::vector<uint8_t>& indices,
                      play::PictureState& state, int& w, int& height) {
        play::Options o;
        std::string error;
        EXPECT_TRUE(play::ParseOptions(ParseArgs({switches}), o, error)) << error;
        std::vector<uint8_t> rgb;
        play::RenderPicture(h, o, indices, palette, 0, state, rgb, w, height);
        return rgb;
    };
    auto pixel = [](const std::vector<uint8_t>& rgb, int w, int x, int y) {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return qv::media::Rgb{p[0], p[1], p[2]};
    };
    int w = 0, height = 0;
    play::PictureState state;

    std::vector<uint8_t> plain = render("", first, state, w, height);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(pixel(plain, w, 3, 3), ClipColour(10));

    // Differences only: the second picture shows its one changed pixel, black elsewhere.
    render("/K", first, state, w, height);
    std::vector<uint8_t> delta = render("/K", second, state, w, height);
    EXPECT_EQ(pixel(delta, w, 1, 1), ClipColour(20));
    EXPECT_EQ(pixel(delta, w, 3, 3), (qv::media::Rgb{0, 0, 0}));

    // Height scaling: doubled lines, or every other line black.
    std::vector<uint8_t> twice = render("/A2", second, state, w, height);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(pixel(twice, w, 1, 2), ClipColour(20));
    EXPECT_EQ(pixel(twice, w, 1, 3), ClipColour(20));
    std::vector<uint8_t> interlaced = render("/A1", second, state, w, height);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(pixel(interlaced, w, 1, 2), ClipColour(20));
    EXPECT_EQ(pixel(interlaced, w, 1, 3), (qv::media::Rgb{0, 0, 0}));

    // Remapped to the system palette, colours take the cube's steps.
    std::vector<uint8_t> system = render("/R1", first, state, w, height);
    EXPECT_EQ(pixel(system, w, 3, 3), play::SystemColour(ClipColour(10)));
    EXPECT_EQ(play::SystemColour({10, 70, 245}), (qv::media::Rgb{0, 51, 255}));

    // Frame numbers: white digits on black in the top left corner.
    std::vector<uint8_t> numbered = render("/Q", first, state, w, height);
    int white = 0;
    for (size_t i = 0; i + 2 < numbered.size(); i += 3)
        white += numbered[i] == 255 && numbered[i + 1] == 255 && numbered[i + 2] == 255;
    EXPECT_GT(white, 0);
    EXPECT_EQ(pixel(numbered, w, 0, 0), (qv::media::Rgb{0, 0, 0}));
}

TEST(PlayerOptionsTest, EverySwitchOfTheTabIsTakenAndBadValuesAreRefused) {
    play::Options o;
    std::string error;
    ASSERT_TRUE(play::ParseOptions(
        ParseArgs({"/L/F15/P/S/N/X10/Y20/W-200/H300/O/B/I4/C/R2/G/K/J/Z/Q/@/V387/D2/T123/U3/A1/"
                   "M300000/E65536"}),
        o, error))
        << error;
    EXPECT_EQ(o.loops, 0);
    EXPECT_EQ(o.rateField, -6667);
    EXPECT_TRUE(o.preload && o.summary && o.noDrop && o.soundOnly && o.doubleSize && o.noClear &&
                o.loadExtra && o.deltasOnly && o.noPause && o.showNumbers);
    EXPECT_EQ(*o.x, 10);
    EXPECT_EQ(*o.y, 20);
    EXPECT_EQ(*o.width, -200);
    EXPECT_EQ(*o.height, 300);
    EXPECT_EQ(o.style, 4);
    EXPECT_EQ(o.remap, 2);
    EXPECT_EQ(o.display, play::Display::Dib);
    EXPECT_EQ(o.stretch, play::Stretch::NoAcceleration);
    EXPECT_EQ(o.use, 2);
    EXPECT_EQ(o.trackMask, 123);
    EXPECT_EQ(o.disabled, play::kNoPause | play::kNoSkip);
    EXPECT_EQ(o.heightScaling, 1);
    EXPECT_EQ(o.simulate, 300000);
    EXPECT_EQ(o.extra, 65536);
    EXPECT_EQ(o.notes.size(), 2u);

    ASSERT_TRUE(play::ParseOptions(ParseArgs({"/V259/L3/F"}), o = {}, error));
    EXPECT_EQ(o.display, play::Display::Dib);
    EXPECT_EQ(o.stretch, play::Stretch::Smoothed);
    EXPECT_EQ(o.loops, 3);
    EXPECT_TRUE(o.asFastAsPossible);

    for (const char* bad :
         {"/Lx", "/F0", "/Fabc", "/T128", "/U8", "/I5", "/Mfast", "/X-1", "/V512", "/A4"}) {
        SCOPED_TRACE(bad);
        o = {};
        EXPECT_FALSE(play::ParseOptions(ParseArgs({bad}), o, error));
        EXPECT_EQ(error.rfind("Error, /", 0), 0u) << error;
    }
}

} // namespace

#pragma once
// A screen and a clock for the player's engine that need no display and no waiting: the clock
// jumps to the time waited for, the screen notes what it was given.
#include "tools/playback/playback.h"

#include <map>
#include <vector>

namespace playertest {

class FakeClock : public qv::tools::play::Clock {
public:
    int64_t Now() override { return now; }
    void WaitUntil(int64_t when) override {
        if (when > now) now = when;
    }
    int64_t now = 1000000;
};

class FakeScreen : public qv::tools::play::Screen {
public:
    explicit FakeScreen(FakeClock& clock) : clock_(clock) {}

    bool Open(const qv::tools::play::Layout& layout, std::string& note) override {
        this->layout = layout;
        if (!display) note = "No display (fake): the pictures are not shown.";
        return display;
    }
    void Show(const std::vector<uint8_t>& rgb) override {
        // The red of the last pixel names the frame (the clips fill each frame with one entry).
        shown.push_back(rgb.empty() ? -1 : rgb[rgb.size() - 3]);
        last = rgb;
        clock_.now += showCost;
    }
    void Clear() override { ++clears; }
    std::vector<qv::tools::play::Key> Poll() override {
        ++polls;
        auto found = keys.find(polls);
        if (found == keys.end()) return {};
        return found->second;
    }
    bool OpenSound(int rate, int channels, std::string&) override {
        soundRate = rate;
        soundChannels = channels;
        return true;
    }
    void QueueSound(const std::vector<int16_t>& samples) override {
        sound.insert(sound.end(), samples.begin(), samples.end());
    }
    void PauseSound(bool) override {}
    int64_t SoundPlayed() override { return -1; }
    void CloseSound() override {}

    bool display = true;
    int64_t showCost = 0; // microseconds each picture takes to show
    std::map<int, std::vector<qv::tools::play::Key>> keys; // delivered at the n-th poll (from 1)
    qv::tools::play::Layout layout;
    std::vector<int> shown;
    std::vector<uint8_t> last;
    std::vector<int16_t> sound;
    int soundRate = 0, soundChannels = 0;
    int clears = 0, polls = 0;

private:
    FakeClock& clock_;
};

} // namespace playertest

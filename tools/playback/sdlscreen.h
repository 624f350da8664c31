#pragma once
// The screen of the player and the script runner: one SDL window (or none, for sound only or
// where there is no display) and the SDL sound device. One SdlScreen serves a whole script, so
// the window and its last picture stay between the files.
#include "tools/playback/playback.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace qv::tools::play {

class SdlScreen : public Screen {
public:
    SdlScreen() = default;
    ~SdlScreen() override;
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    bool Open(const Layout& layout, std::string& note) override;
    void Show(const std::vector<uint8_t>& rgb) override;
    void Clear() override;
    std::vector<Key> Poll() override;
    bool OpenSound(int rate, int channels, std::string& note) override;
    void QueueSound(const std::vector<int16_t>& samples) override;
    void PauseSound(bool paused) override;
    int64_t SoundPlayed() override;
    void CloseSound() override;

    // Shows the last picture again (after the window was uncovered while a script waits).
    void Refresh();

private:
    void Draw();
    void DestroyWindow();

    bool eventsReady_ = false;
    bool videoReady_ = false, videoFailed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    bool software_ = false, smooth_ = false;
    Layout layout_;
    bool fullScreen_ = false;
    bool haveTexture_ = false;

    bool audioReady_ = false, audioFailed_ = false;
    uint32_t audio_ = 0;
    int audioChannels_ = 0;
    int64_t queued_ = 0; // sample frames handed to the device
    std::string audioWhy_;
};

} // namespace qv::tools::play

#include "tools/playback/sdlscreen.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace qv::tools::play {

SdlScreen::~SdlScreen() {
    CloseSound();
    DestroyWindow();
    if (audioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (eventsReady_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    SDL_Quit();
}

void SdlScreen::DestroyWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    haveTexture_ = false;
}

bool SdlScreen::Open(const Layout& layout, std::string& note) {
    if (!eventsReady_) eventsReady_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (videoFailed_) return false;
    if (!videoReady_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            videoFailed_ = true;
            note = std::string("No display (") + SDL_GetError() + "): the pictures are not shown.";
            return false;
        }
        videoReady_ = true;
    }
    const Options& o = layout.options;
    bool software = o.display == Display::Dib || o.stretch == Stretch::NoAcceleration;
    bool smooth = o.stretch == Stretch::Smoothed;
    bool full = o.display == Display::Full320x240 || o.display == Display::Full320x200;
    // A window of another kind than the last file's is made anew; one of the same kind is kept,
    // so that a script's files follow each other in one window.
    if (window_ && (software != software_ || smooth != smooth_ || full != fullScreen_))
        DestroyWindow();
    software_ = software;
    smooth_ = smooth;
    fullScreen_ = full;
    layout_ = layout;

    std::string how;
    if (!window_) {
        uint32_t flags = SDL_WINDOW_HIDDEN;
        // /I: the title bar and border choices SDL offers: with or without a caption and border,
        // with a thick (resizable) or a thin one.
        switch (o.style) {
        case 0:
            flags |= SDL_WINDOW_RESIZABLE;
            break;
        case 1:
            break;
        case 3:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE;
            break;
        default:
            flags |= SDL_WINDOW_BORDERLESS;
            break;
        }
        int useW = 0, useH = 0;
        UseSize(o.use, useW, useH);
        if (full) flags |= useW ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, smooth ? "linear" : "nearest");
        int x = o.x ? *o.x : int(SDL_WINDOWPOS_CENTERED);
        int y = o.y ? *o.y : int(SDL_WINDOWPOS_CENTERED);
        window_ = SDL_CreateWindow(layout.caption.c_str(), x, y, full && useW ? useW : layout.width,
                                   full && useW ? useH : layout.height, flags);
        if (!window_) {
            note = std::string("No window (") + SDL_GetError() + "): the pictures are not shown.";
            return false;
        }
        if (full && useW) {
            SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, useW, useH, 0, nullptr}, got{};
            if (SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(window_), &want, &got))
                SDL_SetWindowDisplayMode(window_, &got);
        }
        renderer_ = SDL_CreateRenderer(window_, -1, software ? SDL_RENDERER_SOFTWARE : 0);
        if (!renderer_ && !software)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            note = std::string("No drawing (") + SDL_GetError() + "): the pictures are not shown.";
            DestroyWindow();
            return false;
        }
        // The full-screen modes of old show a 320-wide picture area, scaled up to the screen.
        if (o.display == Display::Full320x240) SDL_RenderSetLogicalSize(renderer_, 320, 240);
        if (o.display == Display::Full320x200) SDL_RenderSetLogicalSize(renderer_, 320, 200);
        SDL_ShowWindow(window_);
    } else {
        SDL_SetWindowTitle(window_, layout.caption.c_str());
        if (!full) SDL_SetWindowSize(window_, layout.width, layout.height);
        if (o.x || o.y)
            SDL_SetWindowPosition(window_, o.x ? *o.x : int(SDL_WINDOWPOS_UNDEFINED),
                                  o.y ? *o.y : int(SDL_WINDOWPOS_UNDEFINED));
    }
    if (!texture_ || textureW_ != layout.pictureWidth || textureH_ != layout.pictureHeight) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     layout.pictureWidth, layout.pictureHeight);
        textureW_ = layout.pictureWidth;
        textureH_ = layout.pictureHeight;
        haveTexture_ = false;
        if (!texture_) {
            note = std::string("No picture buffer (") + SDL_GetError() +
                   "): the pictures are not shown.";
            return false;
        }
    }
    if (layout.options.summary) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        note = std::string("Shown ") + (full ? "full screen at " : "in a window of ") +
               std::to_string(w) + " x " + std::to_string(h) + " with " +
               SDL_GetCurrentVideoDriver() + " (" + (info.name ? info.name : "?") + " drawing).";
    }
    return true;
}

void SdlScreen::Draw() {
    if (!renderer_) return;
    if (!layout_.options.noClear) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_Rect target{0, 0, 0, 0};
    if (fullScreen_) {
        // The picture fits the logical 320-wide area, keeping its shape.
        int lw = 320, lh = layout_.options.display == Display::Full320x200 ? 200 : 240;
        double scale = std::min(double(lw) / textureW_, double(lh) / textureH_);
        target.w = int(textureW_ * scale);
        target.h = int(textureH_ * scale);
        target.x = (lw - target.w) / 2;
        target.y = (lh - target.h) / 2;
    } else {
        SDL_GetRendererOutputSize(renderer_, &target.w, &target.h);
    }
    if (haveTexture_) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    // Interlaced 2x stretch: every other line of a picture shown at twice its height is black.
    if (layout_.options.stretch == Stretch::Interlaced && haveTexture_ &&
        target.h >= 2 * textureH_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        for (int y = target.y + 1; y < target.y + target.h; y += 2)
            SDL_RenderDrawLine(renderer_, target.x, y, target.x + target.w - 1, y);
    }
    SDL_RenderPresent(renderer_);
}

void SdlScreen::Show(const std::vector<uint8_t>& rgb) {
    if (!texture_ || rgb.size() < size_t(textureW_) * size_t(textureH_) * 3) return;
    SDL_UpdateTexture(texture_, nullptr, rgb.data(), textureW_ * 3);
    haveTexture_ = true;
    Draw();
}

void SdlScreen::Refresh() {
    Draw();
}

void SdlScreen::Clear() {
    if (!renderer_) return;
    haveTexture_ = false;
    bool keep = layout_.options.noClear;
    layout_.options.noClear = false;
    Draw();
    layout_.options.noClear = keep;
}

std::vector<Key> SdlScreen::Poll() {
    std::vector<Key> keys;
    if (!eventsReady_) return keys;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            keys.push_back(Key::Close);
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
            case SDLK_SPACE:
            case SDLK_p:
                keys.push_back(Key::Pause);
                break;
            case SDLK_RIGHT:
            case SDLK_PERIOD:
                keys.push_back(Key::Step);
                break;
            case SDLK_ESCAPE:
            case SDLK_q:
                keys.push_back(Key::Stop);
                break;
            default:
                break;
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys.push_back(Key::FocusLost);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) keys.push_back(Key::FocusGained);
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) keys.push_back(Key::Close);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Draw();
            break;
        default:
            break;
        }
    }
    return keys;
}

bool SdlScreen::OpenSound(int rate, int channels, std::string& note) {
    CloseSound();
    if (audioFailed_) {
        note = audioWhy_;
        return false;
    }
    if (!audioReady_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            audioFailed_ = true;
            audioWhy_ = std::string("No sound device (") + SDL_GetError() +
                        "): the pictures play without sound.";
            note = audioWhy_;
            return false;
        }
        audioReady_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels);
    // A short device buffer keeps the position the device reports close to what is heard.
    want.samples = 512;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
        note = std::string("No sound device (") + SDL_GetError() +
               "): the pictures play without sound.";
        return false;
    }
    audioChannels_ = channels;
    queued_ = 0;
    SDL_PauseAudioDevice(audio_, 0);
    return true;
}

void SdlScreen::QueueSound(const std::vector<int16_t>& samples) {
    if (!audio_ || samples.empty()) return;
    if (SDL_QueueAudio(audio_, samples.data(), uint32_t(samples.size() * sizeof(int16_t))) == 0)
        queued_ += int64_t(samples.size()) / audioChannels_;
}

void SdlScreen::PauseSound(bool paused) {
    if (audio_) SDL_PauseAudioDevice(audio_, paused ? 1 : 0);
}

int64_t SdlScreen::SoundPlayed() {
    if (!audio_) return -1;
    int64_t waiting = int64_t(SDL_GetQueuedAudioSize(audio_)) / (2 * audioChannels_);
    return queued_ - waiting;
}

void SdlScreen::CloseSound() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
}

} // namespace qv::tools::play

#pragma once
// The player's switches, as the program's Player tab writes them, read into one record. Every
// switch of the tab is accepted; the two that mean nothing on this platform (/Z DirectSound,
// /@ MMX) are kept as notes for the summary instead of failing the run.
#include "tools/common/toolmain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::tools::play {

// The display choice of /V, bits 0 to 6.
enum class Display { Automatic = 0, Full320x240 = 1, Full320x200 = 2, Dib = 3, DibSection = 4 };
// The 2x-stretch choice of /V, bits 7 and 8.
enum class Stretch { Doubled = 0, Interlaced = 1, Smoothed = 2, NoAcceleration = 3 };

// Bits of /U: the controls taken away from the user.
constexpr int kNoPause = 1;
constexpr int kNoSkip = 2;
constexpr int kNoQuit = 4;

struct Options {
    int loops = 1;                        // /L: times through the file; 0 for ever
    bool asFastAsPossible = false;        // /F without a rate
    std::optional<int32_t> rateField;     // /F with a rate: the stored field's form
    bool preload = false;                 // /P
    bool summary = false;                 // /S
    bool noDrop = false;                  // /N
    std::optional<int> x, y;              // /X /Y: window place
    std::optional<int> width, height;     // /W /H: shown size; negative: per cent of the picture
    bool soundOnly = false;               // /O
    bool doubleSize = false;              // /B
    int style = 0;                        // /I: 0 caption thick border ... 4 no caption no border
    bool noClear = false;                 // /C
    int remap = 0;                        // /R: 0 if necessary, 1 to the system palette, 2 never
    bool loadExtra = false;               // /G: fill the read-ahead before playing
    bool deltasOnly = false;              // /K
    bool noPause = false;                 // /J: keep playing when the window loses the focus
    bool showNumbers = false;             // /Q
    Display display = Display::Automatic; // /V
    Stretch stretch = Stretch::Doubled;   // /V
    int use = 0;                          // /D: 0 current resolution, 1 640x400 ... 4 1024x768
    int trackMask = 127;                  // /T: bit n plays track n + 1
    int disabled = 0;                     // /U: kNoPause | kNoSkip | kNoQuit
    int heightScaling = 0;                // /A: 0 as stored, 1 interlace, 2 double, 3 no scaling
    int64_t simulate = 0;                 // /M: bytes per second of a simulated drive; 0 none
    int64_t extra = 0;                    // /E: bytes read ahead of the picture
    std::vector<std::string> notes;       // switches without a meaning here
};

// False with a report line in `error` for a value that is no number where one is needed.
bool ParseOptions(const ToolArgs& args, Options& options, std::string& error);

// The player's "/?" report: every switch and what it does.
std::vector<std::string> UsageLines(const std::string& tool);

// The mode sizes of /D, index 1 to 4; {0, 0} for the current resolution.
void UseSize(int use, int& width, int& height);

} // namespace qv::tools::play

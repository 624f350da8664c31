#pragma once
// The sound switches the mixer and sound processor tabs write, read the same way by every tool
// that takes sound in: /Y raw input type with /D its rate and /K bytes to skip, /R /B /C the
// output format, /T the input track, /S and /E the part to take in milliseconds.
#include "media/input.h"
#include "tools/common/toolmain.h"

#include <string>

namespace qv::tools {

struct SoundSwitches {
    media::SoundOptions options; // track, rate, channels, times and the raw layout for the input
    int bits = 0;                // /B: 8 or 16; 0 keeps the input's own
    // /Y5 ("Input file contains non-sound data."): the bytes are carried as they stand, as 8-bit
    // samples at /D, never resampled or mixed down.
    bool data = false;
    // /R and /C as given (0: the input's own). Taken into `options` except for data, which the
    // mixer carries as it stands; the sound processor converts data like any 8-bit sound.
    int rate = 0;
    int channels = 0;
};

// False with a report line in `error` when a switch is out of range. A ".raw" input without /Y is
// read as 8-bit mono at /D (11025 hz unless given).
bool ReadSoundSwitches(const ToolArgs& args, const std::string& input, SoundSwitches& sound,
                       std::string& error);

} // namespace qv::tools

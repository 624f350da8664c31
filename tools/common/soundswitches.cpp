#include "tools/common/soundswitches.h"

#include "tools/common/toolfiles.h"

namespace qv::tools {

namespace {

// Raw input types of /Y: 1 8-bit mono, 2 8-bit stereo, 3 16-bit mono, 4 16-bit stereo, 5 data
// (read as 8-bit mono).
media::RawLayout RawLayoutFor(long long type, long long rate, long long skip) {
    media::RawLayout raw;
    raw.bits = (type == 3 || type == 4) ? 16 : 8;
    raw.channels = (type == 2 || type == 4) ? 2 : 1;
    raw.rate = static_cast<int>(rate);
    raw.skipBytes = static_cast<uint64_t>(skip);
    return raw;
}

} // namespace

bool ReadSoundSwitches(const ToolArgs& args, const std::string& input, SoundSwitches& sound,
                       std::string& error) {
    // The rate a Quarver file's header can hold is the upper bound of every rate here.
    auto type = NumberSwitch(args, 'Y', 0, 5, 0, error);
    auto forcedRate = type ? NumberSwitch(args, 'D', 1000, 192000, 11025, error) : std::nullopt;
    auto skip = forcedRate ? NumberSwitch(args, 'K', 0, 1LL << 40, 0, error) : std::nullopt;
    auto rate = skip ? NumberSwitch(args, 'R', 0, 192000, 0, error) : std::nullopt;
    auto bits = rate ? NumberSwitch(args, 'B', 0, 16, 0, error) : std::nullopt;
    auto channels = bits ? NumberSwitch(args, 'C', 0, 2, 0, error) : std::nullopt;
    auto track = channels ? NumberSwitch(args, 'T', 0, 999, 0, error) : std::nullopt;
    auto startMs = track ? NumberSwitch(args, 'S', 0, 1LL << 40, 0, error) : std::nullopt;
    auto endMs = startMs ? NumberSwitch(args, 'E', 0, 1LL << 40, 0, error) : std::nullopt;
    if (!endMs) return false;
    if (*bits != 0 && *bits != 8 && *bits != 16) {
        error = "Error, /B takes 8 or 16.";
        return false;
    }
    if (*rate != 0 && *rate < 1000) {
        error = "Error, /R takes a rate of 1000 hz or more.";
        return false;
    }
    if (*endMs > 0 && *endMs <= *startMs) {
        error = "Error, /E" + std::to_string(*endMs) + " does not lie after /S" +
                std::to_string(*startMs) + ".";
        return false;
    }
    sound = SoundSwitches{};
    sound.data = *type == 5;
    sound.bits = static_cast<int>(*bits);
    sound.rate = static_cast<int>(*rate);
    sound.channels = static_cast<int>(*channels);
    media::SoundOptions& o = sound.options;
    o.track = *track > 0 ? static_cast<int>(*track - 1) : 0; // /T counts from 1
    o.startMs = *startMs;
    o.endMs = *endMs;
    if (*type > 0 || LowerExtension(input) == ".raw")
        o.raw = RawLayoutFor(*type > 0 ? *type : 1, *forcedRate, *skip);
    if (!sound.data) {
        o.rate = sound.rate;
        o.channels = sound.channels;
    }
    return true;
}

} // namespace qv::tools

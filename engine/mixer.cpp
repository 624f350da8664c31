#include "engine/mixer.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/player.h"
#include "engine/switches.h"
#include "engine/switchtable.h"
#include "engine/textutil.h"

namespace qv {

namespace {

using M = MixerOptions;

// The settings keep at most this many characters of a number field.
constexpr std::size_t kNumberFieldLength = 8;

bool InputTypeForced(const M& o) {
    return o.inputtype > 0;
}

// The mixer's switch block: one row per piece, in the order QuarvMix reads them. Unlike the
// compressor the mixer cannot leave the sound alone, so rate, bits and channels follow their lists
// only, and lossless mixing sends no L at all.
const SwitchRow<M> kMixerSwitches[] = {
    {'L', SwitchBuilder::Num, [](const M& o) { return o.mixlossy != 0; }, nullptr,
     Index<&M::mixlossy>},
    {'M', SwitchBuilder::Num, IndexAbove0<&M::mixtrack>, nullptr,
     [](const M& o) { return o.mixtrack + 1; }},
    {'F', SwitchBuilder::Text, Ticked<&M::mixframerate>, FieldText<&M::mixframeratenum>},
    {'G', SwitchBuilder::Text, Ticked<&M::mixstart>, FieldText<&M::mixstartnum>},
    {'P', SwitchBuilder::Flag, Ticked<&M::mixloop>},
    {'O', SwitchBuilder::Flag, Ticked<&M::mixover>},
    {'R', SwitchBuilder::Text, [](const M& o) { return o.mixrate != 0; }, MixRateValue},
    {'B', SwitchBuilder::Num, IndexAbove0<&M::mixbits>, nullptr,
     [](const M& o) { return o.mixbits * 8; }},
    {'C', SwitchBuilder::Num, IndexAbove0<&M::mixchannels>, nullptr, Index<&M::mixchannels>},
    {'T', SwitchBuilder::Text, Ticked<&M::mixintrack>, FieldText<&M::mixintracknum>},
    {'S', SwitchBuilder::Text, Ticked<&M::mixstartm>, FieldText<&M::mixstartmnum>},
    {'E', SwitchBuilder::Text, Ticked<&M::mixendm>, FieldText<&M::mixendmnum>},
    {'Y', SwitchBuilder::Num, InputTypeForced, nullptr, Index<&M::inputtype>},
    {'D', SwitchBuilder::Text, InputTypeForced, FieldText<&M::forcerate>},
    {'K', SwitchBuilder::Text, InputTypeForced, FieldText<&M::skipbytes>},
};

// A stored index the list holds, else its first entry.
int ListIndex(int stored, int count) {
    return stored >= 0 && stored < count ? stored : 0;
}

std::string NumberField(const std::string& text) {
    return text.substr(0, kNumberFieldLength);
}

} // namespace

MixerOptions LoadMixerOptions(const GlobalSettings& settings) {
    const QuarvMix& s = settings.Mix;
    MixerOptions o;
    o.mixout = s.OutputName;
    o.mixtrack = ListIndex(s.Track - 1, kMixTrackItems);
    o.mixlossy = std::min<int>(s.Lossy, kMixLossyMax);
    o.mixframerate = s.FrameRate;
    o.mixframeratenum = s.FrameRateNum;
    o.mixstart = s.Start;
    o.mixstartnum = s.StartNum;
    o.mixloop = s.Loop;
    o.mixover = s.Overwrite;
    o.mixrate = ListIndex(s.Rate, kMixRateItems);
    o.mixbits = ListIndex(s.Quality, kMixBitsItems);
    o.mixchannels = ListIndex(s.Channels, kMixChannelsItems);
    o.inputtype = ListIndex(s.Format, kInputTypeItems);
    o.forcerate = s.ForceRate;
    o.skipbytes = s.SkipIntoNum;
    o.mixintrack = s.InputTrack;
    o.mixintracknum = s.InputTrackNum;
    o.mixstartm = s.InputStart;
    o.mixstartmnum = s.InputStartNum;
    o.mixendm = s.InputEnd;
    o.mixendmnum = s.InputEndNum;
    o.mixtab = ListIndex(s.CurrentTab, kMixTabPages);
    return o;
}

void StoreMixerOptions(const MixerOptions& o, GlobalSettings& settings) {
    QuarvMix& s = settings.Mix;
    s.OutputName = o.mixout;
    s.Track = static_cast<uint8_t>(ListIndex(o.mixtrack, kMixTrackItems) + 1);
    s.Lossy = static_cast<uint8_t>(std::clamp(o.mixlossy, 0, kMixLossyMax));
    s.FrameRate = o.mixframerate;
    s.FrameRateNum = NumberField(o.mixframeratenum);
    s.Start = o.mixstart;
    s.StartNum = NumberField(o.mixstartnum);
    s.Loop = o.mixloop;
    s.Overwrite = o.mixover;
    s.Rate = static_cast<uint8_t>(ListIndex(o.mixrate, kMixRateItems)); // typed: entry 0
    s.Quality = static_cast<uint8_t>(ListIndex(o.mixbits, kMixBitsItems));
    s.Channels = static_cast<uint8_t>(ListIndex(o.mixchannels, kMixChannelsItems));
    s.Format = static_cast<uint8_t>(ListIndex(o.inputtype, kInputTypeItems));
    s.ForceRate = NumberField(o.forcerate);
    s.SkipIntoNum = NumberField(o.skipbytes);
    s.InputTrack = o.mixintrack;
    s.InputTrackNum = NumberField(o.mixintracknum);
    s.InputStart = o.mixstartm;
    s.InputStartNum = NumberField(o.mixstartmnum);
    s.InputEnd = o.mixendm;
    s.InputEndNum = NumberField(o.mixendmnum);
    s.CurrentTab = static_cast<uint8_t>(ListIndex(o.mixtab, kMixTabPages));
}

void ResetMixerOptions(MixerOptions& options) {
    const int page = options.mixtab;
    options = MixerOptions{};
    options.mixtab = page;
}

MixerButtons MixerButtonState(bool videoCurrent, int soundFilesHighlighted) {
    const bool ready = videoCurrent && soundFilesHighlighted > 0;
    return {ready, videoCurrent, ready};
}

bool IsTypedRate(const std::string& text) {
    const std::optional<int> rate = DecimalValue(text);
    return rate && *rate != 0;
}

std::string MixRateValue(const MixerOptions& options) {
    switch (options.mixrate) {
    case 1:
        return "11025";
    case 2:
        return "22050";
    case 3:
        return "44100";
    default:
        return options.mixrate < 0 ? TrimBlanks(options.mixratetext) : std::string();
    }
}

std::string MixerSwitches(const MixerOptions& options) {
    return BuildSwitches(kMixerSwitches, options);
}

std::string MixSoundFile(const std::string& selection, const std::string& soundDirectory) {
    std::string sound = TrimBlanks(selection);
    if (sound.empty()) return {};
    if (sound.size() >= 2 && sound.front() == '"' && sound.back() == '"')
        sound = sound.substr(1, sound.size() - 2);
    return AddBackslash(soundDirectory) + sound;
}

std::string MixCommand(const MixerOptions& options, const std::string& videoFile,
                       const std::string& videoDirectory, const std::string& soundFile) {
    return "QuarvMix " + ResolveFileArg(videoFile, videoDirectory) + " " +
           ResolveFileArg(soundFile, videoDirectory) + " " +
           ResolveFileArg(options.mixout, videoDirectory) + " " + MixerSwitches(options);
}

bool RunMix(Engine& engine, const MixerOptions& options, const std::string& videoFile,
            const std::string& videoDirectory, const std::string& selection,
            const std::string& soundDirectory, const std::string& soundCurrentFile) {
    const std::string soundFile = MixSoundFile(selection, soundDirectory);
    if (soundFile.empty()) return false;
    engine.RunCommand(videoDirectory, MixCommand(options, videoFile, videoDirectory, soundFile));
    // An empty name would enter the command directory itself as a recent file.
    for (const std::string& name : {videoFile, soundCurrentFile, options.mixout})
        if (!TrimBlanks(name).empty()) engine.AddRecentFile(TrimBlanks(name));
    return true;
}

} // namespace qv

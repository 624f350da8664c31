#pragma once
// The mixer tab without its widgets: the record of its options (what the form's controls hold),
// their place in the settings, the mixer's switch block and command line, and the rules that
// enable its buttons.
//
// The form fills a MixerOptions from its controls when "Mi&x" is pressed, fills its controls from
// LoadMixerOptions when it is created and hands them to StoreMixerOptions when it closes. The two
// pickers' own keys go through InitFilePicker and SaveFilePicker, "OutputBasedOn" through
// SuggestOutputName; "Perm." is ChangeFrameRatePermanently and "&Analyze" AnalyzeFile
// (engine/player.h).
#include <string>

#include "engine/settings.h"

namespace qv {

class Engine;

// The entries of the mixer's lists: a stored index that a list does not hold comes back as its
// first entry.
inline constexpr int kMixTrackItems = 7;     // mixtrack: "Track 1" to "Track 7"
inline constexpr int kMixLossyMax = 9;       // mixlossy: scroll bar 0 to 9
inline constexpr int kMixRateItems = 5;      // mixrate
inline constexpr int kMixRateTypedEntry = 4; // "Let me enter a specific rate."
inline constexpr int kMixBitsItems = 3;      // mixbits
inline constexpr int kMixChannelsItems = 3;  // mixchannels
inline constexpr int kInputTypeItems = 6;    // inputtype
inline constexpr int kMixTabPages = 3;       // mixtab: Mixing, Output Info, Input Info

// One field per control of the tab, named after the control: check boxes as their tick, lists as
// their item index, the scroll bar as its position, edits and number fields as their text. A
// default-made record holds the "&Defaults" values, which are also the first-start values.
struct MixerOptions {
    std::string mixout;
    // Page "Mixing".
    int mixtrack = 0; // entry index: the track number - 1
    int mixlossy = 0;
    bool mixframerate = false;
    std::string mixframeratenum;
    bool mixstart = false;
    std::string mixstartnum;
    bool mixloop = false;
    bool mixover = false;
    // Page "Output Info". While the user types a rate no entry is selected: mixrate is -1 and the
    // typed rate is the list's text.
    int mixrate = 0;
    std::string mixratetext;
    int mixbits = 0;
    int mixchannels = 0;
    // Page "Input Info".
    int inputtype = 0;
    std::string forcerate;
    std::string skipbytes;
    bool mixintrack = false;
    std::string mixintracknum;
    bool mixstartm = false;
    std::string mixstartmnum;
    bool mixendm = false;
    std::string mixendmnum;
    // The notebook's page; "&Defaults" leaves it alone.
    int mixtab = 0;

    bool operator==(const MixerOptions&) const = default;
};

// The options as the form shows them when it is created, from section "QuarvMix" ("Track" holds
// the track number, so the list gets "Track" - 1; a typed rate was not kept).
MixerOptions LoadMixerOptions(const GlobalSettings& settings);
// Back into section "QuarvMix": "Track" as entry index + 1, a typed rate as entry 0.
void StoreMixerOptions(const MixerOptions& options, GlobalSettings& settings);
// "&Defaults" (after ConfirmResetDefaults): every option back to its default, mixout emptied; the
// page stays. The form then asks for a fresh output proposal.
void ResetMixerOptions(MixerOptions& options);

// What a change of the highlighted files in either list does to the buttons: with a video current
// and a sound file highlighted, "Mi&x" and "&Analyze" are enabled and the output name is proposed
// (SuggestOutputName with "qrv" and "Mix_"); otherwise "Mi&x" is disabled, "&Analyze" follows the
// video and mixout is emptied.
struct MixerButtons {
    bool mixmix = false;
    bool mixtune = false;
    bool proposeOutput = false; // false: empty mixout
};
MixerButtons MixerButtonState(bool videoCurrent, int soundFilesHighlighted);

// Whether a rate typed into the rate list stands when the focus leaves it; otherwise the list goes
// back to entry 0.
bool IsTypedRate(const std::string& text);
// The value of the R switch: the rate of entries 1 to 3, the typed rate while no entry is selected,
// else empty.
std::string MixRateValue(const MixerOptions& options);
// The mixer's switch block, its pieces in their fixed order with nothing between them.
std::string MixerSwitches(const MixerOptions& options);

// The full name of the sound source from ProcessSelection's result (run with an empty tool name
// on the sound list): trimmed, one pair of enclosing double quotes removed, the sound list's
// directory in front. Empty when the result is empty (nothing to mix now).
std::string MixSoundFile(const std::string& selection, const std::string& soundDirectory);
// "QuarvMix " + video + " " + sound + " " + output (mixout) + " " + MixerSwitches, every file as
// an argument of a command run in the video list's directory.
std::string MixCommand(const MixerOptions& options, const std::string& videoFile,
                       const std::string& videoDirectory, const std::string& soundFile);

// "Mi&x", after the form has called ProcessSelection for the sound list: runs the command in the
// video list's directory and adds the video, the sound list's current file and the output to the
// recent files. False, having done nothing, when the selection is empty.
bool RunMix(Engine& engine, const MixerOptions& options, const std::string& videoFile,
            const std::string& videoDirectory, const std::string& selection,
            const std::string& soundDirectory, const std::string& soundCurrentFile);

} // namespace qv

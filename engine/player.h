#pragma once
// The player tab without its widgets: the record of its options (what the form's controls hold),
// their place in the settings, the player's switch block, and the actions behind its buttons:
// playing the highlighted file or the most recent video, the analysis, and the permanent frame-rate
// change that the mixer tab shares.
//
// The form copies its controls into a PlayerOptions whenever it needs the switches (they are also
// handed to the self-running executable maker), fills its controls from LoadPlayerOptions when it
// is created and hands them to StorePlayerOptions when it closes. The file picker's own keys
// ("Filename", "Directory", "Filter") go through InitFilePicker and SaveFilePicker, not through
// here.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings.h"

namespace qv {

class Engine;

// The entries of the player's lists: a stored index that a list does not hold comes back as its
// first entry.
inline constexpr int kPlayDisplayItems = 5; // playdisplay
inline constexpr int kPlayUseItems = 5;     // playuse
inline constexpr int kPlayNoRemapItems = 3; // playnoremap
inline constexpr int kPlayYScaleItems = 4;  // playyscale
inline constexpr int kPlay2xItems = 3;      // play2x
inline constexpr int kPlayNoTitleItems = 5; // playnotitle
inline constexpr int kPlayContItems = 8;    // playcont
inline constexpr int kPlayTabPages = 4;     // playtab: Common, Display, Sound, Expert
inline constexpr uint8_t kAllTracks = 127;  // the seven track boxes ticked

inline constexpr int kPlayerHelpTopic = 1078;

// One field per control of the tab, named after the control: check boxes as their tick, lists as
// their item index, number fields as their text (blanks of the mask included; the switches trim).
// A default-made record holds the "&Defaults" values, which are also the first-start values.
struct PlayerOptions {
    // Page "Common".
    bool playloop = false;
    std::string playloopnum;
    bool playframe = false;
    std::string playframenum;
    bool playpreload = false;
    bool playsummary = false;
    bool playnodrop = false;
    bool playnommx = false;
    int playdisplay = 0;
    int playuse = 0;
    // Page "Display".
    bool playx = false;
    std::string playxnum;
    bool playy = false;
    std::string playynum;
    bool playw = false;
    std::string playwnum;
    bool playh = false;
    std::string playhnum;
    bool playdouble = false;
    bool playnodd = false;
    int playnoremap = 0;
    int playyscale = 0;
    int play2x = 0; // remembered for the program run only, not in the settings file
    // Page "Sound". The seven track boxes are the bits of the track mask (bit 0 is playtrack1);
    // the mask is kept whole, so a bit the boxes do not show survives a round trip.
    bool directsound = false;
    bool playsoundonly = false;
    uint8_t trackmask = kAllTracks;
    // Page "Expert".
    bool playnoclear = false;
    bool shownums = false;
    bool deltasonly = false;
    bool nopause = false;
    bool playloadex = false;
    bool playsimulate = false;
    std::string playsimulatenum;
    bool playextra = false;
    std::string playextranum;
    int playnotitle = 0;
    int playcont = 0;
    // The notebook's page; "&Defaults" leaves it alone.
    int playtab = 0;

    // playtrack1 to playtrack7: track 1 to 7. Other numbers read as unticked and change nothing.
    bool playtrack(int track) const;
    void setPlaytrack(int track, bool ticked);

    bool operator==(const PlayerOptions&) const = default;
};

// The options as the form shows them when it is created: section "QuarvPlay" and the run-wide
// 2x-stretch choice.
PlayerOptions LoadPlayerOptions(const GlobalSettings& settings);
// Back into section "QuarvPlay" (texts cut to what the settings keep) and the run-wide value.
void StorePlayerOptions(const PlayerOptions& options, GlobalSettings& settings);
// "&Defaults" (after ConfirmResetDefaults): every option back to its default; the page stays.
void ResetPlayerOptions(PlayerOptions& options);

// The display choice | 2x-stretch choice * 128, | 384 without blit acceleration.
int VideoModeValue(const PlayerOptions& options);
// The player's switch block, its pieces in their fixed order with nothing between them.
std::string PlayerSwitches(const PlayerOptions& options);
// "QuarvPly " + file argument + " " + PlayerSwitches, for a command run in listDirectory.
std::string PlayCommand(const PlayerOptions& options, const std::string& fileName,
                        const std::string& listDirectory);

// Whether the file's first four bytes are "QRV2". A file that cannot be opened or is shorter
// does not count.
bool IsQuarverFile(const std::string& fileName);

enum class PlayOutcome {
    Nothing,  // no file highlighted
    Played,   // the player command ran and the file went into the recent files
    ViewFile, // not a Quarver file: the form hands it to ViewFile
};
// "&Play" and a double click: plays the highlighted file (full name, empty for none) in the file
// list's directory when it is a Quarver file.
PlayOutcome PlayFile(Engine& engine, const PlayerOptions& options,
                     const std::string& highlightedFile, const std::string& listDirectory);

// "Play &Last": plays the first ".qrv" entry of the recent files that still exists, deleting the
// ".qrv" entries before it that are gone; "Sorry, no recent Quarver file found." when there is
// none. True when the player command ran.
bool PlayLast(Engine& engine, const PlayerOptions& options, const std::string& listDirectory);

// "&Analyze" here and on the mixer tab: "QrvTune " + file argument in the list's directory, then
// the file goes into the recent files. Nothing happens without a file.
void AnalyzeFile(Engine& engine, const std::string& fileName, const std::string& listDirectory);

// The trimmed text read as a decimal integer (an optional sign, then digits, in 32 bits); nothing
// when it is not one.
std::optional<int> DecimalValue(const std::string& text);

// "Perm." on the player and mixer tabs: after checking the rate (not a number or 0: "Error, a
// frame rate number must be entered."), the file ("Error, no file is highlighted.") and asking,
// runs "QuarvFR " + file argument + " /f" + the rate as typed in the file's directory. A negative
// rate is a frame time and goes to the tool unchanged. True when the command ran.
bool ChangeFrameRatePermanently(Engine& engine, const std::string& fileName,
                                const std::string& frameRateText);

} // namespace qv

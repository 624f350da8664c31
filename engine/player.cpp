/*
 * Turns the player tab's options into settings keys, a switch block and commands, and runs the
 * player, the analyzer and the frame rate tool through the engine. Loading and storing both walk
 * VisitPlayerKeys, and LoadKey and StoreKey decide per key type how each value crosses: list
 * indices are clamped into range, and strings are cut to eight characters on store. The switch
 * block comes from the kPlayerSwitches table through BuildSwitches, so the table's row order is
 * the block's order. PlayFile and AnalyzeFile add their file to the recent files after running.
 */
#include "engine/player.h"

#include <charconv>
#include <cstring>

#include "engine/engine.h"
#include "engine/switches.h"
#include "engine/switchtable.h"
#include "engine/textutil.h"
#include "engine/ui.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace qv {

namespace {

using P = PlayerOptions;

// The settings keep at most this many characters of a number field.
constexpr std::size_t kNumberFieldLength = 8;

// The player's switch block: one row per piece, in the order the player reads them.
const SwitchRow<P> kPlayerSwitches[] = {
    {'L', SwitchBuilder::OptText, Ticked<&P::playloop>, FieldText<&P::playloopnum>},
    {'F', SwitchBuilder::OptText, Ticked<&P::playframe>, FieldText<&P::playframenum>},
    {'P', SwitchBuilder::Flag, Ticked<&P::playpreload>},
    {'S', SwitchBuilder::Flag, Ticked<&P::playsummary>},
    {'N', SwitchBuilder::Flag, Ticked<&P::playnodrop>},
    {'X', SwitchBuilder::Text, Ticked<&P::playx>, FieldText<&P::playxnum>},
    {'Y', SwitchBuilder::Text, Ticked<&P::playy>, FieldText<&P::playynum>},
    {'W', SwitchBuilder::Text, Ticked<&P::playw>, FieldText<&P::playwnum>},
    {'H', SwitchBuilder::Text, Ticked<&P::playh>, FieldText<&P::playhnum>},
    {'O', SwitchBuilder::Flag, Ticked<&P::playsoundonly>},
    {'B', SwitchBuilder::Flag, Ticked<&P::playdouble>},
    {'I', SwitchBuilder::Num, IndexAbove0<&P::playnotitle>, nullptr, Index<&P::playnotitle>},
    {'C', SwitchBuilder::Flag, Ticked<&P::playnoclear>},
    {'R', SwitchBuilder::Num, IndexAbove0<&P::playnoremap>, nullptr, Index<&P::playnoremap>},
    {'G', SwitchBuilder::Flag, Ticked<&P::playloadex>},
    {'K', SwitchBuilder::Flag, Ticked<&P::deltasonly>},
    {'J', SwitchBuilder::Flag, Ticked<&P::nopause>},
    {'Z', SwitchBuilder::Flag, Ticked<&P::directsound>},
    {'Q', SwitchBuilder::Flag, Ticked<&P::shownums>},
    {'@', SwitchBuilder::Flag, Ticked<&P::playnommx>},
    {'V', SwitchBuilder::Num, [](const P& o) { return VideoModeValue(o) > 0; }, nullptr,
     VideoModeValue},
    {'D', SwitchBuilder::Num, IndexAbove0<&P::playuse>, nullptr, Index<&P::playuse>},
    {'T', SwitchBuilder::Num, [](const P& o) { return o.trackmask != kAllTracks; }, nullptr,
     [](const P& o) { return int{o.trackmask}; }},
    {'U', SwitchBuilder::Num, IndexAbove0<&P::playcont>, nullptr, Index<&P::playcont>},
    {'A', SwitchBuilder::Num, IndexAbove0<&P::playyscale>, nullptr, Index<&P::playyscale>},
    {'M', SwitchBuilder::Text, Ticked<&P::playsimulate>, FieldText<&P::playsimulatenum>},
    {'E', SwitchBuilder::Text, Ticked<&P::playextra>, FieldText<&P::playextranum>},
};

// Each option and the key of section "QuarvPlay" that keeps it; lists name their entry count.
// Shared by loading and storing so the two cannot drift apart.
template <class Options, class Section, class Visit>
void VisitPlayerKeys(Options& o, Section& s, const Visit& v) {
    v(o.playloop, s.Loop);
    v(o.playloopnum, s.LoopNum);
    v(o.playframe, s.FrameRate);
    v(o.playframenum, s.FrameRateNum);
    v(o.playpreload, s.Preload);
    v(o.playsummary, s.ShowSummary);
    v(o.playnodrop, s.NoFrameDrop);
    v(o.playnommx, s.MMXOff);
    // Three-argument calls pick the overloads that take an int option and a uint8_t key, so a list
    // index is clamped in both directions.
    v(o.playdisplay, s.Display, kPlayDisplayItems);
    v(o.playuse, s.Use, kPlayUseItems);
    v(o.playx, s.X);
    v(o.playxnum, s.XNum);
    v(o.playy, s.Y);
    v(o.playynum, s.YNum);
    v(o.playw, s.W);
    v(o.playwnum, s.WNum);
    v(o.playh, s.H);
    v(o.playhnum, s.HNum);
    v(o.playdouble, s.DoubleBuffer);
    v(o.playnodd, s.DirectDrawOff);
    v(o.playnoremap, s.NoRemap, kPlayNoRemapItems);
    v(o.playyscale, s.YScale, kPlayYScaleItems);
    v(o.directsound, s.DirectSound);
    v(o.playsoundonly, s.SoundOnly);
    v(o.trackmask, s.Tracks);
    v(o.playnoclear, s.NoClear);
    v(o.shownums, s.ShowFrames);
    v(o.deltasonly, s.DeltasOnly);
    v(o.nopause, s.NoPause);
    v(o.playloadex, s.LoadExtra);
    v(o.playsimulate, s.Simulate);
    v(o.playsimulatenum, s.SimulateNum);
    v(o.playextra, s.ExtraMem);
    v(o.playextranum, s.ExtraMemNum);
    v(o.playnotitle, s.Style, kPlayNoTitleItems);
    v(o.playcont, s.DisabledControls, kPlayContItems);
    v(o.playtab, s.CurrentTab, kPlayTabPages);
}

// A stored index the list holds, else its first entry.
int ListIndex(int stored, int count) {
    // Stored 5 with 3 entries gives 0, and so does -1.
    return stored >= 0 && stored < count ? stored : 0;
}

struct LoadKey {
    template <class T> void operator()(T& option, const T& key) const { option = key; }
    // The byte is widened to int before the range check.
    void operator()(int& option, const uint8_t& key, int count) const {
        option = ListIndex(key, count);
    }
};

struct StoreKey {
    template <class T> void operator()(const T& option, T& key) const { key = option; }
    // This non-template overload is chosen for every string option. It keeps the first eight
    // characters, so "123456789" is stored as "12345678".
    void operator()(const std::string& option, std::string& key) const {
        key = option.substr(0, kNumberFieldLength);
    }
    void operator()(const int& option, uint8_t& key, int count) const {
        key = static_cast<uint8_t>(ListIndex(option, count));
    }
};

} // namespace

bool PlayerOptions::playtrack(int track) const {
    // Tracks 1 to 7 map to bits 0 to 6, so track 3 tests bit value 4. Any track outside that range
    // reads as unticked.
    return track >= 1 && track <= 7 && (trackmask & (1u << (track - 1))) != 0;
}

void PlayerOptions::setPlaytrack(int track, bool ticked) {
    // A track outside 1 to 7 is ignored. Otherwise only that track's bit changes.
    if (track < 1 || track > 7) return;
    const auto bit = static_cast<uint8_t>(1u << (track - 1));
    trackmask = static_cast<uint8_t>(ticked ? trackmask | bit : trackmask & ~bit);
}

PlayerOptions LoadPlayerOptions(const GlobalSettings& settings) {
    PlayerOptions options;
    VisitPlayerKeys(options, settings.Play, LoadKey{});
    // play2x is read from its own key outside section Play, so the visitor does not reach it.
    options.play2x = ListIndex(settings.Play2x, kPlay2xItems);
    return options;
}

void StorePlayerOptions(const PlayerOptions& options, GlobalSettings& settings) {
    VisitPlayerKeys(options, settings.Play, StoreKey{});
    settings.Play2x = static_cast<uint8_t>(ListIndex(options.play2x, kPlay2xItems));
}

void ResetPlayerOptions(PlayerOptions& options) {
    // Every option goes back to its default except the notebook page.
    const int page = options.playtab;
    options = PlayerOptions{};
    options.playtab = page;
}

int VideoModeValue(const PlayerOptions& options) {
    // The display index, plus play2x x 128, plus the bits of 384 when playnodd is ticked. Display
    // 2 with play2x 1 gives 130; with playnodd as well it gives 130 | 384 = 386. The V switch
    // appears only when the value is above 0.
    int value = options.playdisplay | options.play2x * 128;
    if (options.playnodd) value |= 384;
    return value;
}

std::string PlayerSwitches(const PlayerOptions& options) {
    return BuildSwitches(kPlayerSwitches, options);
}

std::string PlayCommand(const PlayerOptions& options, const std::string& fileName,
                        const std::string& listDirectory) {
    return "QuarvPly " + ResolveFileArg(fileName, listDirectory) + " " + PlayerSwitches(options);
}

bool IsQuarverFile(const std::string& fileName) {
    plat::File file;
    if (!file.Open(fileName, plat::File::Mode::Read)) return false;
    char magic[4];
    std::size_t got = 0;
    // Loops because one Read may return fewer bytes than asked. A file that cannot be opened, or
    // is shorter than four bytes, counts as no Quarver file.
    while (got < sizeof magic) {
        const int64_t n = file.Read(magic + got, sizeof magic - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    file.Close();
    return got == sizeof magic && std::memcmp(magic, "QRV2", 4) == 0;
}

PlayOutcome PlayFile(Engine& engine, const PlayerOptions& options,
                     const std::string& highlightedFile, const std::string& listDirectory) {
    // A blank name does nothing. A file without the magic goes back to the caller as ViewFile, and
    // only a matching file is played and added to the recent files.
    if (TrimBlanks(highlightedFile).empty()) return PlayOutcome::Nothing;
    if (!IsQuarverFile(highlightedFile)) return PlayOutcome::ViewFile;
    engine.RunCommand(listDirectory, PlayCommand(options, highlightedFile, listDirectory));
    engine.AddRecentFile(highlightedFile);
    return PlayOutcome::Played;
}

bool PlayLast(Engine& engine, const PlayerOptions& options, const std::string& listDirectory) {
    TextList& recent = engine.settings.RecentFiles;
    std::string found;
    // Scans the recent files in order for the first ".qrv" name that exists. Such names that no
    // longer exist are erased on the way, and i stays put after an erase because the next entry
    // moves into its place. Entries with other extensions are kept.
    for (std::size_t i = 0; i < recent.size() && found.empty();) {
        if (!plat::SameText(plat::ExtractFileExt(recent[i]), ".qrv")) {
            ++i;
        } else if (!plat::FileExists(recent[i])) {
            recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            found = recent[i];
        }
    }
    if (found.empty()) {
        engine.ui().ShowError("Sorry, no recent Quarver file found.");
        return false;
    }
    // The file found is run but not added to the recent files here.
    engine.RunCommand(listDirectory, PlayCommand(options, found, listDirectory));
    return true;
}

void AnalyzeFile(Engine& engine, const std::string& fileName, const std::string& listDirectory) {
    if (TrimBlanks(fileName).empty()) return;
    // The analyzer gets only the file, with no switches.
    engine.RunCommand(listDirectory, "QrvTune " + ResolveFileArg(fileName, listDirectory));
    engine.AddRecentFile(fileName);
}

std::optional<int> DecimalValue(const std::string& text) {
    // Accepts blanks around an optional sign and at least one digit: " +12 " gives 12, while
    // "1.5", "", "-" and "+" give nothing. A value beyond int's range fails in from_chars.
    const std::string trimmed = TrimBlanks(text);
    std::size_t first = 0;
    if (!trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-')) first = 1;
    if (first == trimmed.size()) return std::nullopt;
    for (std::size_t i = first; i < trimmed.size(); ++i)
        if (trimmed[i] < '0' || trimmed[i] > '9') return std::nullopt;
    // from_chars takes a minus sign but no plus sign.
    const std::size_t start = trimmed[0] == '+' ? 1 : 0;
    int value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [stop, error] = std::from_chars(trimmed.data() + start, end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool ChangeFrameRatePermanently(Engine& engine, const std::string& fileName,
                                const std::string& frameRateText) {
    const std::optional<int> rate = DecimalValue(frameRateText);
    // Zero and text that is no number get the same message; a negative rate passes.
    if (!rate || *rate == 0) {
        engine.ui().ShowError("Error, a frame rate number must be entered.");
        return false;
    }
    const std::string file = TrimBlanks(fileName);
    if (file.empty()) {
        engine.ui().ShowError("Error, no file is highlighted.");
        return false;
    }
    if (!engine.ui().AskYesNo("Are you sure you want to change the frame rate permanently?",
                              dbFirst))
        return false;
    // The tool runs in the file's own directory, not the list's. The rate goes through as typed
    // after trimming, so " 25 " becomes "/f25" and "+25" stays "+25".
    const std::string directory = plat::ExtractFilePath(file);
    engine.RunCommand(directory, "QuarvFR " + ResolveFileArg(file, directory) + " /f" +
                                     TrimBlanks(frameRateText));
    return true;
}

} // namespace qv

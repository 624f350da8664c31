#include "engine/tosnd.h"

#include <cctype>
#include <climits>

#include "engine/switches.h"
#include "engine/textutil.h"

namespace qv {

const FilterBoxEntry kTosndFilters[kTosndFilterCount] = {
    {"Sound files",
     "*.avi;*.wav;*.qrv;*.lst;*.mov;*.qt*;*.dv*;*.dif;*.dml;*.au;*.aif*;*.mace;*.mp3;*.mp2;*.vxo"},
    {"AVI files only", "*.avi"},
    {"WAV files only", "*.wav"},
    {"Quarv files only", "*.qrv"},
    {"QuickTime files only", "*.mov;*.qt*"},
    {"Digital Video files only", "*.dv*;*.dif;*.dml"},
    {"AU files only", "*.au"},
    {"AIFF files only", "*.aif*"},
    {"MACE files only", "*.mace"},
    {"MPEG Audio files only", "*.mp3;*mp2"},
    {"Vexo Video files only", "*.vxo"},
    {"List files", "*.lst"},
    {"RAW sound files", "*.raw"},
    {"All files", "*.*"},
};

namespace {

uint8_t Choice(uint8_t stored, int count) {
    return stored < count ? stored : 0;
}

// A decimal integer as the user may type it: an optional sign and digits, within 32 bits.
bool ReadsAsNonZeroInteger(const std::string& typed) {
    std::string text = TrimBlanks(typed);
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (text[0] != '-' && value > INT_MAX) return false;
    return value != 0;
}

// The rate of entries 1 to 3, the typed rate while no entry is selected, otherwise nothing.
std::string RateValue(const TosndOptions& o) {
    switch (o.tosndrate) {
    case 1:
        return "11025";
    case 2:
        return "22050";
    case 3:
        return "44100";
    case kTosndRateNoEntry:
        return TrimBlanks(o.tosndratetext);
    default:
        return {};
    }
}

// How one piece of the switch block is built.
enum class Piece {
    Flag,       // FlagSwitch of a check box
    Rate,       // TextSwitch of the rate value, unless entry 0
    Bits,       // NumSwitch of the entry index times 8, when above 0
    ListIndex,  // NumSwitch of an entry index, when above 0
    TickedText, // TextSwitch of a check box and its field
    InputText,  // TextSwitch of a field that counts only with a forced input type
};

struct SwitchRow {
    char letter;
    Piece piece;
    bool TosndOptions::*tick = nullptr;
    std::string TosndOptions::*text = nullptr;
    uint8_t TosndOptions::*index = nullptr;
};

using O = TosndOptions;

// The switch block in the tool's order; the pieces follow one another without blanks.
constexpr SwitchRow kSwitchBlock[] = {
    {'O', Piece::Flag, &O::tosndover},
    {'R', Piece::Rate},
    {'B', Piece::Bits, nullptr, nullptr, &O::tosndbits},
    {'C', Piece::ListIndex, nullptr, nullptr, &O::tosndchannels},
    {'T', Piece::TickedText, &O::tosndtrack, &O::tosndtracknum},
    {'S', Piece::TickedText, &O::tosndstart, &O::tosndstartnum},
    {'E', Piece::TickedText, &O::tosndend, &O::tosndendnum},
    {'Y', Piece::ListIndex, nullptr, nullptr, &O::inputtype},
    {'D', Piece::InputText, nullptr, &O::forcerate},
    {'K', Piece::InputText, nullptr, &O::skipbytes},
};

} // namespace

TosndOptions LoadTosndOptions(const SoundProcessor& s) {
    TosndOptions o;
    o.tosndout = s.OutputName;
    o.tosndfilter = Choice(s.Filter, kTosndFilterCount);
    o.tosndtab = Choice(s.CurrentTab, 2);
    o.tosndrate = s.Rate <= 3 ? s.Rate : kTosndRateCopy;
    o.tosndbits = Choice(s.Quality, 3);
    o.tosndchannels = Choice(s.Channels, 3);
    o.tosndover = s.Overwrite;
    o.inputtype = Choice(s.InputType, 5);
    o.forcerate = s.ForceRate;
    o.skipbytes = s.SkipBytes;
    o.tosndtrack = s.Track;
    o.tosndtracknum = s.TrackNum;
    o.tosndstart = s.Start;
    o.tosndstartnum = s.StartNum;
    o.tosndend = s.End;
    o.tosndendnum = s.EndNum;
    return o;
}

void StoreTosndOptions(const TosndOptions& o, SoundProcessor& s) {
    s.OutputName = o.tosndout;
    s.Filter = o.tosndfilter;
    s.CurrentTab = o.tosndtab;
    s.Rate = o.tosndrate >= 0 ? static_cast<uint8_t>(o.tosndrate) : kTosndRateCopy;
    s.Quality = o.tosndbits;
    s.Channels = o.tosndchannels;
    s.Overwrite = o.tosndover;
    s.InputType = o.inputtype;
    s.ForceRate = o.forcerate;
    s.SkipBytes = o.skipbytes;
    s.Track = o.tosndtrack;
    s.TrackNum = o.tosndtracknum;
    s.Start = o.tosndstart;
    s.StartNum = o.tosndstartnum;
    s.End = o.tosndend;
    s.EndNum = o.tosndendnum;
}

void ResetTosndDefaults(TosndOptions& options) {
    TosndOptions fresh;
    fresh.tosndtab = options.tosndtab;
    options = fresh;
}

bool TosndInputFieldsEnabled(int inputtype) {
    return inputtype > 0;
}

bool TosndRateChosen(TosndOptions& options) {
    if (options.tosndrate != kTosndRateTyped) return false;
    options.tosndrate = kTosndRateNoEntry;
    options.tosndratetext.clear();
    return true;
}

bool TosndRateLeft(TosndOptions& options) {
    if (options.tosndrate != kTosndRateNoEntry || ReadsAsNonZeroInteger(options.tosndratetext))
        return false;
    options.tosndrate = kTosndRateCopy;
    options.tosndratetext.clear();
    return true;
}

const char* TosndPageFocus(int page) {
    return page == 1 ? "tosndstart" : "tosndrate";
}

std::string TosndSwitches(const TosndOptions& o) {
    const bool forcedInput = TosndInputFieldsEnabled(o.inputtype);
    std::string block;
    for (const SwitchRow& row : kSwitchBlock) {
        switch (row.piece) {
        case Piece::Flag:
            block += FlagSwitch(row.letter, o.*row.tick);
            break;
        case Piece::Rate:
            block += TextSwitch(row.letter, o.tosndrate != kTosndRateCopy, RateValue(o));
            break;
        case Piece::Bits:
            block += NumSwitch(row.letter, o.*row.index > 0, o.*row.index * 8);
            break;
        case Piece::ListIndex:
            block += NumSwitch(row.letter, o.*row.index > 0, o.*row.index);
            break;
        case Piece::TickedText:
            block += TextSwitch(row.letter, o.*row.tick, o.*row.text);
            break;
        case Piece::InputText:
            block += TextSwitch(row.letter, forcedInput, o.*row.text);
            break;
        }
    }
    return block;
}

std::string TosndCommandLine(const std::string& fileArguments, const std::string& switches) {
    return std::string(kSoundTool) + " " + fileArguments + " " + switches;
}

} // namespace qv

#include "engine/tosnd.h"

#include "engine/mixer.h"
#include "engine/switches.h"
#include "engine/switchtable.h"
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

// A stored choice outside its list comes back as the first entry.
int Choice(uint8_t stored, int count) {
    return stored < count ? stored : 0;
}

// A list without a selected entry (or a typed rate) is stored as its first entry.
uint8_t Stored(int index) {
    return static_cast<uint8_t>(index >= 0 && index <= 255 ? index : 0);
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

using O = TosndOptions;

// The forced rate and the bytes to skip count only with a forced input type, even though their
// fields keep their values.
bool InputTypeForced(const O& o) {
    return TosndInputFieldsEnabled(o.inputtype);
}

// The switch block in the tool's order; the pieces follow one another without blanks.
const SwitchRow<O> kTosndSwitches[] = {
    {'O', SwitchBuilder::Flag, Ticked<&O::tosndover>},
    {'R', SwitchBuilder::Text, [](const O& o) { return o.tosndrate != kTosndRateCopy; }, RateValue},
    {'B', SwitchBuilder::Num, IndexAbove0<&O::tosndbits>, nullptr,
     [](const O& o) { return o.tosndbits * 8; }},
    {'C', SwitchBuilder::Num, IndexAbove0<&O::tosndchannels>, nullptr, Index<&O::tosndchannels>},
    {'T', SwitchBuilder::Text, Ticked<&O::tosndtrack>, FieldText<&O::tosndtracknum>},
    {'S', SwitchBuilder::Text, Ticked<&O::tosndstart>, FieldText<&O::tosndstartnum>},
    {'E', SwitchBuilder::Text, Ticked<&O::tosndend>, FieldText<&O::tosndendnum>},
    {'Y', SwitchBuilder::Num, InputTypeForced, nullptr, Index<&O::inputtype>},
    {'D', SwitchBuilder::Text, InputTypeForced, FieldText<&O::forcerate>},
    {'K', SwitchBuilder::Text, InputTypeForced, FieldText<&O::skipbytes>},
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
    s.Filter = Stored(o.tosndfilter);
    s.CurrentTab = Stored(o.tosndtab);
    s.Rate = Stored(o.tosndrate);
    s.Quality = Stored(o.tosndbits);
    s.Channels = Stored(o.tosndchannels);
    s.Overwrite = o.tosndover;
    s.InputType = Stored(o.inputtype);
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
    if (options.tosndrate != kTosndRateNoEntry || IsTypedRate(options.tosndratetext)) return false;
    options.tosndrate = kTosndRateCopy;
    options.tosndratetext.clear();
    return true;
}

const char* TosndPageFocus(int page) {
    return page == 1 ? "tosndstart" : "tosndrate";
}

std::string TosndSwitches(const TosndOptions& options) {
    return BuildSwitches(kTosndSwitches, options);
}

std::string TosndCommandLine(const std::string& fileArguments, const std::string& switches) {
    return std::string(kSoundTool) + " " + fileArguments + " " + switches;
}

} // namespace qv

#include "engine/toanim.h"

#include <algorithm>
#include <cctype>

#include "engine/switches.h"
#include "engine/switchtable.h"
#include "engine/textutil.h"

namespace qv {

const FilterBoxEntry kToanimFilters[kToanimFilterCount] = {
    {"Graphics files", "*.avi;*.flc;*.fli;*.qrv;*.mov;*.qt*;*.dml;*.dv*;*.dif;*.mac;*.psd;*.png;"
                       "*.pct;*.sgi;*.tga;*.bmp;*.jpg;*.pcx;*.tif;*.gif;*.lst;*.vxo"},
    {"AVI files only", "*.avi"},
    {"Flic files only", "*.flc;*.fli"},
    {"Quarv files only", "*.qrv"},
    {"QuickTime files only", "*.mov;*.qt*"},
    {"Digital Video files only", "*.dml;*.dv*;*.dif"},
    {"Photoshop files only", "*.psd"},
    {"TGA files only", "*.tga"},
    {"BMP files only", "*.bmp"},
    {"JPG files only", "*.jpg"},
    {"PCX files only", "*.pcx"},
    {"TIF files only", "*.tif"},
    {"GIF files only", "*.gif"},
    {"PNG files only", "*.png"},
    {"Macintosh files only", "*.mac;*.pct"},
    {"SGI files only", "*.sgi"},
    {"Vexo Video file only", "*.vxo"},
    {"List of graphics files files only", "*.lst"},
    {"All files *.*", "*.*"},
};

const GraphicsOutputTypeEntry kGraphicsOutputTypes[kGraphicsOutputTypeCount] = {
    {"oorg", "Output as Input Format", ""},   {"oflic", "Output as a Flic", "flc"},
    {"oavi", "Output as an AVI file", "avi"}, {"obmp", "Output as BMPs", "bmp"},
    {"ojpg", "Output as JPEGs", "jpg"},       {"otga", "Output as TGAs", "tga"},
    {"otif", "Output as TIFs", "tif"},        {"opcx", "Output as PCXs", "pcx"},
    {"ogif", "Output as GIFs", "gif"},
};

const PaletteSourceEntry kPaletteSources[kPaletteSourceCount] = {
    {"palm0", "Use or create palette from the input file.",
     "    Use/Create palette from the input file.", 206, 26, false, true},
    {"palm1", "Use or create palette from a specified file.", "Use/Create palette from:", 70, 36,
     true, true},
    {"palm2", "Process as true color - don't use or create a palette at all.",
     "Process as true color - don't use palettes.", 206, 26, false, false},
};

std::string GraphicsTypeExtension(int outputType, const std::string& otherwise) {
    if (outputType < 0 || outputType >= kGraphicsOutputTypeCount) return otherwise;
    return kGraphicsOutputTypes[outputType].extension;
}

const PaletteSourceEntry& PaletteSourceView(int source) {
    return kPaletteSources[source >= 0 && source < kPaletteSourceCount ? source : 0];
}

namespace {

// A stored choice outside its list comes back as the first entry.
int Choice(uint8_t stored, int count) {
    return stored < count ? stored : 0;
}

// A list without a selected entry is stored as its first entry.
uint8_t Stored(int index) {
    return static_cast<uint8_t>(index >= 0 && index <= 255 ? index : 0);
}

std::string::size_type BareNameStart(const std::string& name) {
    std::string::size_type sep = name.find_last_of("\\:");
    return sep == std::string::npos ? 0 : sep + 1;
}

std::string WithoutExtension(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos || dot < BareNameStart(name)) return name;
    return name.substr(0, dot);
}

// The extension of the bare name without its dot, as written; empty when there is none.
std::string ExtensionOf(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos || dot < BareNameStart(name)) return {};
    return name.substr(dot + 1);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

using O = ToanimOptions;

// A palette file is named only on source 1 and only when `palname` holds something other than
// the stand-in text for the input file.
bool NamesPaletteFile(const O& o) {
    return o.paletteSource == 1 && !TrimBlanks(o.palname).empty() &&
           Lower(o.palname).find("input file") == std::string::npos;
}

// What the switch table reads: the options, and the palette file already made an argument against
// the file list's directory.
struct SwitchInput {
    const O& options;
    std::string paletteArgument;
};
using I = SwitchInput;

// The palette options count only while the palette source lets them work.
bool PaletteWorks(const I& i) {
    return PaletteSourceView(i.options.paletteSource).dependentEnabled;
}
template <auto box> bool Box(const I& i) {
    return i.options.*box;
}
template <auto box> bool BoxWithPalette(const I& i) {
    return i.options.*box && PaletteWorks(i);
}
template <auto list> bool ListWithPalette(const I& i) {
    return i.options.*list > 0 && PaletteWorks(i);
}
template <auto field> std::string Field(const I& i) {
    return i.options.*field;
}
template <auto list> int Entry(const I& i) {
    return i.options.*list;
}

// The switch block in the tool's order; the pieces follow one another without blanks.
const SwitchRow<I> kToanimSwitches[] = {
    {'Q', SwitchBuilder::Text, BoxWithPalette<&O::toanimpalcol>, Field<&O::toanimpalcolnum>},
    {'I', SwitchBuilder::Text, BoxWithPalette<&O::toanimpalstart>, Field<&O::toanimpalstartnum>},
    {'$', SwitchBuilder::Text, BoxWithPalette<&O::toanimrot>, Field<&O::toanimrotnum>},
    {'T', SwitchBuilder::Num, ListWithPalette<&O::halftone>, nullptr, Entry<&O::halftone>},
    {'P', SwitchBuilder::Num, ListWithPalette<&O::palcontrol>, nullptr, Entry<&O::palcontrol>},
    {'D', SwitchBuilder::Num, ListWithPalette<&O::toanimwincol>, nullptr, Entry<&O::toanimwincol>},
    {'U', SwitchBuilder::Text, BoxWithPalette<&O::toanimpalevery>, Field<&O::toanimpaleverynum>},
    {'&', SwitchBuilder::Text, [](const I& i) { return NamesPaletteFile(i.options); },
     [](const I& i) { return i.paletteArgument; }},
    {'Z', SwitchBuilder::Flag, [](const I& i) { return i.options.paletteSource == 2; }},
    {'O', SwitchBuilder::Flag, Box<&O::overwrite>},
    {'F', SwitchBuilder::Text, Box<&O::toanimframe>, Field<&O::toanimframenum>},
    {'A', SwitchBuilder::Text, Box<&O::toanimadj>, Field<&O::toanimadjnum>},
    {'S', SwitchBuilder::Text, Box<&O::toanimstart>, Field<&O::toanimstartnum>},
    {'E', SwitchBuilder::Text, Box<&O::toanimend>, Field<&O::toanimendnum>},
    {'X', SwitchBuilder::Text, Box<&O::toanimx>, Field<&O::toanimxnum>},
    {'Y', SwitchBuilder::Text, Box<&O::toanimy>, Field<&O::toanimynum>},
    {'W', SwitchBuilder::Text, Box<&O::toanimw>, Field<&O::toanimwnum>},
    {'H', SwitchBuilder::Text, Box<&O::toanimh>, Field<&O::toanimhnum>},
};

} // namespace

ToanimOptions LoadToanimOptions(const GlobalSettings& settings) {
    const GraphicsProcessor& g = settings.Graphics;
    ToanimOptions o;
    o.toanimout = g.OutputName;
    o.toanimfilter = Choice(g.Filter, kToanimFilterCount);
    o.toanimtab = Choice(g.CurrentTab, 2);
    o.outputType = Choice(g.OutputType, kGraphicsOutputTypeCount);
    o.overwrite = g.Overwrite;
    o.paletteSource = Choice(g.PaletteType, kPaletteSourceCount);
    o.palname = TrimBlanks(settings.GraphicsPaletteName).empty() ? kInputFilePalette
                                                                 : settings.GraphicsPaletteName;
    o.toanimpalcol = g.PaletteColors;
    o.toanimpalcolnum = g.PaletteColorsNum;
    o.toanimpalstart = g.PaletteStart;
    o.toanimpalstartnum = g.PaletteStartNum;
    o.toanimrot = g.PaletteRotate;
    o.toanimrotnum = g.PaletteRotateNum;
    o.toanimwincol = Choice(g.WindowsColors, 3);
    o.halftone = Choice(g.Halftone, 3);
    o.palcontrol = Choice(g.PaletteControl, 3);
    o.toanimstart = g.Start;
    o.toanimstartnum = g.StartNum;
    o.toanimend = g.End;
    o.toanimendnum = g.EndNum;
    o.toanimframe = g.FrameRate;
    o.toanimframenum = g.FrameRateNum;
    o.toanimadj = g.AdjustFrameRate;
    o.toanimadjnum = g.AdjustFrameRateNum;
    o.toanimpalevery = g.PaletteEvery;
    o.toanimpaleverynum = g.PaletteEveryNum;
    o.toanimx = g.XOffset;
    o.toanimxnum = g.XOffsetNum;
    o.toanimy = g.YOffset;
    o.toanimynum = g.YOffsetNum;
    o.toanimw = g.Width;
    o.toanimwnum = g.WidthNum;
    o.toanimh = g.Height;
    o.toanimhnum = g.HeightNum;
    return o;
}

void StoreToanimOptions(const ToanimOptions& o, GlobalSettings& settings) {
    GraphicsProcessor& g = settings.Graphics;
    g.OutputName = o.toanimout;
    g.Filter = Stored(o.toanimfilter);
    g.CurrentTab = Stored(o.toanimtab);
    g.OutputType = Stored(o.outputType);
    g.Overwrite = o.overwrite;
    g.PaletteType = Stored(o.paletteSource);
    settings.GraphicsPaletteName = o.palname;
    g.PaletteColors = o.toanimpalcol;
    g.PaletteColorsNum = o.toanimpalcolnum;
    g.PaletteStart = o.toanimpalstart;
    g.PaletteStartNum = o.toanimpalstartnum;
    g.PaletteRotate = o.toanimrot;
    g.PaletteRotateNum = o.toanimrotnum;
    g.WindowsColors = Stored(o.toanimwincol);
    g.Halftone = Stored(o.halftone);
    g.PaletteControl = Stored(o.palcontrol);
    g.Start = o.toanimstart;
    g.StartNum = o.toanimstartnum;
    g.End = o.toanimend;
    g.EndNum = o.toanimendnum;
    g.FrameRate = o.toanimframe;
    g.FrameRateNum = o.toanimframenum;
    g.AdjustFrameRate = o.toanimadj;
    g.AdjustFrameRateNum = o.toanimadjnum;
    g.PaletteEvery = o.toanimpalevery;
    g.PaletteEveryNum = o.toanimpaleverynum;
    g.XOffset = o.toanimx;
    g.XOffsetNum = o.toanimxnum;
    g.YOffset = o.toanimy;
    g.YOffsetNum = o.toanimynum;
    g.Width = o.toanimw;
    g.WidthNum = o.toanimwnum;
    g.Height = o.toanimh;
    g.HeightNum = o.toanimhnum;
}

void ResetToanimDefaults(ToanimOptions& options, std::string& outputBasedOn) {
    ToanimOptions fresh;
    fresh.toanimfilter = options.toanimfilter;
    fresh.toanimtab = options.toanimtab;
    options = fresh;
    SetGraphicsOutputType(options, outputBasedOn, 0);
}

void SetGraphicsOutputType(ToanimOptions& options, std::string& outputBasedOn, int outputType) {
    outputBasedOn = WithoutExtension(outputBasedOn);
    options.outputType = outputType;
}

std::string GraphicsProposalExtension(int outputType, const std::string& currentFile,
                                      std::string& outputBasedOn) {
    if (outputType != 0) return GraphicsTypeExtension(outputType);
    std::string own = ExtensionOf(currentFile);
    // A plain substring test: an extension that is part of a listed one passes as well.
    if (!own.empty() &&
        std::string("flc avi bmp jpg tga tif pcx gif").find(Lower(own)) != std::string::npos)
        return own;
    outputBasedOn = WithoutExtension(outputBasedOn);
    return "flc";
}

std::string PaletteNameAfterEdit(const std::string& text) {
    return TrimBlanks(text).empty() ? kInputFilePalette : text;
}

std::string PaletteDialogStartName(const std::string& highlightedFile,
                                   const std::string& directoryListDirectory) {
    if (!highlightedFile.empty()) return highlightedFile;
    return AddBackslash(directoryListDirectory) + "untitled";
}

const char* ToanimPageFocus(int page) {
    return page == 1 ? "toanimstart" : "paltype";
}

std::string ToanimSwitches(const ToanimOptions& options, const std::string& listDirectory) {
    return BuildSwitches(kToanimSwitches,
                         SwitchInput{options, ResolveFileArg(options.palname, listDirectory)});
}

std::string ToanimCommandLine(const std::string& fileArguments, const std::string& switches) {
    return std::string(kGraphicsTool) + " " + fileArguments + " " + switches;
}

} // namespace qv

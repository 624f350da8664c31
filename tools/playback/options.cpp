#include "tools/playback/options.h"

#include "tools/common/inputs.h"

namespace qv::tools::play {

namespace {

// A number switch: absent leaves `out`; present must be a whole number in [low, high].
bool Number(const ToolArgs& args, char letter, long long low, long long high,
            std::optional<long long>& out, std::string& error) {
    auto value = args.Value(letter);
    if (!value) return true;
    std::optional<long long> n = ParseInteger(*value);
    if (!n || *n < low || *n > high) {
        error = std::string("Error, /") + letter + *value + " is not a number from " +
                std::to_string(low) + " to " + std::to_string(high) + ".";
        return false;
    }
    out = n;
    return true;
}

} // namespace

bool ParseOptions(const ToolArgs& args, Options& o, std::string& error) {
    std::optional<long long> n;
    if (auto loop = args.Value('L')) {
        // "/L" alone loops for ever; so does a count of 0, which the tab cannot write.
        if (Trim(*loop).empty()) {
            o.loops = 0;
        } else {
            if (!Number(args, 'L', 0, 99999, n, error)) return false;
            o.loops = int(*n);
        }
    }
    if (auto rate = args.Value('F'); rate && Trim(*rate).empty()) {
        o.asFastAsPossible = true;
    } else if (!RateSwitch(args, 'F', o.rateField, error)) {
        return false;
    }
    o.preload = args.Has('P');
    o.summary = args.Has('S');
    o.noDrop = args.Has('N');
    struct Place {
        char letter;
        std::optional<int>& into;
        long long low;
    } places[] = {{'X', o.x, 0}, {'Y', o.y, 0}, {'W', o.width, -9999}, {'H', o.height, -9999}};
    for (Place& p : places) {
        n.reset();
        if (!Number(args, p.letter, p.low, 99999, n, error)) return false;
        if (n && (p.letter == 'X' || p.letter == 'Y' || *n != 0)) p.into = int(*n);
    }
    o.soundOnly = args.Has('O');
    o.doubleSize = args.Has('B');
    struct Choice {
        char letter;
        int& into;
        long long high;
    } choices[] = {{'I', o.style, 4},       {'R', o.remap, 2},    {'D', o.use, 4},
                   {'T', o.trackMask, 127}, {'U', o.disabled, 7}, {'A', o.heightScaling, 3}};
    for (Choice& c : choices) {
        n.reset();
        if (!Number(args, c.letter, 0, c.high, n, error)) return false;
        if (n) c.into = int(*n);
    }
    o.noClear = args.Has('C');
    o.loadExtra = args.Has('G');
    o.deltasOnly = args.Has('K');
    o.noPause = args.Has('J');
    o.showNumbers = args.Has('Q');
    n.reset();
    if (!Number(args, 'V', 0, 511, n, error)) return false;
    if (n) {
        int mode = int(*n);
        int display = mode & 127;
        // An unknown display choice is shown the automatic way rather than refused: later
        // versions of the tab may offer more.
        o.display = display <= 4 ? Display(display) : Display::Automatic;
        o.stretch = Stretch((mode >> 7) & 3);
    }
    for (char letter : {'M', 'E'}) {
        n.reset();
        if (!Number(args, letter, 0, 999999999, n, error)) return false;
        if (n) (letter == 'M' ? o.simulate : o.extra) = *n;
    }
    if (args.Has('Z'))
        o.notes.push_back("/Z (DirectSound) has no meaning here: sound goes to the system's "
                          "sound device.");
    if (args.Has('@'))
        o.notes.push_back("/@ (no MMX) has no meaning here: the player uses no MMX code.");
    return true;
}

std::vector<std::string> UsageLines(const std::string& tool) {
    return {
        tool + " file.qrv [switches]: plays a Quarver file in a window of its own.",
        "/L[n] loop n times (for ever without n)   /F[rate] frame rate (as fast as possible "
        "without a rate)",
        "/P preload the whole file   /S playback summary   /N drop no frames",
        "/Xn /Yn window place   /Wn /Hn stretch to a width or height (negative: per cent)",
        "/O sound only   /B double size   /In title bar: 1 caption, thin border; 2 no caption, "
        "thin border; 3 no caption, thick border; 4 no caption, no border",
        "/C don't clear between   /Rn palette: 1 remap to the system's, 2 never remap",
        "/G fill the read-ahead before playing   /En bytes to read ahead   /K show differences "
        "only",
        "/J don't pause on lost focus   /Q show frame numbers",
        "/Vn display: 1 full screen 320x240, 2 full screen 320x200, 3 window drawn without "
        "acceleration, 4 accelerated window; +128 interlaced 2x stretch, +256 smoothed, "
        "+384 no blit acceleration",
        "/Dn full-screen size: 1 640x400, 2 640x480, 3 800x600, 4 1024x768",
        "/Tn sound tracks to play (bit 0 track 1 ... bit 6 track 7)   /An height: 1 interlace, "
        "2 double, 3 no scaling",
        "/Un controls taken away: 1 pause, 2 skip, 4 quit (added together)",
        "/Mn simulate a drive of n bytes per second (a double-speed CD-ROM is 300000)",
        "/Z DirectSound and /@ MMX are accepted and have no meaning here.",
        "Keys: Space pause, Right or . next frame, Esc stop.",
    };
}

void UseSize(int use, int& width, int& height) {
    static const int sizes[5][2] = {{0, 0}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
    int i = use >= 0 && use <= 4 ? use : 0;
    width = sizes[i][0];
    height = sizes[i][1];
}

} // namespace qv::tools::play

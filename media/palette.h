#pragma once
// Palettes for 8-bit output: true-colour pictures reduced to at most 256 colours. The compressor
// uses it for ".qrv" files, the GIF, PCX and FLC writers and the graphics processor use it for
// their palette switches, so every palette choice a user can make lives here:
//   Q  colours   how many palette entries the picture may use
//   I  first     the first palette index they occupy ("$" and "D" come out of that range)
//   $  rotation  entries at the top of the range kept out of the picture for colour cycling
//   D  system    the 20 fixed colours of the Windows system palette at 0-9 and 246-255
//   &  file      a palette read from a file instead of one made from the pictures
//   T  halftone  ordered dither when mapping true colour
//   P  8-bit     an 8-bit input's own palette copied, replaced, or replaced only when it changes
//   U  every     a new palette every n frames instead of one for the whole series
//
// Use: PaletteMaker::Learn() on the pictures that a palette should serve (all frames, or a
// sample), then PaletteMaker::Map() on each picture in order. Map() tells when the palette
// changed, so that an encoder writes a palette chunk only then.
#include "media/frame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::media {

enum class Halftone : int { WhenHighColour = 0, Always = 1, Never = 2 };        // T0..T2
enum class InputPalettes : int { Copy = 0, CreateNew = 1, NewWhenChanges = 2 }; // P0..P2
enum class SystemColours : int { OnNewPalettes = 0, Always = 1, Never = 2 };    // D0..D2

// The Windows system palette: entries 0-9 and 246-255 of an 8-bit display.
extern const std::array<Rgb, 20> kSystemColours;
constexpr int SystemColourIndex(int k) {
    return k < 10 ? k : 236 + k;
} // k in 0..19

struct PaletteOptions {
    int colours = 256; // Q: 1..256, cut to what fits above `first`
    int first = 0;     // I: 0..255
    int rotation = 0;  // $: entries kept for colour cycling, taken from the top of the range
    Halftone halftone = Halftone::WhenHighColour;
    InputPalettes inputPalettes = InputPalettes::Copy;
    SystemColours system = SystemColours::OnNewPalettes;
    int newEvery = 0;                // U: 0 = one palette for the whole series
    std::optional<Palette> fromFile; // &: used as it stands, never recomputed
};

// The entries a picture may use, after the system colours and the rotation range are taken out.
struct PaletteRange {
    int first = 0;
    int count = 256;
    int rotationFirst = 0; // the rotation range; count 0 when there is none
    int rotationCount = 0;
};
PaletteRange RangeFor(const PaletteOptions& options);

// Reads a palette from a file (a program path): a JASC ".pal" text, a RIFF ".pal", a BMP or PCX
// picture's palette, a GIF's global colour table, or 768 raw bytes ("*.act"). False with a report
// line in `error`.
bool ReadPaletteFile(const std::string& path, Palette& palette, std::string& error);

// One picture as palette indices.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices; // width * height
    Palette palette{};
    bool paletteChanged = false; // differs from the previous Map() result (always true first)
};

// Nearest palette entry for any colour, through a table of 64 levels a channel (6 bits), so that
// the hot loop is one lookup a pixel.
class ColourMap {
public:
    ColourMap(const Palette& palette, const PaletteRange& range);
    uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) const {
        size_t cell = (size_t(r >> 2) << 12) | (size_t(g >> 2) << 6) | size_t(b >> 2);
        uint16_t hit = table_[cell];
        return hit != kUnknown ? uint8_t(hit) : Fill(cell);
    }
    // Maps a whole picture (rgb, 3 bytes a pixel); `dither` adds a 4x4 ordered dither, which
    // stays put from frame to frame so that still parts of a picture stay still.
    void MapPicture(const uint8_t* rgb, int width, int height, bool dither, uint8_t* indices) const;

private:
    // Filled on first use of each cell: a picture touches few of the 262144 cells, and a palette
    // that changes every frame must not cost a full table each time.
    static constexpr uint16_t kUnknown = 0xFFFF;
    uint8_t Fill(size_t cell) const;
    std::vector<Rgb> colours_;
    std::vector<uint8_t> slots_; // the palette index of each entry of colours_
    mutable std::vector<uint16_t> table_;
};

class PaletteMaker {
public:
    explicit PaletteMaker(const PaletteOptions& options);
    ~PaletteMaker();
    PaletteMaker(const PaletteMaker&) = delete;
    PaletteMaker& operator=(const PaletteMaker&) = delete;

    // Feeds a picture into the colour statistics of the palette period it belongs to (frame
    // numbers from 0 in the order Map() will see them). Pictures that are never learnt from are
    // still mapped, to the palette of their period or the nearest earlier one.
    void Learn(int64_t frame, const Picture& picture);
    // The picture in palette indices.
    IndexedPicture Map(int64_t frame, const Picture& picture);

    const PaletteRange& Range() const { return range_; }

private:
    struct Period;
    Period& PeriodOf(int64_t frame);
    const Palette& PaletteOf(int64_t frame);

    PaletteOptions options_;
    PaletteRange range_;
    std::vector<std::unique_ptr<Period>> periods_;
    std::optional<Palette> last_;
    std::optional<Palette> lastInput_;
    std::optional<Palette> inputMade_;
    std::unique_ptr<ColourMap> fileMap_;
    std::unique_ptr<ColourMap> inputMap_;
};

// Colours counted in 32768 bins of 5 bits a channel, each bin also summing its pixels' exact
// colours, so that a flat colour comes out exactly and not as its bin's centre.
struct ColourHistogram {
    std::vector<uint32_t> counts;
    std::vector<uint64_t> sums; // red, green, blue of each bin
    ColourHistogram();
    void Add(const Picture& picture);
};

// Median cut over a colour histogram, refined by a few k-means passes: at most `count` colours
// (fewer when the pictures hold fewer). Exposed for writers that build palettes their own way.
std::vector<Rgb> MedianCut(const ColourHistogram& histogram, int count);

} // namespace qv::media

#include "media/palette.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace qv::media {

const std::array<Rgb, 20> kSystemColours = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

namespace {

constexpr int kBins = 32768;

size_t Bin(uint8_t r, uint8_t g, uint8_t b) {
    return (size_t(r >> 3) << 10) | (size_t(g >> 3) << 5) | size_t(b >> 3);
}

int Distance(const Rgb& a, int r, int g, int b) {
    int dr = a.r - r, dg = a.g - g, db = a.b - b;
    // Green weighs most and blue least, as the eye sees them.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

bool SystemSlot(int index) {
    return index < 10 || index >= 246;
}

} // namespace

ColourHistogram::ColourHistogram() : counts(kBins, 0), sums(3 * size_t(kBins), 0) {}

void ColourHistogram::Add(const Picture& picture) {
    const uint8_t* p = picture.rgb.data();
    size_t pixels = size_t(picture.width) * size_t(picture.height);
    // Every pixel of small pictures, a regular sample of large ones: the palette needs the
    // proportions, not every count.
    size_t step = std::max<size_t>(1, pixels / 65536);
    for (size_t i = 0; i < pixels; i += step) {
        const uint8_t* c = p + 3 * i;
        size_t bin = Bin(c[0], c[1], c[2]);
        if (counts[bin] == UINT32_MAX) continue;
        ++counts[bin];
        sums[3 * bin] += c[0];
        sums[3 * bin + 1] += c[1];
        sums[3 * bin + 2] += c[2];
    }
}

PaletteRange RangeFor(const PaletteOptions& options) {
    PaletteRange range;
    range.first = std::clamp(options.first, 0, 255);
    range.count = std::clamp(options.colours, 1, 256 - range.first);
    int rotation = std::clamp(options.rotation, 0, range.count - 1);
    range.rotationCount = rotation;
    range.rotationFirst = range.first + range.count - rotation;
    range.count -= rotation;
    return range;
}

std::vector<Rgb> MedianCut(const ColourHistogram& histogram, int count) {
    struct Entry {
        uint8_t c[3];
        uint32_t weight;
    };
    std::vector<Entry> entries;
    for (size_t bin = 0; bin < histogram.counts.size(); ++bin)
        if (uint64_t n = histogram.counts[bin]) {
            auto mean = [&](int k) {
                return uint8_t((histogram.sums[3 * bin + size_t(k)] + n / 2) / n);
            };
            entries.push_back({{mean(0), mean(1), mean(2)}, histogram.counts[bin]});
        }
    std::vector<Rgb> result;
    if (entries.empty() || count <= 0) return result;
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes{{0, entries.size()}};
    auto extent = [&](const Box& box, int& axis) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min<int>(lo[k], entries[i].c[k]);
                hi[k] = std::max<int>(hi[k], entries[i].c[k]);
            }
        int spans[3] = {(hi[0] - lo[0]) * 3, (hi[1] - lo[1]) * 4, (hi[2] - lo[2]) * 2};
        axis = int(std::max_element(spans, spans + 3) - spans);
        return spans[axis];
    };
    while (int(boxes.size()) < count) {
        // Split the box whose colours are spread widest, weighted by how many pixels it holds.
        double best = 0;
        size_t pick = boxes.size();
        int pickAxis = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2) continue;
            int axis;
            double span = extent(boxes[b], axis);
            double weight = 0;
            for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
                weight += entries[i].weight;
            double score = span * std::sqrt(weight);
            if (score > best) {
                best = score;
                pick = b;
                pickAxis = axis;
            }
        }
        if (pick == boxes.size()) break;
        Box box = boxes[pick];
        std::sort(entries.begin() + long(box.begin), entries.begin() + long(box.end),
                  [&](const Entry& a, const Entry& b) { return a.c[pickAxis] < b.c[pickAxis]; });
        double total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += entries[i].weight;
        double half = 0;
        size_t cut = box.begin;
        while (cut < box.end - 1 && half + entries[cut].weight < total / 2)
            half += entries[cut++].weight;
        cut = std::clamp(cut, box.begin + 1, box.end - 1);
        boxes[pick] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    std::vector<double> sums(boxes.size() * 4);
    for (size_t b = 0; b < boxes.size(); ++b) {
        double w = 0, r = 0, g = 0, bl = 0;
        for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
            w += entries[i].weight;
            r += double(entries[i].c[0]) * entries[i].weight;
            g += double(entries[i].c[1]) * entries[i].weight;
            bl += double(entries[i].c[2]) * entries[i].weight;
        }
        result.push_back({uint8_t(r / w + 0.5), uint8_t(g / w + 0.5), uint8_t(bl / w + 0.5)});
    }
    // A few k-means passes move each colour to the centre of the pixels that end up nearest to
    // it, which median cut alone does not guarantee.
    for (int pass = 0; pass < 3; ++pass) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const Entry& e : entries) {
            int best = INT32_MAX;
            size_t pick = 0;
            for (size_t k = 0; k < result.size(); ++k) {
                int d = Distance(result[k], e.c[0], e.c[1], e.c[2]);
                if (d < best) {
                    best = d;
                    pick = k;
                }
            }
            sums[4 * pick] += e.weight;
            for (int k = 0; k < 3; ++k)
                sums[4 * pick + 1 + size_t(k)] += double(e.c[k]) * e.weight;
        }
        for (size_t k = 0; k < result.size(); ++k)
            if (sums[4 * k] > 0)
                result[k] = {uint8_t(sums[4 * k + 1] / sums[4 * k] + 0.5),
                             uint8_t(sums[4 * k + 2] / sums[4 * k] + 0.5),
                             uint8_t(sums[4 * k + 3] / sums[4 * k] + 0.5)};
    }
    return result;
}

ColourMap::ColourMap(const Palette& palette, const PaletteRange& range)
    : table_(size_t(1) << 18, kUnknown) {
    for (int i = range.first; i < range.first + range.count && i < 256; ++i) {
        colours_.push_back(palette[size_t(i)]);
        slots_.push_back(uint8_t(i));
    }
    if (colours_.empty()) {
        colours_.push_back(palette[0]);
        slots_.push_back(0);
    }
}

uint8_t ColourMap::Fill(size_t cell) const {
    int r = int(((cell >> 12) & 63) << 2 | 2), g = int(((cell >> 6) & 63) << 2 | 2),
        b = int((cell & 63) << 2 | 2);
    int best = INT32_MAX;
    size_t pick = 0;
    for (size_t k = 0; k < colours_.size(); ++k) {
        int d = Distance(colours_[k], r, g, b);
        if (d < best) {
            best = d;
            pick = k;
        }
    }
    table_[cell] = slots_[pick];
    return slots_[pick];
}

void ColourMap::MapPicture(const uint8_t* rgb, int width, int height, bool dither,
                           uint8_t* indices) const {
    // Bayer 4x4, centred on zero, in steps of one 6-bit level: small enough not to show as
    // noise, large enough to break the bands of a 256-colour gradient.
    static const int8_t kBayer[16] = {-8, 0, -6, 2, 4, -4, 6, -2, -5, 3, -7, 1, 7, -1, 5, -3};
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rgb + size_t(y) * size_t(width) * 3;
        uint8_t* out = indices + size_t(y) * size_t(width);
        if (!dither) {
            for (int x = 0; x < width; ++x, p += 3)
                out[x] = Nearest(p[0], p[1], p[2]);
            continue;
        }
        const int8_t* row = kBayer + 4 * (y & 3);
        for (int x = 0; x < width; ++x, p += 3) {
            int d = row[x & 3] / 2;
            auto c = [d](uint8_t v) { return uint8_t(std::clamp(int(v) + d, 0, 255)); };
            out[x] = Nearest(c(p[0]), c(p[1]), c(p[2]));
        }
    }
}

struct PaletteMaker::Period {
    ColourHistogram histogram;
    bool learnt = false;
    std::optional<Palette> palette;
    std::unique_ptr<ColourMap> map;
};

PaletteMaker::PaletteMaker(const PaletteOptions& options)
    : options_(options), range_(RangeFor(options)) {}
PaletteMaker::~PaletteMaker() = default;

PaletteMaker::Period& PaletteMaker::PeriodOf(int64_t frame) {
    size_t index =
        options_.newEvery > 0 ? size_t(std::max<int64_t>(0, frame) / options_.newEvery) : 0;
    // Periods are created only up to a sane count; a frame number past that shares the last.
    index = std::min<size_t>(index, 1 << 20);
    while (periods_.size() <= index)
        periods_.push_back(std::make_unique<Period>());
    return *periods_[index];
}

namespace {

// A palette made from a histogram: the picture colours in the free entries of the range, the
// system colours where asked for, the rotation entries taken from `rotationSource`.
Palette BuildPalette(const ColourHistogram& histogram, const PaletteRange& range, bool system,
                     const Palette* rotationSource) {
    Palette palette{};
    if (rotationSource)
        for (int i = range.rotationFirst; i < range.rotationFirst + range.rotationCount; ++i)
            palette[size_t(i)] = (*rotationSource)[size_t(i)];
    if (system)
        for (int k = 0; k < 20; ++k)
            palette[size_t(SystemColourIndex(k))] = kSystemColours[size_t(k)];
    int free = 0;
    for (int i = range.first; i < range.first + range.count; ++i)
        if (!(system && SystemSlot(i))) ++free;
    std::vector<Rgb> colours = MedianCut(histogram, free);
    size_t next = 0;
    for (int i = range.first; i < range.first + range.count && next < colours.size(); ++i)
        if (!(system && SystemSlot(i))) palette[size_t(i)] = colours[next++];
    return palette;
}

} // namespace

void PaletteMaker::Learn(int64_t frame, const Picture& picture) {
    if (options_.fromFile || !picture.Valid()) return;
    if (picture.hasPalette && options_.inputPalettes != InputPalettes::CreateNew) return;
    Period& period = PeriodOf(frame);
    if (period.palette) return; // already handed out: it must not change under its frames
    period.histogram.Add(picture);
    period.learnt = true;
}

IndexedPicture PaletteMaker::Map(int64_t frame, const Picture& picture) {
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    size_t pixels = size_t(picture.width) * size_t(picture.height);
    out.indices.resize(pixels);
    bool system = options_.system == SystemColours::Always;
    bool dither = options_.halftone == Halftone::Always ||
                  (options_.halftone == Halftone::WhenHighColour && !picture.hasPalette);

    if (options_.fromFile) {
        if (!fileMap_) fileMap_ = std::make_unique<ColourMap>(*options_.fromFile, range_);
        out.palette = *options_.fromFile;
        fileMap_->MapPicture(picture.rgb.data(), picture.width, picture.height, dither,
                             out.indices.data());
    } else if (picture.hasPalette && options_.inputPalettes == InputPalettes::Copy) {
        out.palette = picture.palette;
        out.indices = picture.indices;
    } else if (picture.hasPalette && options_.inputPalettes == InputPalettes::NewWhenChanges) {
        // A new palette is made from the picture only when the input's palette changes; the
        // frames in between are mapped to the palette made last.
        if (!lastInput_ || *lastInput_ != picture.palette || !inputMade_) {
            ColourHistogram histogram;
            histogram.Add(picture);
            inputMade_ = BuildPalette(histogram, range_, options_.system != SystemColours::Never,
                                      &picture.palette);
            inputMap_ = std::make_unique<ColourMap>(*inputMade_, range_);
            lastInput_ = picture.palette;
        }
        out.palette = *inputMade_;
        inputMap_->MapPicture(picture.rgb.data(), picture.width, picture.height, dither,
                              out.indices.data());
    } else {
        Period& period = PeriodOf(frame);
        if (!period.palette) {
            if (!period.learnt) period.histogram.Add(picture);
            period.palette = BuildPalette(period.histogram, range_,
                                          system || options_.system == SystemColours::OnNewPalettes,
                                          picture.hasPalette ? &picture.palette : nullptr);
            period.map = std::make_unique<ColourMap>(*period.palette, range_);
            // Its frames are all mapped now; only the palette is kept.
            std::vector<uint32_t>().swap(period.histogram.counts);
            std::vector<uint64_t>().swap(period.histogram.sums);
        }
        out.palette = *period.palette;
        period.map->MapPicture(picture.rgb.data(), picture.width, picture.height, dither,
                               out.indices.data());
    }
    out.paletteChanged = !last_ || *last_ != out.palette;
    last_ = out.palette;
    return out;
}

namespace {

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::optional<std::string> content = plat::ReadWholeFile(path);
    // Callers that already hold a host path are served too.
    if (!content && !path.empty() && path[0] == '/')
        content = plat::ReadWholeFile(plat::ProgramPath(path));
    if (!content) return false;
    bytes = std::move(*content);
    return true;
}

uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    return v;
}

} // namespace

bool ReadPaletteFile(const std::string& path, Palette& palette, std::string& error) {
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
        error = "Error, cannot read the palette file " + path + ".";
        return false;
    }
    Palette result{};
    auto fail = [&](const char* why) {
        error = "Error, the palette file " + path + " " + why + ".";
        return false;
    };
    if (bytes.compare(0, 8, "JASC-PAL") == 0) {
        std::istringstream text(bytes);
        std::string magic, version;
        int count = 0;
        text >> magic >> version >> count;
        if (!text || count < 1 || count > 256) return fail("has no colour count from 1 to 256");
        for (int i = 0; i < count; ++i) {
            int r, g, b;
            if (!(text >> r >> g >> b)) return fail("ends before its last colour");
            result[size_t(i)] = {uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                                 uint8_t(std::clamp(b, 0, 255))};
        }
    } else if (bytes.size() >= 24 && bytes.compare(0, 4, "RIFF") == 0 &&
               bytes.compare(8, 8, "PAL data") == 0) {
        uint32_t count = uint32_t(uint8_t(bytes[22])) | uint32_t(uint8_t(bytes[23])) << 8;
        if (count < 1 || count > 256 || 24 + 4 * size_t(count) > bytes.size())
            return fail("has a damaged colour table");
        for (size_t i = 0; i < count; ++i)
            result[i] = {uint8_t(bytes[24 + 4 * i]), uint8_t(bytes[25 + 4 * i]),
                         uint8_t(bytes[26 + 4 * i])};
    } else if (bytes.size() >= 54 && bytes.compare(0, 2, "BM") == 0) {
        uint32_t headerSize = Le32(bytes, 14);
        uint32_t bits = uint32_t(uint8_t(bytes[28])) | uint32_t(uint8_t(bytes[29])) << 8;
        uint32_t used = headerSize >= 40 ? Le32(bytes, 46) : 0;
        if (bits > 8) return fail("is a true-colour picture without a palette");
        uint32_t count = used ? used : 1u << bits;
        size_t at = 14 + size_t(headerSize);
        if (headerSize < 12 || count > 256 || at + 4 * size_t(count) > bytes.size())
            return fail("has a damaged colour table");
        for (size_t i = 0; i < count; ++i)
            result[i] = {uint8_t(bytes[at + 4 * i + 2]), uint8_t(bytes[at + 4 * i + 1]),
                         uint8_t(bytes[at + 4 * i])};
    } else if (bytes.size() > 769 && uint8_t(bytes[0]) == 0x0A &&
               uint8_t(bytes[bytes.size() - 769]) == 0x0C) {
        size_t at = bytes.size() - 768;
        for (size_t i = 0; i < 256; ++i)
            result[i] = {uint8_t(bytes[at + 3 * i]), uint8_t(bytes[at + 3 * i + 1]),
                         uint8_t(bytes[at + 3 * i + 2])};
    } else if (bytes.size() >= 13 && bytes.compare(0, 3, "GIF") == 0) {
        uint8_t flags = uint8_t(bytes[10]);
        if (!(flags & 0x80)) return fail("has no global colour table");
        size_t count = size_t(2) << (flags & 7);
        if (13 + 3 * count > bytes.size()) return fail("has a damaged colour table");
        for (size_t i = 0; i < count; ++i)
            result[i] = {uint8_t(bytes[13 + 3 * i]), uint8_t(bytes[14 + 3 * i]),
                         uint8_t(bytes[15 + 3 * i])};
    } else if (bytes.size() == 768 || bytes.size() == 772) {
        for (size_t i = 0; i < 256; ++i)
            result[i] = {uint8_t(bytes[3 * i]), uint8_t(bytes[3 * i + 1]),
                         uint8_t(bytes[3 * i + 2])};
    } else {
        return fail("holds no palette this program reads (JASC or RIFF .pal, BMP, PCX, GIF, "
                    "768 bytes)");
    }
    palette = result;
    return true;
}

} // namespace qv::media

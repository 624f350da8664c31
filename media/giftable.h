#pragma once
// The global colour table at the start of a GIF file. FFmpeg decodes GIF pictures to true colour;
// with the table their colours turn back into the file's own indices.
#include "media/frame.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qv::media {

struct GifTable {
    Palette palette{};
    int entries = 0;
    int transparent = -1; // of a control block right after the table, when it names one

    // The lowest index of a colour (0xRRGGBB), or -1 when the table does not hold it.
    int Find(uint32_t colour) const;

    std::vector<std::pair<uint32_t, uint8_t>> sorted; // colour, lowest index; by colour
};

// Bytes enough for the header, the largest table and a control block after it.
inline constexpr size_t kGifTableBytes = 13 + 768 + 8;

// The table of a GIF file's first bytes; nothing when they are no GIF or it has no global table.
std::optional<GifTable> ReadGifTable(const uint8_t* bytes, size_t size);

} // namespace qv::media

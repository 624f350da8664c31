#include "media/giftable.h"

#include <algorithm>
#include <cstring>

namespace qv::media {

int GifTable::Find(uint32_t colour) const {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), colour,
                               [](const auto& entry, uint32_t c) { return entry.first < c; });
    return it != sorted.end() && it->first == colour ? it->second : -1;
}

std::optional<GifTable> ReadGifTable(const uint8_t* head, size_t n) {
    if (n < 13 || std::memcmp(head, "GIF8", 4) != 0 || !(head[10] & 0x80)) return std::nullopt;
    GifTable table;
    table.entries = 2 << (head[10] & 7);
    const size_t end = 13 + size_t(table.entries) * 3;
    if (n < end) return std::nullopt;
    for (int i = 0; i < table.entries; ++i)
        table.palette[size_t(i)] = Rgb{head[13 + 3 * i], head[14 + 3 * i], head[15 + 3 * i]};
    // A graphic control block straight after the table names the transparent index.
    if (n >= end + 8 && head[end] == 0x21 && head[end + 1] == 0xF9 && (head[end + 3] & 1))
        table.transparent = head[end + 6];
    for (int i = 0; i < table.entries; ++i) {
        const Rgb& c = table.palette[size_t(i)];
        table.sorted.emplace_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b, uint8_t(i));
    }
    // Equal colours keep their lowest index.
    std::stable_sort(table.sorted.begin(), table.sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    table.sorted.erase(std::unique(table.sorted.begin(), table.sorted.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       table.sorted.end());
    return table;
}

} // namespace qv::media

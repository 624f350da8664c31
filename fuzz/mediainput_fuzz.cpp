// The media input's own readers: a sequence argument taken apart builds back into the same
// pattern; a list file expands to named parts or is refused with a report line; a GIF's colour
// table finds every colour it holds at its lowest index.
#include "fuzzsupport.h"
#include "media/giftable.h"
#include "media/input.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string arg = in.ConsumeRandomLengthString(64);
    if (auto p = qv::media::ParseSequence(arg)) {
        FUZZ_CHECK(p->width > 0 && p->first >= 0 && p->last >= 0, arg);
        const std::string rebuilt = p->head + std::string(p->width, '?') + p->tail + "*" +
                                    std::to_string(p->first) + "-" + std::to_string(p->last);
        auto again = qv::media::ParseSequence(rebuilt);
        FUZZ_CHECK(again && again->head == p->head && again->tail == p->tail &&
                       again->width == p->width && again->first == p->first &&
                       again->last == p->last,
                   arg + " -> " + rebuilt);
        const std::string name = qv::media::SequenceName(*p, p->first);
        FUZZ_CHECK(name.size() >= p->head.size() + p->tail.size() + p->width, name);
    }

    const std::string list = in.ConsumeRandomLengthString(512);
    const std::string path = fuzz::PutFile("in.lst", list);
    fuzz::PutFile("a.bmp", "x");
    std::vector<qv::media::InputPart> parts;
    std::string error;
    if (qv::media::ExpandInput(path, parts, error)) {
        FUZZ_CHECK(!parts.empty(), list);
        for (const auto& part : parts)
            FUZZ_CHECK(!part.name.empty() && part.firstFrame >= 0 && part.lastFrame >= 0, list);
    } else {
        FUZZ_CHECK(error.rfind("Error, ", 0) == 0, error);
    }

    const std::string gif = in.ConsumeRemainingBytesAsString();
    auto table = qv::media::ReadGifTable(reinterpret_cast<const uint8_t*>(gif.data()), gif.size());
    if (table) {
        FUZZ_CHECK(table->entries >= 2 && table->entries <= 256, "entries");
        FUZZ_CHECK(table->transparent < 256, "transparent");
        for (int i = 0; i < table->entries; ++i) {
            const qv::media::Rgb& c = table->palette[size_t(i)];
            const int found = table->Find(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            FUZZ_CHECK(found >= 0 && found <= i && table->palette[size_t(found)] == c,
                       std::to_string(i) + " -> " + std::to_string(found));
        }
    }
    return 0;
}

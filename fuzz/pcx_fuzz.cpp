// The PCX reader: any bytes either are refused or give a picture whose buffers have exactly the
// size the header promises, with every palette index inside the palette.
#include "engine/pcx.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<qv::PcxInfo> info = qv::ReadPcxInfo(data, size);
    const std::optional<qv::PcxPicture> picture = qv::DecodePcx(data, size);
    if (!picture) return 0;
    const qv::PcxPicture& p = *picture;
    const std::string detail = fuzz::CheckAgainstHeader(info, p);
    const size_t pixels = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    if (p.bitsPerPixel == 24) {
        FUZZ_CHECK(p.pixels.size() == 3 * pixels && p.palette.empty(), detail);
        return 0;
    }
    FUZZ_CHECK(p.bitsPerPixel >= 1 && p.bitsPerPixel <= 8, detail);
    FUZZ_CHECK(p.pixels.size() == pixels, detail);
    FUZZ_CHECK(p.palette.size() == (size_t{1} << p.bitsPerPixel), detail);
    for (uint8_t index : p.pixels)
        FUZZ_CHECK(index < p.palette.size(), detail + ": index " + std::to_string(index));
    return 0;
}

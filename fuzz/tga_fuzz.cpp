// The TGA reader: any bytes either are refused or give a picture whose buffers have exactly the
// size the header promises, with a full palette exactly for 8-bit pictures.
#include "engine/tga.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<qv::TgaInfo> info = qv::ReadTgaInfo(data, size);
    const std::optional<qv::TgaPicture> picture = qv::DecodeTga(data, size);
    if (!picture) return 0;
    const qv::TgaPicture& p = *picture;
    const std::string detail = fuzz::CheckAgainstHeader(info, p);
    const size_t pixels = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    if (p.bitsPerPixel == 8) {
        FUZZ_CHECK(p.pixels.size() == pixels && p.palette.size() == 256, detail);
        return 0;
    }
    const int bits = p.bitsPerPixel;
    FUZZ_CHECK(bits == 15 || bits == 16 || bits == 24 || bits == 32, detail);
    FUZZ_CHECK(p.pixels.size() == 3 * pixels && p.palette.empty(), detail);
    return 0;
}

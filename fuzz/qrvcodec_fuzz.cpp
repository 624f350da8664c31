// The ".qrv" container and decoder on any bytes: a file is either refused with a reason or read
// whole, every frame decoded (palette, picture, sound) without reading or writing out of bounds,
// and the shown picture always the header's size.
#include "fuzzsupport.h"
#include "media/codec/decoder.h"
#include "media/container/qrvfile.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace qrv = qv::media::qrv;
    qrv::MemoryFile file;
    std::string why;
    if (!qrv::ParseFile(std::span<const uint8_t>(data, size), file, why)) {
        FUZZ_CHECK(!why.empty(), "a refused file names its reason");
        return 0;
    }
    FUZZ_CHECK(file.frames.size() == size_t(file.header.frameCount), "frame count");
    // Pictures as large as the format allows are legal, but too slow to fuzz.
    if (int64_t(file.header.width) * file.header.height > (1 << 20)) return 0;
    qv::media::codec::Decoder decoder(file.header);
    for (const auto& frame : file.frames) {
        if (!decoder.Decode(frame, why)) {
            FUZZ_CHECK(!why.empty(), "a damaged frame names its reason");
            continue; // the next key frame may repair the picture
        }
        qv::media::Picture shown = decoder.Shown();
        FUZZ_CHECK(shown.rgb.size() == size_t(file.header.width) * size_t(file.header.height) * 3,
                   "shown picture size");
        if (file.header.HasSound())
            FUZZ_CHECK(decoder.Sound().size() % file.header.soundChannels == 0, "whole samples");
    }
    return 0;
}

// The graphics viewer's own PCX reader against Qt's BMP reader: loading one 4000 x 3000 picture
// in 24 bits, once as a PCX file through the viewer's load (every reader asked in order, as when
// the viewer opens a file) and once as a BMP file with Qt's reader alone.
#include "benchmain.h"
#include "dialogs/viewload.h"
#include "platform/paths.h"
#include "support/pcxwriter.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Pictures {
    std::string pcx; // program path
    std::string bmp; // host path
};

// A photograph-like picture: smooth blends with some noise, so that runs are short, as in real
// pictures. Written once.
const Pictures& Made() {
    static const Pictures pictures = [] {
        std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        uint32_t seed = 2463534242u;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* line = image.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                const int noise = static_cast<int>(seed & 7);
                const uint8_t px[3] = {static_cast<uint8_t>(x * 255 / kWidth + noise),
                                       static_cast<uint8_t>(y * 255 / kHeight),
                                       static_cast<uint8_t>((x / 16 + y / 16) * 8 + noise)};
                for (int c = 0; c < 3; ++c) {
                    line[x * 3 + c] = px[c];
                    rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = px[c];
                }
            }
        }
        Pictures made;
        const std::string pcxHost = qvbench::Folder() + "/picture.pcx";
        std::ofstream(pcxHost, std::ios::binary)
            << testsupport::WritePcx({kWidth, kHeight, 8, 3}, rgb);
        made.pcx = plat::ProgramPath(pcxHost);
        made.bmp = qvbench::Folder() + "/picture.bmp";
        QImageWriter(QString::fromStdString(made.bmp), "bmp").write(image);
        return made;
    }();
    return pictures;
}

void BM_LoadPcx(benchmark::State& state) {
    const std::string& file = Made().pcx;
    qv::SetDisplayColourBits(24);
    for (auto _ : state) {
        const auto loaded = qv::LoadPictureFile(file);
        if (!loaded || loaded->format != qv::PictureFormat::Pcx) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadPcx)->Unit(benchmark::kMillisecond);

void BM_LoadBmpQt(benchmark::State& state) {
    const QString file = QString::fromStdString(Made().bmp);
    for (auto _ : state) {
        QImageReader reader(file, "bmp");
        const QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("BMP not loaded");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_LoadBmpQt)->Unit(benchmark::kMillisecond);

} // namespace

#include "dialogs/viewload.h"

#include "engine/pcx.h"
#include "engine/tga.h"
#include "platform/files.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace qv {

namespace {

int DisplayBitsOverride = 0;

const char* QtFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Tga:
    case PictureFormat::Pcx:
        break;
    }
    return "";
}

int Byte(const QByteArray& bytes, qsizetype at) {
    return static_cast<uint8_t>(bytes[at]);
}

int Le16(const QByteArray& bytes, qsizetype at) {
    return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}

int Be16(const QByteArray& bytes, qsizetype at) {
    return (Byte(bytes, at) << 8) | Byte(bytes, at + 1);
}

// Bits per pixel as the file's own header states them: what the readers of Qt report is the form
// they decode into (a 16-bit picture comes out with 32 bits), which is not what the depth rules go
// by. Nothing where the header does not say it plainly.
std::optional<int> HeaderBits(PictureFormat format, const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    switch (format) {
    case PictureFormat::Bmp:
        if (size >= 26 && Le16(bytes, 14) == 12 && Le16(bytes, 16) == 0) return Le16(bytes, 24);
        if (size >= 30) return Le16(bytes, 28);
        return std::nullopt;
    case PictureFormat::Gif:
        if (size < 13) return std::nullopt;
        // The global colour table's size; without one, a frame's own table of up to 256 colours.
        if (Byte(bytes, 10) & 0x80) return (Byte(bytes, 10) & 7) + 1;
        return 8;
    case PictureFormat::Jpeg: {
        qsizetype pos = 2;
        while (pos + 4 <= size) {
            if (Byte(bytes, pos) != 0xFF) return std::nullopt;
            const int marker = Byte(bytes, pos + 1);
            if (marker == 0xFF) {
                ++pos;
                continue;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
                pos += 2;
                continue;
            }
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                               marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (pos + 10 > size) return std::nullopt;
                return 8 * Byte(bytes, pos + 9);
            }
            pos += 2 + Be16(bytes, pos + 2);
        }
        return std::nullopt;
    }
    case PictureFormat::Tiff:
    case PictureFormat::Tga:
    case PictureFormat::Pcx:
        break;
    }
    return std::nullopt;
}

uint32_t Le32(const QByteArray& bytes, qsizetype at) {
    return static_cast<uint32_t>(Le16(bytes, at)) |
           (static_cast<uint32_t>(Le16(bytes, at + 2)) << 16);
}

// Qt's BMP reader shows a file cut short with its missing lines blank. A picture stored without
// compression must hold all its lines, or it is damaged.
bool BmpComplete(const QByteArray& bytes) {
    if (bytes.size() < 34 || Le32(bytes, 14) < 40) return true; // older header: Qt checks it
    const uint32_t compression = Le32(bytes, 30);
    if (compression != 0 && compression != 3) return true;
    const qint64 width = static_cast<int32_t>(Le32(bytes, 18));
    const qint64 height = static_cast<int32_t>(Le32(bytes, 22));
    const qint64 bits = Le16(bytes, 28);
    const qint64 stride = (std::abs(width) * bits + 31) / 32 * 4;
    return qint64{Le32(bytes, 10)} + stride * std::abs(height) <= bytes.size();
}

int BitsOfQtFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    default:
        return QImage::toPixelFormat(format).bitsPerPixel();
    }
}

// A reader of Qt that judges the bytes by their content for its one format only.
class QtReader {
public:
    QtReader(PictureFormat format, const QByteArray& bytes) {
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(QtFormatName(format));
        // Otherwise a reader that refuses the bytes hands them on to whichever reader takes them.
        reader_.setAutoDetectImageFormat(false);
    }
    QImageReader& reader() { return reader_; }

private:
    QBuffer buffer_;
    QImageReader reader_;
};

QRgb Opaque(uint32_t rgb) {
    return 0xFF000000u | rgb;
}

// The PCX and TGA readers give the same shape: palette indices up to 8 bits, red, green and blue
// bytes above.
template <class Picture> bool FillFrom(const Picture& picture, QImage& image) {
    if (image.width() != picture.width || image.height() != picture.height) return false;
    const size_t width = static_cast<size_t>(picture.width);
    if (picture.bitsPerPixel <= 8) {
        if (image.format() != QImage::Format_Indexed8) return false;
        QList<QRgb> table;
        table.reserve(static_cast<qsizetype>(picture.palette.size()));
        for (uint32_t colour : picture.palette)
            table.push_back(Opaque(colour));
        image.setColorTable(table);
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(image.scanLine(y), picture.pixels.data() + static_cast<size_t>(y) * width,
                        width);
        return true;
    }
    if (image.format() != QImage::Format_RGB32) return false;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* in = picture.pixels.data() + static_cast<size_t>(y) * width * 3;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (size_t x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[0], in[1], in[2]);
    }
    return true;
}

// 216 colours of a 6 x 6 x 6 cube and 20 greys between its levels: any deep picture dithered
// onto them looks right.
std::array<QRgb, 236> FixedPalette() {
    std::array<QRgb, 236> table{};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[r * 36 + g * 6 + b] = qRgb(r * 51, g * 51, b * 51);
    for (int i = 0; i < 20; ++i) {
        const int level = (255 * (i + 1) + 10) / 21;
        table[216 + i] = qRgb(level, level, level);
    }
    return table;
}

void DitherOnto(const QImage& source, QImage& target) {
    const std::array<QRgb, 236> table = FixedPalette();
    target.setColorTable(QList<QRgb>(table.begin(), table.end()));
    const int width = source.width();
    // Errors of this line and the next, three channels, one spare pixel on either side.
    std::vector<int> current(static_cast<size_t>(width + 2) * 3, 0);
    std::vector<int> next(current.size(), 0);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uint8_t* out = target.scanLine(y);
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < width; ++x) {
            int* err = &current[static_cast<size_t>(x + 1) * 3];
            const int want[3] = {std::clamp(qRed(in[x]) + err[0] / 16, 0, 255),
                                 std::clamp(qGreen(in[x]) + err[1] / 16, 0, 255),
                                 std::clamp(qBlue(in[x]) + err[2] / 16, 0, 255)};
            int index =
                ((want[0] + 25) / 51) * 36 + ((want[1] + 25) / 51) * 6 + (want[2] + 25) / 51;
            auto distance = [&](QRgb c) {
                const int dr = want[0] - qRed(c), dg = want[1] - qGreen(c), db = want[2] - qBlue(c);
                return dr * dr + dg * dg + db * db;
            };
            const int grey = (want[0] + want[1] + want[2]) / 3;
            const int greyIndex = 216 + std::clamp((grey * 21 + 127) / 255 - 1, 0, 19);
            if (distance(table[greyIndex]) < distance(table[index])) index = greyIndex;
            out[x] = static_cast<uint8_t>(index);
            const int got[3] = {qRed(table[index]), qGreen(table[index]), qBlue(table[index])};
            for (int c = 0; c < 3; ++c) {
                const int e = want[c] - got[c];
                current[static_cast<size_t>(x + 2) * 3 + c] += e * 7;
                next[static_cast<size_t>(x) * 3 + c] += e * 3;
                next[static_cast<size_t>(x + 1) * 3 + c] += e * 5;
                next[static_cast<size_t>(x + 2) * 3 + c] += e;
            }
        }
        std::swap(current, next);
    }
}

} // namespace

int NormaliseDepth(int bitsPerPixel) {
    if (bitsPerPixel == 4) return 8;
    if (bitsPerPixel >= 9 && bitsPerPixel <= 23) return 24;
    return bitsPerPixel;
}

std::optional<PictureInfo> ReadPictureInfo(PictureFormat format, const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto length = static_cast<size_t>(bytes.size());
    if (format == PictureFormat::Pcx) {
        const auto info = ReadPcxInfo(data, length);
        if (!info) return std::nullopt;
        return PictureInfo{info->width, info->height, info->bitsPerPixel};
    }
    if (format == PictureFormat::Tga) {
        const auto info = ReadTgaInfo(data, length);
        if (!info) return std::nullopt;
        return PictureInfo{info->width, info->height, info->bitsPerPixel};
    }
    QtReader qt(format, bytes);
    QImageReader& reader = qt.reader();
    if (!reader.canRead()) return std::nullopt;
    if (format == PictureFormat::Bmp && !BmpComplete(bytes)) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    int bits = HeaderBits(format, bytes).value_or(0);
    if (bits <= 0) bits = BitsOfQtFormat(reader.imageFormat());
    if (bits <= 0) return std::nullopt;
    return PictureInfo{size.width(), size.height(), bits};
}

QImage AllocatePicture(int width, int height, int depth) {
    if (width <= 0 || height <= 0 || depth <= 0) return {};
    const qint64 bytes = qint64{width} * height * (depth <= 8 ? 1 : 4);
    // The same ceiling as Qt's own readers keep, so that a header claiming a huge size costs
    // nothing.
    const int limitMiB = QImageReader::allocationLimit();
    if (limitMiB > 0 && bytes > qint64{limitMiB} * 1024 * 1024) return {};
    return QImage(width, height, depth <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
}

bool DecodePicture(PictureFormat format, const QByteArray& bytes, QImage& image) {
    if (image.isNull()) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    if (format == PictureFormat::Pcx) {
        const auto pcx = DecodePcx(data, size);
        return pcx && FillFrom(*pcx, image);
    }
    if (format == PictureFormat::Tga) {
        const auto tga = DecodeTga(data, size);
        return tga && FillFrom(*tga, image);
    }
    QtReader qt(format, bytes);
    QImage decoded = qt.reader().read();
    if (decoded.isNull() || decoded.size() != image.size()) return false;
    if (image.format() == QImage::Format_Indexed8) {
        // Exact for pictures of up to 256 colours, which is what a palette header promises.
        decoded = decoded.convertToFormat(QImage::Format_Indexed8);
    } else {
        decoded = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                    : QImage::Format_RGB32);
    }
    if (decoded.isNull()) return false;
    image = std::move(decoded);
    return true;
}

namespace {

// Whether a reader recognises the file from its start alone.
bool Recognises(PictureFormat format, const QByteArray& start) {
    const auto* data = reinterpret_cast<const uint8_t*>(start.constData());
    const auto size = static_cast<size_t>(start.size());
    if (format == PictureFormat::Pcx) return ReadPcxInfo(data, size).has_value();
    if (format == PictureFormat::Tga) return ReadTgaInfo(data, size).has_value();
    QtReader qt(format, start);
    return qt.reader().canRead();
}

// `start` is the whole file or its beginning; `whole` reads all of it when a reader recognises
// the beginning.
std::optional<LoadedPicture> Load(const QByteArray& start,
                                  const std::function<std::optional<QByteArray>()>& whole) {
    LoadedPicture loaded;
    std::optional<QByteArray> all;
    if (!whole) all = start;
    for (PictureFormat format : kPictureFormats) {
        loaded.asked.push_back(format);
        if (!Recognises(format, start)) continue;
        if (!all) {
            all = whole();
            if (!all) return std::nullopt;
        }
        const QByteArray& bytes = *all;
        const std::optional<PictureInfo> info = ReadPictureInfo(format, bytes);
        if (!info) continue;
        const int depth = NormaliseDepth(info->bitsPerPixel);
        QImage image = AllocatePicture(info->width, info->height, depth);
        if (image.isNull()) continue;
        if (!DecodePicture(format, bytes, image)) continue;
        loaded.image = std::move(image);
        loaded.depth = depth;
        loaded.format = format;
        // Adapt to the display: a display of 256 colours or fewer cannot show a deep picture
        // well; a failed reduction leaves the deep one for the display to show as it can.
        if (depth > 8 && DisplayColourBits() <= 8) {
            QImage reduced;
            if (ReduceTo236(loaded.image, reduced)) {
                loaded.image = std::move(reduced);
                loaded.depth = 8;
            }
        }
        return loaded;
    }
    return std::nullopt;
}

} // namespace

std::optional<LoadedPicture> LoadPicture(const QByteArray& bytes) {
    return Load(bytes, nullptr);
}

std::optional<LoadedPicture> LoadPictureFile(const std::string& fileName) {
    // Enough for every reader to know its files: the headers, and the whole of a small file.
    constexpr size_t kStart = 1 << 16;
    plat::File file;
    if (!file.Open(fileName, plat::File::Mode::Read)) return std::nullopt;
    QByteArray start(static_cast<qsizetype>(kStart), Qt::Uninitialized);
    size_t got = 0;
    while (got < kStart) {
        const int64_t n = file.Read(start.data() + got, kStart - got);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    start.truncate(static_cast<qsizetype>(got));
    if (got < kStart) return Load(start, nullptr);
    file.Close();
    return Load(start, [&fileName]() -> std::optional<QByteArray> {
        const std::optional<std::string> content = plat::ReadWholeFile(fileName);
        if (!content) return std::nullopt;
        return QByteArray(content->data(), static_cast<qsizetype>(content->size()));
    });
}

int DisplayColourBits() {
    if (DisplayBitsOverride > 0) return std::min(DisplayBitsOverride, 24);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::clamp(screen->depth(), 1, 24) : 24;
}

void SetDisplayColourBits(int bits) {
    DisplayBitsOverride = bits;
}

bool ReduceTo236(const QImage& deep, QImage& reduced) {
    if (deep.isNull()) return false;
    const QImage source = deep.convertToFormat(QImage::Format_RGB32);
    QImage target = AllocatePicture(deep.width(), deep.height(), 8);
    if (source.isNull() || target.isNull()) return false;

    // A picture of few colours keeps them exactly.
    std::unordered_map<QRgb, int> colours;
    bool few = true;
    for (int y = 0; y < source.height() && few; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const auto found = colours.try_emplace(in[x], static_cast<int>(colours.size()));
            if (found.second && colours.size() > 236) {
                few = false;
                break;
            }
        }
    }
    if (few) {
        QList<QRgb> table(static_cast<qsizetype>(colours.size()));
        for (const auto& [colour, index] : colours)
            table[index] = colour;
        target.setColorTable(table);
        for (int y = 0; y < source.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uint8_t* out = target.scanLine(y);
            for (int x = 0; x < source.width(); ++x)
                out[x] = static_cast<uint8_t>(colours.at(in[x]));
        }
    } else {
        DitherOnto(source, target);
    }
    reduced = std::move(target);
    return true;
}

bool ConvertPaletteToRgb(const QImage& palette, QImage& rgb) {
    if (palette.isNull()) return false;
    QImage converted = palette.convertToFormat(QImage::Format_RGB32);
    if (converted.isNull()) return false;
    rgb = std::move(converted);
    return true;
}

} // namespace qv

// The graphics viewer: readers asked in order and by content, the depth rules, the reduction for
// displays of few colours, the window's size, placement, menu and keys, printing, and files no
// reader takes.
#include "dialogfixture.h"
#include "dialogs/view.h"
#include "platform/paths.h"
#include "shell/helpbook.h"
#include "support/pcxwriter.h"
#include "support/testsupport.h"
#include "support/tgawriter.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qv;

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void Le16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Le32(std::string& out, uint32_t value) {
    Le16(out, static_cast<int>(value & 0xFFFF));
    Le16(out, static_cast<int>(value >> 16));
}

// A picture of many colours: a smooth blend across the picture.
QImage Blend(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    return image;
}

QByteArray QtWritten(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// The writers below make the kinds that Qt does not write.

// A GIF with a palette of 2 ^ bits colours, pixel i of a line taking colour (x + y) % colours.
// Clear codes keep every code 9 bits wide, which makes the encoder trivial.
QByteArray Gif(int width, int height, int bits) {
    std::string out = "GIF89a";
    Le16(out, width);
    Le16(out, height);
    out += static_cast<char>(0x80 | (bits - 1));
    out += '\0';
    out += '\0';
    const int colours = 1 << bits;
    for (int i = 0; i < colours; ++i) {
        out += static_cast<char>(i * 255 / (colours - 1));
        out += static_cast<char>(255 - i * 255 / (colours - 1));
        out += static_cast<char>(i * 40);
    }
    out += ',';
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, width);
    Le16(out, height);
    out += '\0';
    out += '\x08';
    std::string data;
    uint32_t accumulator = 0;
    int filled = 0;
    auto code = [&](int value) {
        accumulator |= static_cast<uint32_t>(value) << filled;
        filled += 9;
        while (filled >= 8) {
            data += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            filled -= 8;
        }
    };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
            code((x + y) % colours);
            ++sinceClear;
        }
    code(257);
    if (filled > 0) data += static_cast<char>(accumulator & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    out += ';';
    return Bytes(out);
}

// A BMP of 4 bits per pixel (16 colours), which Qt's writer never makes.
QByteArray Bmp4(int width, int height) {
    const int row = (width * 4 + 31) / 32 * 4;
    const uint32_t offset = 14 + 40 + 64;
    std::string out = "BM";
    Le32(out, offset + static_cast<uint32_t>(row * height));
    Le32(out, 0);
    Le32(out, offset);
    Le32(out, 40);
    Le32(out, static_cast<uint32_t>(width));
    Le32(out, static_cast<uint32_t>(height));
    Le16(out, 1);
    Le16(out, 4);
    Le32(out, 0);
    Le32(out, static_cast<uint32_t>(row * height));
    Le32(out, 2835);
    Le32(out, 2835);
    Le32(out, 16);
    Le32(out, 0);
    for (int i = 0; i < 16; ++i) {
        out += static_cast<char>(i * 16);
        out += static_cast<char>(255 - i * 16);
        out += static_cast<char>(i * 8);
        out += '\0';
    }
    for (int y = height - 1; y >= 0; --y) {
        std::string line(static_cast<size_t>(row), '\0');
        for (int x = 0; x < width; ++x)
            line[x / 2] |= static_cast<char>(((x + y) % 16) << (x % 2 ? 0 : 4));
        out += line;
    }
    return Bytes(out);
}

// An uncompressed TGA of 16 (5 bits a colour) or 24 bits, top row first, of version 2 (with its
// footer) or 1.
QByteArray Tga(const QImage& image, int bits, bool version2 = true) {
    std::string out(2, '\0');
    out += '\x02';
    out += std::string(9, '\0');
    Le16(out, image.width());
    Le16(out, image.height());
    out += static_cast<char>(bits);
    out += '\x20';
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (bits == 16) {
                Le16(out, ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
            } else {
                out += static_cast<char>(qBlue(c));
                out += static_cast<char>(qGreen(c));
                out += static_cast<char>(qRed(c));
            }
        }
    if (version2) {
        out += std::string(8, '\0');
        out += "TRUEVISION-XFILE.";
        out += '\0';
    }
    return Bytes(out);
}

QByteArray Pcx(int width, int height, int bitsPerPlane, int planes) {
    const testsupport::PcxLayout layout{width, height, bitsPerPlane, planes};
    const int bits = bitsPerPlane * planes;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                pixels.push_back(static_cast<uint8_t>(x * 255 / width));
                pixels.push_back(static_cast<uint8_t>(y * 255 / height));
                pixels.push_back(static_cast<uint8_t>(x + y));
            } else {
                pixels.push_back(static_cast<uint8_t>((x + y) % (1 << bits)));
            }
        }
    std::vector<uint32_t> palette;
    for (int i = 0; i < (bits == 24 ? 0 : 1 << bits); ++i)
        palette.push_back(static_cast<uint32_t>(i * 0x010203 + 0x400000) & 0xFFFFFF);
    return Bytes(testsupport::WritePcx(layout, pixels, palette));
}

class DisplayBits {
public:
    explicit DisplayBits(int bits) { SetDisplayColourBits(bits); }
    ~DisplayBits() { SetDisplayColourBits(0); }
};

std::vector<PictureFormat> Upto(PictureFormat last) {
    std::vector<PictureFormat> asked;
    for (PictureFormat format : kPictureFormats) {
        asked.push_back(format);
        if (format == last) break;
    }
    return asked;
}

QSet<QRgb> ColoursOf(const QImage& image) {
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours;
}

TEST(ViewLoad, EachFormatIsFoundByContentInOrder) {
    const DisplayBits trueColour(24);
    const QImage blend = Blend(40, 30);
    struct Case {
        const char* what;
        QByteArray bytes;
        PictureFormat format;
        int depth;
    };
    const Case cases[] = {
        {"BMP", QtWritten(blend, "bmp"), PictureFormat::Bmp, 24},
        {"GIF", Gif(40, 30, 8), PictureFormat::Gif, 8},
        {"TIFF", QtWritten(blend, "tiff"), PictureFormat::Tiff, 24},
        {"JPEG", QtWritten(blend, "jpeg"), PictureFormat::Jpeg, 24},
        {"TGA", Tga(blend, 24), PictureFormat::Tga, 24},
        {"TGA of version 1", Tga(blend, 24, false), PictureFormat::Tga, 24},
        {"PCX", Pcx(40, 30, 8, 3), PictureFormat::Pcx, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<LoadedPicture> loaded = LoadPicture(c.bytes);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->format, c.format);
        // Each reader before it was asked and refused; the name of a file is never looked at.
        EXPECT_EQ(loaded->asked, Upto(c.format));
        EXPECT_EQ(loaded->image.size(), QSize(40, 30));
        EXPECT_EQ(loaded->depth, c.depth);
    }
    // Colours come through: the TGA and PCX pictures as written.
    EXPECT_EQ(LoadPicture(Tga(blend, 24))->image.pixel(17, 9), blend.pixel(17, 9));
    const QImage pcx = LoadPicture(Pcx(40, 30, 8, 3))->image;
    EXPECT_EQ(pcx.pixel(17, 9), qRgb(17 * 255 / 40, 9 * 255 / 30, 26));
}

TEST(ViewLoad, DepthRules) {
    const DisplayBits trueColour(24);
    struct Case {
        const char* what;
        QByteArray bytes;
        int depth;
        bool palette;
    };
    const Case cases[] = {
        {"4-bit BMP is kept with 8 bits", Bmp4(21, 7), 8, true},
        {"16-bit TGA is kept with 24 bits", Tga(Blend(21, 7), 16), 24, false},
        {"2-colour GIF stays 1 bit", Gif(21, 7, 1), 1, true},
        {"16-colour GIF becomes 8 bits", Gif(21, 7, 4), 8, true},
        {"1 bit in 4 planes PCX becomes 8 bits", Pcx(21, 7, 1, 4), 8, true},
        {"2-bit PCX stays 2 bits", Pcx(21, 7, 2, 1), 2, true},
        {"1-bit PCX stays 1 bit", Pcx(21, 7, 1, 1), 1, true},
        {"8-bit PCX", Pcx(21, 7, 8, 1), 8, true},
        {"grey JPEG is 8 bits",
         QtWritten(Blend(21, 7).convertToFormat(QImage::Format_Grayscale8), "jpeg"), 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<LoadedPicture> loaded = LoadPicture(c.bytes);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->depth, c.depth);
        EXPECT_EQ(loaded->image.format() == QImage::Format_Indexed8, c.palette);
        EXPECT_EQ(loaded->image.size(), QSize(21, 7));
    }
    // The 4-bit BMP's 16 colours come through exactly.
    const QImage bmp = LoadPicture(Bmp4(21, 7))->image;
    EXPECT_EQ(bmp.pixel(3, 0), qRgb(24, 255 - 48, 48)); // stored blue, green, red
    EXPECT_EQ(ColoursOf(bmp).size(), 16);

    const std::pair<int, int> normalised[] = {{1, 1},   {2, 2},   {4, 8},   {8, 8},   {9, 24},
                                              {15, 24}, {16, 24}, {23, 24}, {24, 24}, {32, 32}};
    for (const auto& [bits, depth] : normalised)
        EXPECT_EQ(NormaliseDepth(bits), depth) << bits;
}

TEST(ViewLoad, EveryTgaKindWithExactColours) {
    const DisplayBits trueColour(24);
    // Colours whose 5-bit forms are exact, so that every kind can show the same picture.
    std::vector<uint32_t> map;
    for (uint32_t i = 0; i < 32; ++i)
        map.push_back(0xFF000000u | (i * 8) << 16 | ((31 - i) * 8) << 8 | (i * 5 % 32) * 8);
    const auto five = [](uint32_t c) {
        uint32_t shown = 0;
        for (int shift : {16, 8, 0}) {
            const uint32_t v = (c >> shift) & 0xFF;
            shown |= (v | v >> 5) << shift; // five bits spread over the full range
        }
        return shown;
    };
    struct Case {
        int type, bits, mapBits, depth;
        bool fromTop;
    };
    const Case cases[] = {
        {1, 8, 24, 8, false},   {9, 8, 16, 8, true},   {1, 16, 32, 24, false},
        {2, 15, 0, 24, false},  {2, 16, 0, 24, true},  {10, 16, 0, 24, false},
        {2, 24, 0, 24, false},  {10, 24, 0, 24, true}, {2, 32, 0, 32, false},
        {10, 32, 0, 32, true},  {3, 8, 0, 8, false},   {11, 8, 0, 8, true},
        {11, 16, 0, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.bits << " bits");
        const bool mapped = c.type == 1 || c.type == 9;
        const bool grey = c.type == 3 || c.type == 11;
        std::vector<uint32_t> pixels;
        std::vector<QRgb> want;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 21; ++x) {
                const uint32_t i = static_cast<uint32_t>(x / 3 + y * 2) % 32;
                // Alpha and the attribute bit vary; they never make a pixel transparent.
                const uint32_t alpha = (x % 2 ? 0u : 0x80u) << 24;
                pixels.push_back(mapped ? 7 + i
                                 : grey ? i * 8 | 0x5500
                                        : alpha | (map[i] & 0xFFFFFF));
                const uint32_t colour = grey ? i * 8 * 0x010101u : map[i] & 0xFFFFFF;
                want.push_back(
                    0xFF000000u |
                    ((mapped ? c.mapBits : c.bits) <= 16 && !grey ? five(colour) : colour));
            }
        testsupport::TgaLayout layout{21, 9, c.type, c.bits};
        layout.fromTop = c.fromTop;
        layout.mapFirst = 7;
        layout.mapBits = c.mapBits;
        const std::string file = testsupport::WriteTga(layout, pixels, map);
        const std::optional<LoadedPicture> loaded = LoadPicture(Bytes(file));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->format, PictureFormat::Tga);
        EXPECT_EQ(loaded->depth, c.depth);
        EXPECT_EQ(loaded->image.format() == QImage::Format_Indexed8, c.depth == 8);
        ASSERT_EQ(loaded->image.size(), QSize(21, 9));
        std::vector<QRgb> got;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 21; ++x)
                got.push_back(loaded->image.pixel(x, y));
        EXPECT_EQ(got, want);
    }
}

TEST(ViewLoad, OtherFilesLeaveNoReaderMessages) {
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    const QByteArray files[] = {
        QByteArray("This is a letter, not a picture.\r\nIt has a few lines.\r\n"),
        Pcx(30, 20, 8, 1),
        QByteArray(300, '\0'),
        QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(200, '\x11'),
    };
    for (const QByteArray& bytes : files)
        LoadPicture(bytes);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST(ViewLoad, DeepPictureIsReducedOnlyForDisplaysOfFewColours) {
    const QByteArray jpeg = QtWritten(Blend(120, 80), "jpeg");
    {
        const DisplayBits trueColour(24);
        const std::optional<LoadedPicture> loaded = LoadPicture(jpeg);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->depth, 24);
        EXPECT_NE(loaded->image.format(), QImage::Format_Indexed8);
        EXPECT_GT(ColoursOf(loaded->image).size(), 236);
    }
    for (const int bits : {8, 4}) {
        const DisplayBits few(bits);
        const std::optional<LoadedPicture> loaded = LoadPicture(jpeg);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->depth, 8);
        EXPECT_EQ(loaded->image.format(), QImage::Format_Indexed8);
        EXPECT_LE(loaded->image.colorCount(), 236);
        // Dithered, not flattened: the picture keeps its look on average.
        const QImage original = Blend(120, 80);
        long long sum = 0, want = 0;
        for (int x = 0; x < 120; ++x) {
            sum += qRed(loaded->image.pixel(x, 40));
            want += qRed(original.pixel(x, 40));
        }
        EXPECT_NEAR(static_cast<double>(sum) / 120, static_cast<double>(want) / 120, 6.0);
    }
    // A picture of a few colours keeps exactly those.
    QImage few(30, 10, QImage::Format_RGB32);
    few.fill(qRgb(10, 20, 30));
    few.setPixel(3, 3, qRgb(200, 100, 0));
    QImage reduced;
    ASSERT_TRUE(ReduceTo236(few, reduced));
    EXPECT_EQ(ColoursOf(reduced), (QSet<QRgb>{qRgb(10, 20, 30), qRgb(200, 100, 0)}));
    // Palette pictures are left alone whatever the display.
    const DisplayBits mono(1);
    EXPECT_EQ(LoadPicture(Pcx(21, 7, 8, 1))->depth, 8);
}

TEST(ViewLoad, FilesNoReaderTakes) {
    const QByteArray pcx = Pcx(64, 48, 8, 1);
    QByteArray cut = pcx.left(300);
    QByteArray noPalette = pcx.left(pcx.size() - 769);
    QByteArray hostile = pcx;
    hostile[8] = '\xFE'; // 65535 pixels wide, lines of 65535 bytes, from 5 kB of data
    hostile[9] = '\xFF';
    hostile[66] = '\xFF';
    hostile[67] = '\xFF';
    const QByteArray text("This is a letter, not a picture.\r\n");
    QByteArray bmpCut = QtWritten(Blend(40, 30), "bmp").left(200);
    for (const QByteArray& bytes : {cut, noPalette, hostile, text, QByteArray(), bmpCut}) {
        const std::optional<LoadedPicture> loaded = LoadPicture(bytes);
        EXPECT_FALSE(loaded) << bytes.left(8).toHex().toStdString();
    }
}

class ViewerTest : public DialogFixture {
protected:
    testsupport::TempDir dir;

    QString write(const std::string& name, const QByteArray& bytes) {
        return QString::fromStdString(
            plat::ProgramPath(dir.write(name, std::string(bytes.constData(), bytes.size()))));
    }

    // Shows a file and hands its viewer to `look` while it is up.
    bool show(const QString& file, const std::function<void(TViewform*)>& look) {
        inspect([&](QDialog* dialog) {
            if (auto* viewer = qobject_cast<TViewform*>(dialog)) look(viewer);
        });
        return ShowGraphicsFile(file);
    }
};

TEST_F(ViewerTest, WindowFitsThePictureBesideTheMainWindow) {
    // A BMP picture under a PCX name: the content decides.
    const QString file = write("dir/Picture.PCX", QtWritten(Blend(320, 200), "bmp"));
    bool seen = false;
    EXPECT_TRUE(show(file, [&](TViewform* viewer) {
        seen = true;
        EXPECT_EQ(viewer->windowTitle(), "View graphics file: Picture.PCX");
        EXPECT_EQ(viewer->size(), QSize(330, 210));
        EXPECT_EQ(viewer->pos(), ownerFrame().topLeft() + QPoint(50, 50));
        EXPECT_EQ(HelpTopic(), kHelpTopicViewer);
        // The picture lies 5 pixels in from every edge.
        const QImage shown = viewer->grab().toImage();
        EXPECT_EQ(shown.pixel(5 + 100, 5 + 50), Blend(320, 200).pixel(100, 50));
        EXPECT_EQ(shown.pixel(2, 2), viewer->palette().window().color().rgb());
        EXPECT_EQ(shown.pixel(327, 207), viewer->palette().window().color().rgb());
        viewer->close();
    }));
    EXPECT_TRUE(seen);
    EXPECT_NE(HelpTopic(), kHelpTopicViewer);
    // Its topic is in the help file.
    QFile help(QStringLiteral(QUARVER_SOURCE_DIR "/resources/quarver.hlp"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const std::optional<HelpBook> book = HelpBook::Parse(QString::fromUtf8(help.readAll()));
    ASSERT_TRUE(book);
    EXPECT_NE(book->find(kHelpTopicViewer), nullptr);
    ASSERT_EQ(DialogLayer::shown().size(), 1u);
    EXPECT_EQ(DialogLayer::shown()[0].caption, "View graphics file: Picture.PCX");
}

TEST_F(ViewerTest, FilesItCannotShow) {
    QByteArray damaged = Pcx(20, 20, 8, 1);
    damaged.truncate(200);
    for (const QString& file : {write("damaged.pcx", damaged), write("notes.bmp", "just text"),
                                QString::fromStdString(plat::ProgramPath(dir.file("gone.gif")))}) {
        EXPECT_FALSE(show(file, [](TViewform*) { ADD_FAILURE() << "a viewer was shown"; }))
            << file.toStdString();
    }
    // A video of gigabytes is not read to find that out (the file is sparse: reading it all would
    // take minutes and all memory).
    const std::string video = dir.write("clip.avi", "RIFF\x10\x00\x00\x00AVI LIST");
    std::filesystem::resize_file(video, 8ull << 30);
    EXPECT_FALSE(show(QString::fromStdString(plat::ProgramPath(video)),
                      [](TViewform*) { ADD_FAILURE() << "a viewer was shown"; }));
    // A picture larger than the start that is looked at first is still read whole.
    EXPECT_TRUE(LoadPictureFile(
        plat::ProgramPath(dir.write("big.bmp", QtWritten(Blend(400, 300), "bmp").toStdString()))));
    // Nothing asked, not even a message.
    EXPECT_TRUE(DialogLayer::shown().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewerTest, AnyKeyClosesButModifiersAndCtrlPDoNot) {
    const QString file = write("p.gif", Gif(30, 20, 8));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, true},  {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_A, Qt::NoModifier, true},      {Qt::Key_F1, Qt::NoModifier, true},
        {Qt::Key_Shift, Qt::NoModifier, false}, {Qt::Key_Control, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        bool open = false;
        show(file, [&](TViewform* viewer) {
            QTest::keyClick(viewer, c.key, c.modifiers);
            open = viewer->isVisible();
            viewer->close();
        });
        EXPECT_EQ(open, !c.closes) << c.key;
    }
    // Ctrl+P asks the print dialog instead of closing.
    DialogLayer::reset();
    bool open = false;
    show(file, [&](TViewform* viewer) {
        DialogLayer::queueAnswer(DialogAnswer::Close());
        viewer->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
        QTest::keyClick(viewer, Qt::Key_Control);
        QTest::keyClick(viewer, Qt::Key_P, Qt::ControlModifier);
        open = viewer->isVisible();
        viewer->close();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(DialogLayer::shown()[1].kind, DialogKind::Window);
}

TEST_F(ViewerTest, ClickOpensTheMenuWhereThePointerIs) {
    show(write("p.tga", Tga(Blend(60, 40), 24)), [&](TViewform* viewer) {
        EXPECT_EQ(viewer->viewclose->text(), "&Close");
        EXPECT_EQ(viewer->viewprint->text(), "&Print");
        EXPECT_EQ(viewer->viewprint->shortcut(), QKeySequence("Ctrl+P"));
        QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(20, 15));
        EXPECT_EQ(viewer->menuPosition(), viewer->mapToGlobal(QPoint(20, 15)));
        EXPECT_TRUE(viewer->PopupMenu1->isVisible());
        viewer->PopupMenu1->close();
        QTest::mouseClick(viewer, Qt::RightButton, {}, QPoint(30, 5));
        EXPECT_TRUE(viewer->PopupMenu1->isVisible());
        EXPECT_EQ(viewer->menuPosition(), viewer->mapToGlobal(QPoint(30, 5)));
        viewer->PopupMenu1->close();
        viewer->viewclose->trigger();
        EXPECT_FALSE(viewer->isVisible());
    });
}

TEST_F(ViewerTest, PrintsPalettePicturesInFullColourAndKeepsThePalette) {
    const QString file = write("p.pcx", Pcx(64, 48, 8, 1));
    const std::string pdf = dir.file("picture.pdf");
    show(file, [&](TViewform* viewer) {
        ASSERT_EQ(viewer->image().format(), QImage::Format_Indexed8);
        const QImage before = viewer->image();
        DialogLayer::setInspector([&](QDialog* dialog) {
            if (dialog->objectName() != "prt") return 0;
            QPrinter* printer = qobject_cast<QPrintDialog*>(dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf));
            dialog->done(QDialog::Accepted);
            return 0;
        });
        viewer->viewprint->trigger();
        EXPECT_EQ(viewer->lastPrintedFormat(), QImage::Format_RGB32);
        EXPECT_EQ(viewer->image().format(), QImage::Format_Indexed8);
        EXPECT_EQ(viewer->image(), before);
        EXPECT_EQ(viewer->depth(), 8);
        DialogLayer::setInspector(nullptr);
        viewer->close();
    });
    const std::string content = testsupport::readFile(pdf);
    EXPECT_EQ(content.substr(0, 5), "%PDF-");
    EXPECT_GT(content.size(), 1000u);
    // Only the print dialog was asked: no error box.
    ASSERT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(DialogLayer::shown()[1].kind, DialogKind::Window);
}

TEST_F(ViewerTest, CancelledOrImpossiblePrintLeavesTheViewer) {
    const QString file = write("p.bmp", QtWritten(Blend(50, 40), "bmp"));
    show(file, [&](TViewform* viewer) {
        DialogLayer::setInspector(nullptr);
        DialogLayer::queueAnswer(DialogAnswer::Close());
        viewer->viewprintClick();
        EXPECT_EQ(viewer->lastPrintedFormat(), QImage::Format_Invalid);
        // A PDF into a folder that does not exist cannot be written: an error box, nothing lost.
        DialogLayer::setInspector([&](QDialog* dialog) {
            if (dialog->objectName() != "prt") return 0;
            QPrinter* printer = qobject_cast<QPrintDialog*>(dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(dir.file("no/such/dir/x.pdf")));
            dialog->done(QDialog::Accepted);
            return 0;
        });
        DialogLayer::queueAnswer(DialogAnswer::Button(1));
        viewer->viewprintClick();
        EXPECT_TRUE(viewer->isVisible());
        DialogLayer::setInspector(nullptr);
        viewer->close();
    });
    const auto& shown = DialogLayer::shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3].kind, DialogKind::Message);
    EXPECT_EQ(shown[3].message, "Error, could not print the picture.");
}

} // namespace

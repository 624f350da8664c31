// The program's 8-bit text through the window conversion: valid UTF-8 reads as its characters,
// everything else survives the round trip byte for byte.
#include "widgets/text8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Text8Case {
    const char* what;
    std::string bytes;
    QString shown;
};

TEST(Text8, DecodesValidUtf8AndEscapesEveryOtherByte) {
    const QString escE9 = QString(QChar(char16_t(0xDCE9)));
    const Text8Case cases[] = {
        {"ascii", "C:\\work\\clip.qrv", "C:\\work\\clip.qrv"},
        {"valid two-byte", "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"Latin-1 byte", "caf\xE9", "caf" + escE9},
        {"cut sequence at the end", "ab\xE2\x82",
         QString("ab") + QChar(char16_t(0xDCE2)) + QChar(char16_t(0xDC82))},
        {"overlong slash", "\xC0\xAF", QString(QChar(char16_t(0xDCC0))) + QChar(char16_t(0xDCAF))},
        {"encoded surrogate", "\xED\xA0\x80",
         QString(QChar(char16_t(0xDCED))) + QChar(char16_t(0xDCA0)) + QChar(char16_t(0xDC80))},
        {"four-byte", "\xF0\x9F\x8E\xAC", QString::fromUtf8("\xF0\x9F\x8E\xAC")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80",
         QString(QChar(char16_t(0xDCF4))) + QChar(char16_t(0xDC90)) + QChar(char16_t(0xDC80)) +
             QChar(char16_t(0xDC80))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::FromText8(c.bytes), c.shown) << c.what;
        EXPECT_EQ(qv::ToText8(qv::FromText8(c.bytes)), c.bytes) << c.what;
    }
}

TEST(Text8, EveryByteValueAndEveryPairRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(qv::ToText8(qv::FromText8(all)), all);
    for (int a = 0x80; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(qv::ToText8(qv::FromText8(pair)), pair) << a << " " << b;
        }
}

TEST(Text8, TypedTextEncodesAsUtf8) {
    EXPECT_EQ(qv::ToText8(QString::fromUtf8("\xC3\xA9t\xC3\xA9")), "\xC3\xA9t\xC3\xA9");
    // A lone surrogate that no byte produced (pasted from elsewhere) has no byte of its own.
    EXPECT_EQ(qv::ToText8(QString(QChar(char16_t(0xD800)))), "?");
}

TEST(Text8, BoxLinesShowEveryBreakAsASymbol) {
    const struct {
        const char* what;
        std::string bytes;
        QString shown;
    } cases[] = {
        {"carriage return", "a\rb", QString("a") + QChar(char16_t(0x240D)) + "b"},
        {"line feed", "a\nb", QString("a") + QChar(char16_t(0x240A)) + "b"},
        {"vertical tab and form feed", "\v\f",
         QString(QChar(char16_t(0x240B))) + QChar(char16_t(0x240C))},
        {"next line", "a\xC2\x85", QString("a") + QChar(char16_t(0x2424))},
        {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9",
         QString(QChar(char16_t(0x2424))) + QChar(char16_t(0x2424))},
        {"the document's frame marks", "\xEF\xB7\x90", QString(QChar::ReplacementCharacter)},
        {"tab stays", "a\tb", "a\tb"},
        {"Latin-1 byte stays escaped", "caf\xE9", QString("caf") + QChar(char16_t(0xDCE9))},
        {"a lone 0x85 byte is no break", "\x85", QString(QChar(char16_t(0xDC85)))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::FromText8Line(c.bytes), c.shown) << c.what;
}

} // namespace

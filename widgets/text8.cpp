#include "widgets/text8.h"

namespace qv {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + byte (0x80 to 0xFF): U+DC80 to U+DCFF

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when the byte there does not start
// one (stray continuation, overlong form, encoded surrogate, beyond U+10FFFF or cut short).
size_t ValidSequenceLength(std::string_view bytes, size_t i, char32_t& codePoint) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

QString FromText8(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t length = ValidSequenceLength(bytes, i, c);
        if (length == 0) {
            text +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            text += QChar(static_cast<char16_t>(0xD800 + (v >> 10)));
            text += QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            text += QChar(static_cast<char16_t>(c));
        }
        i += length;
    }
    return text;
}

QString FromText8Line(std::string_view bytes) {
    QString text = FromText8(bytes);
    for (QChar& c : text) {
        switch (c.unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
            c = QChar(char16_t(0x2400 + c.unicode())); // the control pictures: U+240A to U+240D
            break;
        case 0x0085:                     // next line
        case 0x2028:                     // line separator
        case 0x2029:                     // paragraph separator
            c = QChar(char16_t(0x2424)); // the symbol for newline
            break;
        case 0xFDD0: // the text document's frame marks
        case 0xFDD1:
            c = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
    return text;
}

std::string ToText8(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const char16_t low = text.at(i + 1).unicode();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - kEscapeBase); // an escaped byte goes back as itself
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += '?'; // a lone surrogate typed or pasted has no byte form
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

} // namespace qv

#include "engine/compressor.h"

#include "engine/textutil.h"

namespace qv {

std::string LeadingDigits(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    size_t end = 0;
    while (end < trimmed.size() && trimmed[end] >= '0' && trimmed[end] <= '9')
        ++end;
    return trimmed.substr(0, end);
}

bool HasNonBlank(const std::string& text) {
    for (unsigned char c : text)
        if (c > 32) return true;
    return false;
}

std::string CompressionValue(int index, const std::string& fieldText) {
    if (index == 4) return "0";
    const std::string v = TrimBlanks(LeadingDigits(fieldText));
    if (v.empty()) return {};
    switch (index) {
    case 0:
    case 3:
        return v;
    case 1:
        return "-" + v;
    case 2: {
        // The fields hold at most eight digits, so the sum cannot overflow.
        const long long size = std::stoll(v.substr(0, 18)) + 400;
        return "-" + std::to_string(size);
    }
    default:
        return {};
    }
}

std::string OutputTypeExtension(int type) {
    static const char* const kExtensions[] = {"qrv", "flc", "avi", "bmp", "jpg",
                                              "tga", "tif", "pcx", "gif"};
    return type >= 0 && type < 9 ? kExtensions[type] : std::string();
}

} // namespace qv

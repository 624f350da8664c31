// The compressor tab's amount values and output extensions.
#include "engine/compressor.h"

#include <gtest/gtest.h>

namespace {

TEST(Compressor, CompressionValueByType) {
    const struct {
        int index;
        const char* field;
        const char* value;
    } cases[] = {
        {0, "240000  ", "240000"},
        {1, "80  %", "-80"},
        {2, "80  %", "-480"},
        {2, "75 %", "-475"},
        {3, " 30 %", "30"},
        {4, "", "0"},
        {4, "12  %", "0"},
        {0, "    ", ""},
        {1, "  %", ""},
        {2, "x5", ""},
        {5, "80", ""},
        {-1, "80", ""},
        {0, "12a34", "12"},
        {2, "99999999", "-100000399"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::CompressionValue(c.index, c.field), c.value)
            << c.index << " '" << c.field << "'";
}

TEST(Compressor, TextHelpers) {
    EXPECT_EQ(qv::LeadingDigits(" 95  %"), "95");
    EXPECT_EQ(qv::LeadingDigits("abc"), "");
    EXPECT_TRUE(qv::HasNonBlank(" \r\n x"));
    EXPECT_FALSE(qv::HasNonBlank(" \r\n\t "));
    const char* const extensions[] = {"qrv", "flc", "avi", "bmp", "jpg",
                                      "tga", "tif", "pcx", "gif", ""};
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ(qv::OutputTypeExtension(type), extensions[type]);
    EXPECT_EQ(qv::OutputTypeExtension(-1), "");
}

} // namespace

// QuarvFR: the frame rate field of a checked Quarver file changes in place, and nothing else of
// the file does; any file it refuses stays as it was.
#include "mixtoolsfixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class QuarvFRTest : public ::testing::Test {
protected:
    void SetUp() override { mixtools::MakeQrv(dir, dir.file("clip.qrv"), {.frames = 8}); }
    mediatest::ToolRun run(const std::string& args) {
        return mediatest::RunTool("QuarvFR", args, dir.path());
    }
    std::string read(const std::string& name) { return testsupport::readFile(dir.file(name)); }
    testsupport::TempDir dir;
};

TEST_F(QuarvFRTest, OnlyTheFrameRateFieldChanges) {
    // A second name for the same file: a change in place reaches it too.
    ASSERT_EQ(link(dir.file("clip.qrv").c_str(), dir.file("link.qrv").c_str()), 0);
    struct Case {
        const char* rate;
        int32_t field;
    } cases[] = {
        {"/f25", -4000},    {"/F-12345", -12345}, {"/f+12.5", -8000},
        {"/f0.5", -200000}, {"/f15", -6667},
    };
    const std::string original = read("clip.qrv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string before = read("clip.qrv");
        mediatest::ToolRun r = run(std::string("clip.qrv ") + c.rate);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("Frame rate field " + std::to_string(c.field)), std::string::npos)
            << r.output;
        std::string after = read("clip.qrv");
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(int32_t(mixtools::Le32(after, 16)), c.field);
        after.replace(16, 4, before.substr(16, 4));
        EXPECT_EQ(after, before);
        EXPECT_EQ(read("link.qrv"), read("clip.qrv"));
    }
    // Back at the rate it was made with: the very bytes it had.
    EXPECT_EQ(read("clip.qrv"), original);
    EXPECT_EQ(mixtools::Files(dir.path()), (std::vector<std::string>{"clip.qrv", "link.qrv"}));

    // The rate it already has changes nothing, and says so.
    mediatest::ToolRun r = run("clip.qrv /f15");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("already plays at 15 frames per second"), std::string::npos)
        << r.output;
    EXPECT_EQ(read("clip.qrv"), original);
}

// A file whose rate field is 0 plays nowhere and opens in no window; setting the rate is what
// mends it, so that is the one fault let through.
TEST_F(QuarvFRTest, MendsAFileWithoutAFrameRate) {
    std::string broken = read("clip.qrv");
    broken.replace(16, 4, std::string(4, '\0'));
    dir.write("broken.qrv", broken);
    mediatest::ToolRun r = run("broken.qrv /f12.5");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("broken.qrv now plays at 12.5 frames per second (it had none)."),
              std::string::npos)
        << r.output;
    std::string after = read("broken.qrv");
    EXPECT_EQ(int32_t(mixtools::Le32(after, 16)), -8000);
    after.replace(16, 4, std::string(4, '\0'));
    EXPECT_EQ(after, broken);
}

TEST_F(QuarvFRTest, RefusedFilesStayAsTheyWere) {
    const std::string whole = read("clip.qrv");
    dir.write("short.qrv", whole.substr(0, whole.size() - 1)); // the last frame cut short
    std::string table = whole;
    table[104 + 4 * 3 + 3] = char(0x80); // frame 4's size negative
    dir.write("table.qrv", table);
    dir.write("fake.qrv", "RIFF and not a video at all");
    dir.write("locked.qrv", whole);
    chmod(dir.file("locked.qrv").c_str(), 0444);
    mixtools::ExpectRefusals(
        "QuarvFR", dir,
        {
            {"missing.qrv /f15", "cannot find missing.qrv"},
            {"short.qrv /f15", "short.qrv: frame 8 runs past the end of the file"},
            {"table.qrv /f15", "table.qrv: frame 4 runs past the end of the file"},
            {"fake.qrv /f15", "fake.qrv: it is not a Quarver file"},
            {"locked.qrv /f15", "locked.qrv: the file is read-only"},
            {"clip.qrv", "no frame rate was given (/F)"},
            {"clip.qrv /f0", "/F0 is not a frame rate"},
            {"clip.qrv /fquick", "/Fquick is not a frame rate"},
            {"", "no Quarver file was named"},
        });
    EXPECT_EQ(read("clip.qrv"), whole);
    EXPECT_EQ(read("short.qrv"), whole.substr(0, whole.size() - 1));
    EXPECT_EQ(read("table.qrv"), table);
    EXPECT_EQ(read("locked.qrv"), whole);
}

} // namespace

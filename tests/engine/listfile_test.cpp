// List file entries (reading the frame switches, the canonical rewrite, typing into the start and
// end fields), the line rules of the editors' files and the safe save.
#include "engine/listfile.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qv::ListEntry;
using std::nullopt;

TEST(ListFileTest, ReadsTheSwitchesAndWritesThemBackStartFirst) {
    struct Case {
        std::string entry;
        ListEntry parsed;
        std::string canonical;
    } cases[] = {
        {"clip.avi /S5 /E9", {"clip.avi", "5", "9"}, "clip.avi /s5 /e9"},
        {"clip.avi /e9 /s5", {"clip.avi", "5", "9"}, "clip.avi /s5 /e9"},
        {"clip.avi", {"clip.avi", nullopt, nullopt}, "clip.avi"},
        {"", {"", nullopt, nullopt}, ""},
        {"  movie.avi\t/s10   ", {"movie.avi", "10", nullopt}, "movie.avi /s10"},
        {"clip.avi /s00012", {"clip.avi", "00012", nullopt}, "clip.avi /s00012"},
        {"clip.avi/e7", {"clip.avi", nullopt, "7"}, "clip.avi /e7"},
        // Only the first "/S" counts; without digits after it there is no start and it stays in
        // the name.
        {"clip.avi /sx /s5", {"clip.avi /sx /s5", nullopt, nullopt}, "clip.avi /sx /s5"},
        {"clip.avi /s /e3", {"clip.avi /s", nullopt, "3"}, "clip.avi /s /e3"},
        // A value longer than the field's five digits is kept whole.
        {"long.avi /s1234567", {"long.avi", "1234567", nullopt}, "long.avi /s1234567"},
        {"a /e2 b /s1 c", {"a  b  c", "1", "2"}, "a  b  c /s1 /e2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const ListEntry parsed = qv::ParseListEntry(c.entry);
        EXPECT_EQ(parsed.name, c.parsed.name);
        EXPECT_EQ(parsed.start, c.parsed.start);
        EXPECT_EQ(parsed.end, c.parsed.end);
        EXPECT_EQ(qv::BuildListEntry(parsed), c.canonical);
        EXPECT_EQ(qv::ParseListEntry(c.canonical), parsed) << "the rewrite reads back the same";
    }
}

TEST(ListFileTest, TypingIntoTheFields) {
    struct Case {
        bool start;
        std::string entry, field, result;
        bool changed;
    } cases[] = {
        {true, "clip.avi /s5 /e9", "", "clip.avi /e9", true}, // clearing a start removes it
        {true, "clip.avi /e9", "", "clip.avi /e9", false},    // clearing an empty field
        {true, "clip.avi /e9", "00012", "clip.avi /s00012 /e9", true}, // typed digits kept
        {true, "clip.avi /S5", " 5 ", "clip.avi /s5", false},          // same value, blanks trimmed
        {true, "clip.avi /s5", "12a", "clip.avi", true},               // not a number: no start
        {false, "clip.avi /e9 /s5", "10", "clip.avi /s5 /e10", true},
        {false, "clip.avi /s5 /e9", "", "clip.avi /s5", true},
        {false, "clip.avi", "  ", "clip.avi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry + " <- " + c.field);
        const qv::FieldEdit edit =
            c.start ? qv::ApplyStartField(c.entry, c.field) : qv::ApplyEndField(c.entry, c.field);
        EXPECT_EQ(edit.entry, c.result);
        EXPECT_EQ(edit.changed, c.changed);
    }
}

TEST(ListFileTest, LinesOfAFile) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string content;
        Lines lines;
        std::string text;  // as the editor holds it: the closing line end stays
        std::string saved; // the editor's text saved again
    } cases[] = {
        {"", {}, "", ""},
        {"a\r\nb\r\n", {"a", "b"}, "a\nb\n", "a\r\nb\r\n"},
        {"a\nb", {"a", "b"}, "a\nb", "a\r\nb\r\n"},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}, "a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\n\n", "a\r\n\r\n"},
        {"\r\n", {""}, "\n", "\r\n"},
        {"a\rb\r\n", {"a\rb"}, "a\rb\n", "a\rb\r\n"}, // a lone CR is no line end
        {std::string("x\0y\r\n", 5),
         {std::string("x\0y", 3)},
         std::string("x\0y\n", 4),
         std::string("x\0y\r\n", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        EXPECT_EQ(qv::SplitFileLines(c.content), c.lines);
        EXPECT_EQ(qv::TextFromFileContent(c.content), c.text);
        EXPECT_EQ(qv::FileContentFromText(c.text), c.saved);
        EXPECT_EQ(qv::JoinFileLines(c.lines), c.saved) << "list lines and editor text save alike";
    }
    // Text typed after a closing line end is a line of its own.
    EXPECT_EQ(qv::FileContentFromText(qv::TextFromFileContent("echo one\r\n") + "echo two"),
              "echo one\r\necho two\r\n");
}

TEST(ListFileTest, EditorLinesKeepTheTextExactly) {
    using Lines = std::vector<std::string>;
    const std::pair<std::string, Lines> cases[] = {
        {"", {}}, {"a", {"a"}}, {"a\n", {"a", ""}}, {"\n", {"", ""}}, {"a\n\nb", {"a", "", "b"}}};
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(qv::EditorLines(text), lines) << text;
        EXPECT_EQ(qv::EditorText(lines), text);
    }
}

class SafeSaveTest : public testing::Test {
protected:
    void SetUp() override { plat::SetDriveMap({{'C', dir.path()}}); }
    void TearDown() override { plat::SetDriveMap(plat::DriveMapFromEnvironment()); }
    testsupport::TempDir dir;
};

TEST_F(SafeSaveTest, ReplacesWholeOrNotAtAll) {
    dir.write("job.qbt", "old\r\n");
    EXPECT_TRUE(qv::SaveFileSafely("c:\\job.qbt", "new\r\n"));
    EXPECT_EQ(testsupport::readFile(dir.file("job.qbt")), "new\r\n");
    EXPECT_TRUE(qv::SaveFileSafely("c:\\fresh.lst", "a\r\n"));
    EXPECT_EQ(testsupport::readFile(dir.file("fresh.lst")), "a\r\n");

    // A read-only file and a missing directory are refused; the old content stays.
    ASSERT_TRUE(plat::SetFileAttributes("c:\\job.qbt", plat::faReadOnly));
    EXPECT_FALSE(qv::SaveFileSafely("c:\\job.qbt", "lost\r\n"));
    EXPECT_EQ(testsupport::readFile(dir.file("job.qbt")), "new\r\n");
    EXPECT_FALSE(qv::SaveFileSafely("c:\\nowhere\\x.qbt", "x"));
    EXPECT_FALSE(plat::LastErrorText().empty());
    ASSERT_TRUE(plat::SetFileAttributes("c:\\job.qbt", plat::faArchive));
}

} // namespace

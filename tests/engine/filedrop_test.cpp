// Files dropped on a file list, and batch files dropped on the Command tab's history.
#include "engine/filedrop.h"
#include "fakefilelist.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using qvtest::EntryList;
using testsupport::TempDir;

namespace {

class FileDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("one");
        dir.mkdir("two");
        dir.mkdir("one/sub");
        for (const char* name :
             {"one/a.avi", "one/b.avi", "one/c.avi", "one/notes.txt", "two/d.avi", "two/job.qbt"})
            dir.write(name, "x");
        start = program(dir.path());
    }
    std::string program(const std::string& host) const { return plat::ProgramPath(host); }
    std::string at(const std::string& relative) const { return program(dir.file(relative)); }

    TempDir dir;
    std::string start;
};

} // namespace

TEST_F(FileDropTest, FilesOfOneDirectoryAreHighlightedThere) {
    const struct {
        std::vector<std::string> dropped;
        bool multi;
        std::vector<std::string> highlighted;
    } cases[] = {
        {{"one/b.avi"}, false, {"b.avi"}},
        {{"one/c.avi", "one/a.avi"}, true, {"a.avi", "c.avi"}},
        // A directory dropped along with files is passed over.
        {{"one/sub", "one/b.avi"}, true, {"b.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped.front());
        EntryList list(start, {}, c.multi);
        list.SetDirectory(start);
        std::vector<std::string> paths;
        for (const std::string& d : c.dropped)
            paths.push_back(at(d));
        EXPECT_EQ(qv::DropFilesOnList(list, paths), "");
        EXPECT_TRUE(plat::SameText(list.Directory(), at("one")));
        EXPECT_EQ(list.HighlightedNames(), c.highlighted);
        EXPECT_EQ(list.Entry(list.ItemIndex()), c.highlighted.front());
        EXPECT_EQ(list.changes, 1) << "the owner's change handling runs once";
    }
    // Earlier highlights in the same directory give way to the dropped file.
    EntryList list(at("one"), {}, true);
    list.SetDirectory(at("one"));
    list.Highlight({"a.avi", "c.avi"});
    EXPECT_EQ(qv::DropFilesOnList(list, {at("one/b.avi")}), "");
    EXPECT_EQ(list.HighlightedNames(), std::vector<std::string>{"b.avi"});
}

TEST_F(FileDropTest, RefusedDropsChangeNothing) {
    const struct {
        std::vector<std::string> dropped;
        bool multi;
        const char* error;
    } cases[] = {
        {{}, true, "Error, no file was dropped."},
        {{"one/sub"}, true, "Error, no file was dropped."},
        {{"one/missing.avi"}, true, "Error, no file was dropped."},
        {{"one/a.avi", "two/d.avi"},
         true,
         "Error, files from more than one directory cannot be dropped together."},
        {{"one/a.avi", "one/b.avi"}, false, "Error, this file list takes one file at a time."},
        {{"one/notes.txt"}, true, "Error, notes.txt is not shown with the file list's filter."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EntryList list(start, {}, c.multi);
        list.SetDirectory(start);
        list.SetMask("*.avi");
        std::vector<std::string> paths;
        for (const std::string& d : c.dropped)
            paths.push_back(at(d));
        EXPECT_EQ(qv::DropFilesOnList(list, paths), c.error);
        EXPECT_EQ(list.Directory(), start);
        EXPECT_EQ(list.changes, 0);
    }
}

TEST_F(FileDropTest, OneBatchFileOnTheHistory) {
    std::string error;
    EXPECT_EQ(qv::DroppedBatchFile({at("two/job.qbt")}, error), at("two/job.qbt"));
    EXPECT_EQ(error, "");
    for (const std::vector<std::string>& dropped : {std::vector<std::string>{},
                                                    {at("two/d.avi")},
                                                    {at("two/job.qbt"), at("two/job.qbt")},
                                                    {at("two/gone.qbt")}}) {
        EXPECT_EQ(qv::DroppedBatchFile(dropped, error), "");
        EXPECT_EQ(error, "Error, only one batch file (.qbt) can be dropped on the history.");
    }
}

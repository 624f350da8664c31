// The file commands MD, RD, Del, Ren, Attr, Copy and Type, run as command lines through the
// engine with the scripted fake windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/filecmds.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/testsupport.h"
#include "tests/engine/enginefixture.h"

namespace {

using Lines_t = std::vector<std::string>;

// Each test starts with a fresh C:\WORK directory, which is also the command directory.
class FileCommandTest : public qvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        c.mkdir("WORK");
        StartIn("C:\\WORK");
    }
    // Runs one line in C:\WORK and returns every history line it left, the prompt it started on
    // included and the fresh prompt after it left out.
    Lines_t Command(const std::string& line) {
        // first is the index of the current prompt line, which the echo is written onto. With
        // history {"C:\WORK> "}, running "md x" gives {"C:\WORK> MD x", "  x was made.", "C:\WORK>
        // "}. LinesFrom(0) minus its last line is then the first two. History must not be empty
        // here.
        const std::size_t first = Lines().size() - 1;
        Run(line);
        Lines_t lines = LinesFrom(first);
        lines.pop_back();
        return lines;
    }
    std::string work(const std::string& name) const { return c.file("WORK/" + name); }
    // Hidden and system marks live in an extended attribute the temporary folder may not keep.
    bool CanMarkHidden() {
        // An empty probe file is marked hidden and then deleted. Whether the attribute call
        // succeeded decides if hidden-file tests can run.
        const std::string probe = "C:\\WORK\\xattr.probe";
        plat::WriteWholeFile(probe, "");
        const bool ok = plat::SetFileAttributes(probe, plat::faArchive | plat::faHidden);
        plat::DeleteFile(probe);
        return ok;
    }
};

TEST(ApplyNamePattern, FillsWildcardsFromTheSource) {
    struct Case {
        const char *pattern, *source, *result;
    } cases[] = {
        {"*.bak", "notes.txt", "notes.bak"},
        {"b*.txt", "abc.txt", "bbc.txt"},
        {"x?y.*", "a.dat", "xy.dat"},
        {"ab??", "x", "ab"},
        {"C:\\OUT\\*.*", "C:\\IN\\clip.avi", "C:\\OUT\\clip.avi"},
        {"c:*.qrv", "c:\\in\\clip.avi", "c:clip.qrv"},
        {"new.txt", "old.dat", "new.txt"},
        {"???x.*", "abcdef.t", "abcx.t"},
        {"a*b.c*d", "xyz.qrs", "ayz.crs"},             // nothing after a "*" counts
        {"D:\\dir\\*.*", "readme", "D:\\dir\\readme"}, // no lone dot for a name without one
        {"*", "notes.txt", "notes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::ApplyNamePattern(c.pattern, c.source), c.result)
            << c.pattern << " " << c.source;
}

// Each missing argument gives one message appended to the echo line, with no separate result line.
// An empty quoted name counts as missing.
TEST_F(FileCommandTest, MissingArgumentsGoOnTheEchoLine) {
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"mkdir", "MD - error, no directory name given."},
        {"rmdir", "RD - error, no directory name given."},
        {"del", "Del - error, no file name given."},
        {"del \"\"", "Del - error, no file name given."},
        {"ren a.txt", "Ren - error, must give input and output names."},
        {"copy", "Copy - error, must give an input name."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Command(c.line), Lines_t{std::string("C:\\WORK> ") + c.message}) << c.line;
}

// The sizes add to 5 + 7 = 12 bytes freed. B.TMP is reported lower-cased as b.tmp.
TEST_F(FileCommandTest, WildcardDeleteAnsweredYesTwice) {
    c.write("WORK/a.tmp", "12345");
    c.write("WORK/B.TMP", "1234567");
    c.write("WORK/keep.txt", "x");
    ui.AnswerYes();
    ui.AnswerYes();
    ui.commandTabShown = false; // nothing goes wrong, so no box either way
    EXPECT_EQ(Command("del *.tmp"),
              (Lines_t{"C:\\WORK> Del *.tmp", "  a.tmp was deleted.", "  b.tmp was deleted.",
                       "  2 file(s) deleted.  12 bytes freed."}));
    EXPECT_EQ(ui.questions, (Lines_t{"Delete the file: a.tmp ?", "Delete the file: b.tmp ?"}));
    // Each question records the default button number with its text, so the log can be checked
    // exactly.
    EXPECT_EQ(ui.log.front(), "AskYesNoCancel: Delete the file: a.tmp ? default 2");
    EXPECT_FALSE(testsupport::exists(work("a.tmp")));
    EXPECT_FALSE(testsupport::exists(work("B.TMP")));
    EXPECT_TRUE(testsupport::exists(work("keep.txt")));
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(FileCommandTest, DeleteAnswersNoCancelAndNothingFound) {
    c.write("WORK/a.tmp", "12");
    c.write("WORK/b.tmp", "345");
    c.write("WORK/c.tmp", "6789");
    c.mkdir("OTHER");
    c.write("OTHER/one.txt", "1");

    // A pattern with no match asks nothing and still prints a zero total.
    EXPECT_EQ(Command("del *.none"),
              (Lines_t{"C:\\WORK> Del *.none", "  0 file(s) deleted.  0 bytes freed."}));
    // One named file: No and Cancel both leave only the echo.
    ui.AnswerNo();
    // A single named file prints no total line. After No or Cancel only the echo remains.
    EXPECT_EQ(Command("del a.tmp"), Lines_t{"C:\\WORK> Del a.tmp"});
    ui.AnswerCancel();
    EXPECT_EQ(Command("del \\other\\one.txt"), Lines_t{"C:\\WORK> Del \\other\\one.txt"});
    // A file outside the current directory is asked about with its name spelled as typed.
    EXPECT_EQ(ui.questions.back(), "Delete the file: \\other\\one.txt ?");

    // Cancel in the middle still gives the total of what went so far.
    ui.AnswerNo();
    ui.AnswerYes();
    ui.AnswerCancel();
    EXPECT_EQ(Command("del *.tmp"), (Lines_t{"C:\\WORK> Del *.tmp", "  b.tmp was deleted.",
                                             "  1 file(s) deleted.  3 bytes freed."}));
    EXPECT_TRUE(testsupport::exists(work("a.tmp")));
    EXPECT_TRUE(testsupport::exists(work("c.tmp")));
    EXPECT_TRUE(testsupport::exists(c.file("OTHER/one.txt")));
}

TEST_F(FileCommandTest, FailedDeleteIsReportedAndTheRunGoesOn) {
    c.write("WORK/a.tmp", "12");
    c.write("WORK/b.tmp", "345");
    // A read-only a.tmp makes its delete fail. The run still goes on to b.tmp.
    ASSERT_TRUE(plat::SetFileAttributes("C:\\WORK\\a.tmp", plat::faReadOnly | plat::faArchive));
    ui.commandTabShown = false;
    ui.AnswerYes();
    ui.AnswerYes();
    EXPECT_EQ(Command("del *.tmp"),
              (Lines_t{"C:\\WORK> Del *.tmp", "  Could not delete a.tmp", "  b.tmp was deleted.",
                       "  1 file(s) deleted.  3 bytes freed."}));
    // With the command tab hidden, the failure also shows as an error box: the history text
    // prefixed with "Error, ".
    EXPECT_EQ(ui.errors, Lines_t{"Error, Could not delete a.tmp"});
    EXPECT_TRUE(testsupport::exists(work("a.tmp")));
}

// Two files of 1,500,000,000 bytes add to 3,000,000,000. That is past 2,147,483,647, the largest
// signed 32-bit value, so the total needs a wider type. It prints with thousands separators.
TEST_F(FileCommandTest, TotalsPastTwoGigabytesStayPositive) {
    // Sparse files: the sizes are real, the disk space is not used.
    for (const char* name : {"big1.dat", "big2.dat"}) {
        plat::File file;
        ASSERT_TRUE(file.Open(std::string("C:\\WORK\\") + name, plat::File::Mode::Write));
        file.Close();
        // The file is created empty through plat::File and then grown by std::filesystem, so no
        // data is written.
        std::filesystem::resize_file(work(name), 1500000000ull);
    }
    ui.AnswerYes();
    ui.AnswerYes();
    EXPECT_EQ(Command("del *.dat").back(), "  2 file(s) deleted.  3,000,000,000 bytes freed.");
}

TEST_F(FileCommandTest, HiddenAndSystemFilesAreFoundOnlyByAttr) {
    // Without a working hidden mark the test has nothing to check, so it is skipped rather than
    // failed.
    if (!CanMarkHidden()) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    c.write("WORK/plain.txt", "p");
    c.write("WORK/secret.txt", "h");
    c.write("WORK/system.txt", "s");
    ASSERT_TRUE(plat::SetFileAttributes("C:\\WORK\\secret.txt", plat::faArchive | plat::faHidden));
    ASSERT_TRUE(plat::SetFileAttributes("C:\\WORK\\system.txt", plat::faSysFile));

    ui.AnswerNo();
    // Del, Copy and Ren each see only plain.txt, which is why one answer, one copied byte and one
    // rename are expected.
    EXPECT_EQ(Command("del *.txt").back(), "  0 file(s) deleted.  0 bytes freed.");
    EXPECT_EQ(ui.questions, Lines_t{"Delete the file: plain.txt ?"});
    c.mkdir("OUT");
    EXPECT_EQ(Command("copy *.txt \\out").back(), "  1 file(s) copied.  1 bytes copied.");
    EXPECT_EQ(Command("ren *.txt *.bak").back(), "  1 file(s) renamed.");
    // Attr *.* still lists the hidden and system files. The four columns read A, R, H, S, as 'AR
    // ' and '   S' show.
    EXPECT_EQ(Command("attr *.*"),
              (Lines_t{"C:\\WORK> attr *.*", "  Attributes from 'A   ' to 'A   ' on plain.bak",
                       "  Attributes from 'A H ' to 'A H ' on secret.txt",
                       "  Attributes from '   S' to '   S' on system.txt"}));
    // Clearing h and s and setting r keeps secret.txt's archive mark. system.txt had none, so it
    // ends with R alone.
    EXPECT_EQ(Command("attr -h -s +r *.txt"),
              (Lines_t{"C:\\WORK> attr -h -s +r *.txt",
                       "  Attributes from 'A H ' to 'AR  ' on secret.txt",
                       "  Attributes from '   S' to ' R  ' on system.txt"}));
}

TEST_F(FileCommandTest, AttrSwitches) {
    c.write("WORK/a.txt", "a");
    // "attrib" is accepted as Attr and keeps its spelling in the echo.
    EXPECT_EQ(Command("attrib +r a.txt"), (Lines_t{"C:\\WORK> attrib +r a.txt",
                                                   "  Attributes from 'A   ' to 'AR  ' on a.txt"}));
    // A lone "-" is the first "-" of the switch text: it clears the archive attribute.
    EXPECT_EQ(Command("attr a.txt -").back(), "  Attributes from 'AR  ' to ' R  ' on a.txt");
    EXPECT_EQ(Command("attr A- a.txt").back(), "  Attributes from ' R  ' to ' R  ' on a.txt");
    // A lone "r" is the "r+" entry; a later switch for the same attribute wins.
    EXPECT_EQ(Command("attr -r a.txt r").back(), "  Attributes from ' R  ' to ' R  ' on a.txt");
    // Here the later -R wins and clears read-only.
    EXPECT_EQ(Command("attr r a.txt -R").back(), "  Attributes from ' R  ' to '    ' on a.txt");
    // With no switches the attributes are only reported, unchanged.
    EXPECT_EQ(Command("attr a.txt").back(), "  Attributes from '    ' to '    ' on a.txt");
    EXPECT_EQ(Command("attr x*.none").back(), "  No files found.");
    // While the command tab is shown, an unknown file is reported only in the history, so no error
    // box is recorded.
    EXPECT_EQ(Command("attr missing.txt").back(), "  Error changing attributes of missing.txt");
    EXPECT_TRUE(ui.errors.empty());

    // Two file names, or no file name after a switch, are command errors. With the tab hidden each
    // also raises an error box.
    ui.commandTabShown = false;
    EXPECT_EQ(Command("attr +r a.txt b.txt").back(), "  Attribute command error.");
    EXPECT_EQ(Command("attr +r").back(), "  Attribute command error.");
    EXPECT_EQ(ui.errors,
              (Lines_t{"Error, Attribute command error.", "Error, Attribute command error."}));
}

TEST_F(FileCommandTest, RenameWithPatterns) {
    c.write("WORK/one.txt", "1");
    c.write("WORK/abc.txt", "2");
    c.write("WORK/keep.dat", "3");
    EXPECT_EQ(Command("ren a*.txt b*.txt"),
              (Lines_t{"C:\\WORK> Ren a*.txt b*.txt", "  Renamed abc.txt to bbc.txt",
                       "  1 file(s) renamed."}));
    // "rename" is echoed as Ren. Files renamed by the earlier command also match *.txt here.
    EXPECT_EQ(Command("rename *.txt *.bak"),
              (Lines_t{"C:\\WORK> Ren *.txt *.bak", "  Renamed bbc.txt to bbc.bak",
                       "  Renamed one.txt to one.bak", "  2 file(s) renamed."}));
    // k?.* over keep.dat keeps k and takes e from position 1, so the name shrinks to ke.dat.
    EXPECT_EQ(Command("ren keep.dat k?.*"),
              (Lines_t{"C:\\WORK> Ren keep.dat k?.*", "  Renamed keep.dat to ke.dat"}));
    EXPECT_EQ(testsupport::readFile(work("ke.dat")), "3");
    EXPECT_EQ(testsupport::readFile(work("one.bak")), "1");

    // A failure is reported with the full name and does not stop the run.
    c.write("WORK/x.bak", "taken");
    // x.bak already exists, so renaming x.txt to it fails and the existing x.bak keeps its
    // content.
    c.write("WORK/x.txt", "new");
    c.write("WORK/y.txt", "y");
    EXPECT_EQ(Command("ren ?.txt *.bak"),
              (Lines_t{"C:\\WORK> Ren ?.txt *.bak", "  Could not rename C:\\WORK\\x.txt",
                       "  Renamed y.txt to y.bak", "  1 file(s) renamed."}));
    EXPECT_EQ(testsupport::readFile(work("x.bak")), "taken");
}

TEST_F(FileCommandTest, FileRenamedOntoADirectoryMovesIntoIt) {
    c.write("WORK/clip.avi", "video");
    c.mkdir("WORK/archive");
    // "move" is echoed as Ren. A target that is a directory puts the file inside it under its own
    // name, and the message shows the full path.
    EXPECT_EQ(Command("move clip.avi archive"),
              (Lines_t{"C:\\WORK> Ren clip.avi archive",
                       "  Renamed clip.avi to C:\\WORK\\archive\\clip.avi"}));
    EXPECT_EQ(testsupport::readFile(work("archive/clip.avi")), "video");
}

TEST_F(FileCommandTest, RenamingTheCurrentDirectoryFollowsEverywhere) {
    c.mkdir("WORK/old/inner");
    StartIn("C:\\WORK\\old");
    // Settings inside the renamed directory are rewritten. c:\work\older only shares the text
    // c:\work\old and is not below it, so it must stay unchanged.
    engine.settings.Quarv.Directory = "c:\\work\\old\\inner";
    engine.settings.Play.Directory = "c:\\work\\older";
    // The saved return directory matches despite its different case and is rewritten to the new
    // name.
    engine.ReturnDirectory = "C:\\WORK\\OLD";
    EXPECT_EQ(Command("rendir \\work\\old \\work\\new"),
              (Lines_t{"C:\\WORK\\old> Ren \\work\\old \\work\\new",
                       "  Renamed C:\\work\\old to C:\\work\\new"}));
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\WORK\\NEW");
    EXPECT_EQ(Lines().back(), "C:\\WORK\\NEW> ");
    EXPECT_EQ(engine.settings.Quarv.Directory, "C:\\work\\new\\inner");
    EXPECT_EQ(engine.settings.Play.Directory, "c:\\work\\older"); // only a common prefix
    EXPECT_EQ(engine.ReturnDirectory, "C:\\work\\new");
    EXPECT_TRUE(testsupport::exists(c.file("WORK/new/inner")));
}

TEST_F(FileCommandTest, PromptKeepsItsCaseWhereAnotherDirectoryDiffersOnlyByCase) {
    c.mkdir("WORK/clips");
    c.mkdir("WORK/CLIPS");
    c.write("WORK/clips/a.txt", "a");
    StartIn("C:\\WORK\\clips");
    Run("ren a.txt b.txt");
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\WORK\\clips");
    // The second directory differs only by case. The prompt must take the spelling of the
    // directory actually entered, not that of its twin.
    StartIn("C:\\work\\CLIPS");
    c.write("WORK/CLIPS/c.txt", "c");
    Run("ren c.txt d.txt");
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\WORK\\CLIPS");
}

TEST_F(FileCommandTest, RemoveDirectory) {
    c.mkdir("WORK/gone");
    c.mkdir("WORK/full");
    c.write("WORK/full/f.txt", "f");
    // A setting equal to the removed directory falls back to C:\WORK. One below it is left as it
    // was.
    engine.settings.Mix.WaveDirectory = "c:\\work\\gone";
    engine.settings.Script.Directory = "c:\\work\\gone\\deeper"; // not the removed one itself
    EXPECT_EQ(Command("rd gone"), (Lines_t{"C:\\WORK> RD gone", "  gone was removed."}));
    EXPECT_EQ(engine.settings.Mix.WaveDirectory, "C:\\WORK");
    EXPECT_EQ(engine.settings.Script.Directory, "c:\\work\\gone\\deeper");
    EXPECT_FALSE(testsupport::exists(work("gone")));

    ui.commandTabShown = false;
    // A directory holding a file cannot be removed. The history line starts with "Could" while the
    // error box text says "could".
    EXPECT_EQ(Command("rd full"), (Lines_t{"C:\\WORK> RD full", "  Could not remove full"}));
    EXPECT_EQ(ui.errors, Lines_t{"Error, could not remove full"});
    // A parent that does not exist must not let a directory of the same name go elsewhere.
    c.mkdir("WORK/twin");
    // nowhere\twin must fail although WORK\twin exists, and twin must survive.
    EXPECT_EQ(Command("rd nowhere\\twin").back(), "  Could not remove nowhere\\twin");
    EXPECT_TRUE(testsupport::exists(work("twin")));
    ASSERT_TRUE(plat::SetCurrentDir("C:\\WORK"));
    // Called directly with the process directory set, the command must leave the process directory
    // where it found it.
    qv::RemoveDirCommand(engine, "\\work\\twin");
    EXPECT_EQ(plat::GetCurrentDir(), "C:\\WORK") << "always back where it started";
}

TEST_F(FileCommandTest, RemovingTheCurrentDirectoryMovesThePromptUp) {
    c.mkdir("WORK/sub");
    StartIn("c:\\work\\sub");
    // The trailing backslash is kept, and the parent is written back with the case read from disk.
    engine.settings.Graphics.Directory = "C:\\WORK\\SUB\\";
    Run("rd \\work\\sub");
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\WORK");
    EXPECT_EQ(engine.settings.Graphics.Directory, "C:\\work\\"); // the parent as read back
    EXPECT_EQ(Lines().back(), "C:\\WORK> ");
}

TEST_F(FileCommandTest, MakeDirectory) {
    EXPECT_EQ(Command("md \"new dir\""),
              (Lines_t{"C:\\WORK> MD \"new dir\"", "  new dir was made."}));
    EXPECT_TRUE(testsupport::exists(work("new dir")));
    ui.commandTabShown = false;
    // The unquoted form fails. With the tab hidden the failure also raises an error box.
    EXPECT_EQ(Command("mkdir new dir").back(), "  Could not make new dir");
    EXPECT_EQ(ui.errors, Lines_t{"Error, could not make new dir"});
}

TEST_F(FileCommandTest, CopyWithOnlyAnInputName) {
    c.write("IN/clip.avi", "12345");
    // With no target the file is copied into the current directory under its own name. The echo
    // keeps a trailing space for the empty target. The fake returns the source as a lower-cased
    // full path.
    EXPECT_EQ(Command("copy \\in\\clip.avi"),
              (Lines_t{"C:\\WORK> Copy \\in\\clip.avi ", "  Copied c:\\in\\clip.avi to clip.avi"}));
    EXPECT_EQ(ui.copies, (std::vector<std::pair<std::string, std::string>>{
                             {"c:\\in\\clip.avi", "c:\\work\\clip.avi"}}));
    EXPECT_EQ(testsupport::readFile(work("clip.avi")), "12345");

    // The same file again, now in the current directory: a copy onto itself.
    ui.commandTabShown = false;
    // clip.avi now lies in C:\WORK, so copying it there targets itself. The fake's own error comes
    // first, then the command's failure.
    EXPECT_EQ(Command("copy clip.avi"),
              (Lines_t{"C:\\WORK> Copy clip.avi ", "  Could not copy c:\\work\\clip.avi"}));
    EXPECT_EQ(ui.errors, (Lines_t{"Error, cannot copy a file onto itself.",
                                  "Error, Could not copy c:\\work\\clip.avi"}));
}

TEST_F(FileCommandTest, WildcardCopyTotalsAndCancel) {
    c.write("WORK/a.txt", "aa");
    c.write("WORK/b.txt", "bbb");
    c.write("WORK/c.txt", "c");
    c.mkdir("OUT");
    // The outcomes are used in file order. a.txt is copied (2 bytes), b.txt fails and c.txt is
    // copied (1 byte), so the total is 2 files and 3 bytes.
    ui.NextCopy(qv::CopyOutcome::Copied);
    ui.NextCopy(qv::CopyOutcome::Failed);
    ui.NextCopy(qv::CopyOutcome::Copied);
    EXPECT_EQ(Command("copy *.txt \\out\\*.bak"),
              (Lines_t{"C:\\WORK> Copy *.txt \\out\\*.bak", "  Copied a.txt to c:\\out\\a.bak",
                       "  Could not copy c:\\work\\b.txt", "  Copied c.txt to c:\\out\\c.bak",
                       "  2 file(s) copied.  3 bytes copied."}));
    ui.NextCopy(qv::CopyOutcome::Copied);
    // Cancel on b.txt stops the run and c.txt is never tried. Copies are recorded before an
    // outcome is taken, so 3 + 2 = 5 entries.
    ui.NextCopy(qv::CopyOutcome::Cancelled);
    EXPECT_EQ(Command("copy *.txt \\out\\"),
              (Lines_t{"C:\\WORK> Copy *.txt \\out\\", "  Copied a.txt to c:\\out\\a.txt",
                       "  Copy was cancelled.", "  1 file(s) copied.  2 bytes copied."}));
    EXPECT_EQ(ui.copies.size(), 5u);
}

TEST_F(FileCommandTest, TypeListsTheLinesAndReportsAMissingFile) {
    c.write("WORK/notes.txt", "first\r\n  second\r\n\r\nlast");
    // CRLF ends lines, while leading spaces and the empty line are kept as they are.
    EXPECT_EQ(Command("type notes.txt"),
              (Lines_t{"C:\\WORK> type notes.txt", "first", "  second", "", "last"}));
    ui.commandTabShown = false;
    // "display" is accepted and echoed as typed. A missing file is reported only in the history,
    // even with the tab hidden.
    EXPECT_EQ(Command("display \"gone.txt\""),
              (Lines_t{"C:\\WORK> display \"gone.txt\"", "  Error displaying the file gone.txt"}));
    EXPECT_TRUE(ui.errors.empty());
    // A directory name fails the same way as a missing file.
    EXPECT_EQ(Command("type \\work").back(), "  Error displaying the file \\work");
}

TEST_F(FileCommandTest, TypeOfALongFileKeepsTheHistorySmall) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    c.write("WORK/long.txt", text);
    Run("type long.txt");
    // 5000 lines exceed the history limit. Old text is dropped so the total stays within
    // kMaxTextLength plus 100, while the last line survives.
    EXPECT_LE(engine.history.TextLength(), qv::CommandHistory::kMaxTextLength + 100);
    EXPECT_EQ(Lines()[Lines().size() - 2], "line 4999");

    // Without any line break the text comes in pieces rather than as one line of any length.
    c.write("WORK/blob.bin", std::string(200000, 'b'));
    Run("type blob.bin");
    ASSERT_GE(Lines().size(), 2u);
    // 200,000 characters are split into pieces of at most 65,536. After three full pieces the last
    // holds 200,000 − 196,608 = 3,392.
    EXPECT_EQ(Lines()[Lines().size() - 2], std::string(200000 - 3 * 65536, 'b'));
    for (const auto& line : Lines())
        EXPECT_LE(line.size(), 65536u);
}

// Two names may differ by case alone on this host: every command acts on exactly the file whose
// name matched, while the names still print in lower case.
TEST_F(FileCommandTest, CommandsActOnTheMatchedFileNotItsNeighbourByCase) {
    c.write("WORK/Report.txt", "upper");
    c.write("WORK/report.txt", "lower");
    c.mkdir("OUT");
    // Both five-byte files are copied, giving 10 bytes in total. The sources are sorted because
    // only the set of names matters here.
    EXPECT_EQ(Command("copy *.txt \\out").back(), "  2 file(s) copied.  10 bytes copied.");
    std::vector<std::string> sources = ui.copySources;
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, (Lines_t{"Report.txt", "report.txt"}))
        << "each file once, not the lower-case one twice";

    // The printed names are lower-cased, yet the copy made holds the upper-case file's content.
    EXPECT_EQ(Command("copy Report.txt \\out\\*.bak").back(),
              "  Copied report.txt to c:\\out\\report.bak");
    EXPECT_EQ(testsupport::readFile(c.file("OUT/Report.bak")), "upper");

    Run("attr +r Report.txt");
    // Only Report.txt was marked read-only. The mark is cleared again next so that the delete
    // below is not refused.
    EXPECT_EQ(plat::GetFileAttributes("C:\\WORK\\report.txt") & plat::faReadOnly, 0);
    Run("attr -r Report.txt");

    ui.AnswerYes();
    EXPECT_EQ(Command("del Report.txt"),
              (Lines_t{"C:\\WORK> Del Report.txt", "  report.txt was deleted."}));
    EXPECT_FALSE(testsupport::exists(work("Report.txt")));
    EXPECT_EQ(testsupport::readFile(work("report.txt")), "lower");
}

// Ren gives the working directory a new name while the command runs; the command returns to it
// under that name, also from inside a batch, instead of to a folder that is gone.
TEST_F(FileCommandTest, RenamingThePickersDirectoryMovesTheWorkingDirectoryAlong) {
    c.mkdir("PICK");
    // The process directory is set on its own, apart from the command directory, as a picker would
    // leave it.
    ASSERT_TRUE(plat::SetCurrentDir("C:\\PICK")); // where a file picker left it
    Run("ren \\pick \\picked");
    EXPECT_TRUE(plat::SameText(plat::GetCurrentDir(), "C:\\picked")) << plat::GetCurrentDir();
    // The batch renames the directory that the previous command left current. Running it by the
    // name "again" checks the same rule from inside a batch.
    c.write("WORK/again.qbt", "ren \\picked \\moved\r\n");
    Run("again");
    EXPECT_TRUE(plat::SameText(plat::GetCurrentDir(), "C:\\moved")) << plat::GetCurrentDir();
    // Once the batch has finished, the engine keeps no saved outer directories.
    EXPECT_TRUE(engine.OuterProcessDirectories.empty());
}

} // namespace

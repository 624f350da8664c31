// How highlighted files reach a tool: one file, a numbered sequence, a list file or a one-by-one
// batch, with the questions in their order.
#include "engine/selection.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/engine/enginefixture.h"
#include "tests/engine/fakefilelist.h"

namespace {

using qvtest::EntryList;

// The two %d take the first and last number of the sequence found.
const char* const kSequenceQuestion =
    "This file appears to be part of a sequence of files (%d to %d).\r\nDo you want to treat the "
    "sequence as a single animation?";

// Builds the exact question text for comparison; 256 bytes hold the format plus two ints.
std::string SequenceQuestion(int first, int last) {
    char text[256];
    std::snprintf(text, sizeof text, kSequenceQuestion, first, last);
    return text;
}

// The first digit run of the highlighted name becomes one ? per digit, and the range grows both
// ways while matching names exist. Take pic0005.bmp: 3 through 9 are found, PIC0007.BMP matches
// despite its case, and 2 is excluded because its extension is .tga. 10 is absent, so 11 is never
// reached.
TEST(ScanSequence, FirstRunOfDigitsWithPadding) {
    struct Case {
        std::vector<std::string> entries;
        std::string name;
        bool numbered;
        int first, last;
        std::string pattern;
    } cases[] = {
        {{"clip.avi"}, "clip.avi", false, 0, 0, ""},
        {{"take1.avi", "take2.avi"}, "take1.avi", true, 1, 2, "take?.avi"},
        {{"pic0002.tga", "pic0003.bmp", "pic0004.bmp", "pic0005.bmp", "pic0006.bmp", "PIC0007.BMP",
          "pic0008.bmp", "pic0009.bmp", "pic0011.bmp"},
         "pic0005.bmp",
         true,
         3,
         9,
         "pic????.bmp"},
        {{"pic0009.bmp", "pic0010.bmp"}, "pic0009.bmp", true, 9, 10, "pic????.bmp"},
        {{"pic9.bmp", "pic10.bmp"}, "pic9.bmp", true, 9, 10, "pic?.bmp"},
        // The width of the run counts: pic0010 does not follow pic9, nor pic10 pic0009.
        {{"pic9.bmp", "pic0010.bmp"}, "pic9.bmp", true, 9, 9, "pic?.bmp"},
        {{"pic0009.bmp", "pic10.bmp"}, "pic0009.bmp", true, 9, 9, "pic????.bmp"},
        // Only the first run counts.
        {{"a0b0002.bmp", "a1b0001.bmp", "a1b0002.bmp", "a1b0003.bmp", "a2b0002.bmp"},
         "a1b0002.bmp",
         true,
         0,
         2,
         "a?b0002.bmp"},
        {{"clip.mp2", "clip.mp3"}, "clip.mp3", true, 2, 3, "clip.mp?"},
        // Down to 0 when every lower number is there.
        {{"f0.bmp", "f1.bmp", "f2.bmp"}, "f2.bmp", true, 0, 2, "f?.bmp"},
        // Runs too long for a frame number are no sequence.
        {{"id1234567890.bmp", "id1234567891.bmp"}, "id1234567890.bmp", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryList list("C:\\V", c.entries);
        const qv::SequenceScan scan = qv::ScanSequence(list, c.name);
        EXPECT_EQ(scan.numbered, c.numbered);
        // The range and pattern are checked only for numbered names.
        if (!c.numbered) continue;
        EXPECT_EQ(scan.first, c.first);
        EXPECT_EQ(scan.last, c.last);
        EXPECT_EQ(scan.pattern, c.pattern);
    }
}

class Selection : public qvtest::EngineTest {
protected:
    qv::SelectionRequest Request(const std::string& output) {
        qv::SelectionRequest request;
        request.outputText = output;
        request.toolName = "QuarvC";
        request.switchBlock = "/N240000/K20/V95/L0 ";
        request.extension = "qrv";
        request.prefix = "New_";
        return request;
    }
    std::string Process(EntryList& list, const qv::SelectionRequest& request) {
        return qv::ProcessSelection(engine, list, request);
    }
};

// The question comes only when the range holds more than one number (take1 with take3 asks
// nothing). drFirst gives "pattern*first-last output", drSecond processes the single file, and
// drThird or a closed dialog cancels with an empty result. An output named after the highlighted
// file, prefixed or not, loses its digit run, while a typed name such as movie.flc is kept.
TEST_F(Selection, OneFileAndSequences) {
    const std::vector<std::string> pics = {"pic0003.bmp", "pic0004.bmp", "pic0005.bmp",
                                           "pic0006.bmp", "pic0007.bmp", "pic0008.bmp",
                                           "pic0009.bmp"};
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        std::string highlighted;
        std::string output;
        int answer; // -1: no question expected
        int first, last;
        std::string result;
    } cases[] = {
        {"no digits", {"clip.avi"}, "clip.avi", "clip.qrv", -1, 0, 0, "clip.avi clip.qrv"},
        {"lonely number",
         {"take1.avi", "take3.avi"},
         "take1.avi",
         "take1.qrv",
         -1,
         0,
         0,
         "take1.avi take1.qrv"},
        {"blank in names",
         {"my clip.avi"},
         "my clip.avi",
         "D:\\Out\\my clip.qrv",
         -1,
         0,
         0,
         "\"my clip.avi\" \"D:\\Out\\my clip.qrv\""},
        {"sequence refused",
         {"take1.avi", "take2.avi"},
         "take1.avi",
         "take1.qrv",
         qv::drSecond,
         1,
         2,
         "take1.avi take1.qrv"},
        {"sequence cancelled",
         {"take1.avi", "take2.avi"},
         "take1.avi",
         "take1.qrv",
         qv::drThird,
         1,
         2,
         ""},
        {"sequence dialog closed",
         {"take1.avi", "take2.avi"},
         "take1.avi",
         "take1.qrv",
         qv::drNone,
         1,
         2,
         ""},
        {"proposed output", pics, "pic0005.bmp", "pic0005.qrv", qv::drFirst, 3, 9,
         "pic????.bmp*3-9 pic.qrv"},
        {"prefixed output", pics, "pic0005.bmp", "D:\\Out\\New_pic0005.qrv", qv::drFirst, 3, 9,
         "pic????.bmp*3-9 D:\\Out\\New_pic.qrv"},
        {"typed output", pics, "pic0005.bmp", "movie.flc", qv::drFirst, 3, 9,
         "pic????.bmp*3-9 movie.flc"},
        {"digits in the tail",
         {"s01x2.tga", "s02x2.tga"},
         "s01x2.tga",
         "s01x2.qrv",
         qv::drFirst,
         1,
         2,
         "s??x2.tga*1-2 sx2.qrv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.questions.clear();
        EntryList list("C:\\V", c.entries);
        list.Highlight({c.highlighted});
        // Queue an answer only when a question is expected, so an unexpected question would find
        // none.
        if (c.answer >= 0) ui.Answer(c.answer);
        EXPECT_EQ(Process(list, Request(c.output)), c.result);
        if (c.answer < 0)
            EXPECT_TRUE(ui.questions.empty());
        else
            EXPECT_EQ(ui.questions, std::vector<std::string>{SequenceQuestion(c.first, c.last)});
    }
    // The sequence question preselects no button.
    EXPECT_EQ(ui.log.back().substr(ui.log.back().size() - 9), "default 0");
}

TEST_F(Selection, SingleSelectionListIgnoresHighlightCount) {
    // A list that cannot hold several highlights is always one file: its focused entry.
    EntryList list("C:\\V", {"a.avi", "b.avi"}, false);
    list.Highlight({"b.avi", "a.avi"});
    // The first name given to Highlight, b.avi, is the one processed.
    EXPECT_EQ(Process(list, Request("b.qrv")), "b.avi b.qrv");
    EXPECT_TRUE(ui.questions.empty());
}

// Cancel returns nothing. Yes with the editor closed unsaved records the directory and highlighted
// names but shows no info and leaves the highlights as they were.
TEST_F(Selection, ListFileForSeveralFiles) {
    c.mkdir("V");
    c.mkdir("L");
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        c.write(std::string("V/") + name, "x");
    c.write("L/job.lst", "a.avi\r\n");
    EntryList list("C:\\V", {"a.avi", "b.avi", "c.avi"});
    list.Highlight({"a.avi", "c.avi"});

    // Cancel of the first question, then a list editor closed without saving.
    ui.AnswerCancel();
    EXPECT_EQ(Process(list, Request("a.qrv")), "");
    ui.AnswerYes();
    EXPECT_EQ(Process(list, Request("a.qrv")), "");
    ASSERT_EQ(ui.newLists.size(), 1u);
    EXPECT_EQ(ui.newLists[0].first, "C:\\V");
    EXPECT_EQ(ui.newLists[0].second, (std::vector<std::string>{"a.avi", "c.avi"}));
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_EQ(list.HighlightedNames(), (std::vector<std::string>{"a.avi", "c.avi"}));

    // Saved in another directory: the picker follows it and shows it highlighted alone.
    ui.AnswerYes();
    // A saved list name moves the picker to C:\L with only job.lst highlighted, and the info
    // message follows.
    ui.savedListName = "C:\\L\\job.lst";
    EXPECT_EQ(Process(list, Request("a.qrv")), "");
    EXPECT_EQ(list.Directory(), "C:\\L");
    EXPECT_EQ(list.HighlightedNames(), std::vector<std::string>{"job.lst"});
    EXPECT_EQ(ui.infos, std::vector<std::string>{
                            "The list file, job.lst, has been created and is highlighted.\r\nYou "
                            "may now use it to process your multiple selections together."});
    EXPECT_EQ(ui.questions[0].substr(0, 60),
              "You have highlighted more than one file to process.  You can");
}

// Without a tool name the only question offers the list file, as Yes/No/Cancel with button 1
// preselected. No returns an empty result.
TEST_F(Selection, SoundListOffersOnlyTheListFile) {
    EntryList list("C:\\V", {"a.wav", "b.wav"});
    list.Highlight({"a.wav", "b.wav"});
    qv::SelectionRequest request = Request("");
    request.toolName.clear();
    ui.AnswerNo();
    EXPECT_EQ(Process(list, request), "");
    EXPECT_EQ(ui.log, std::vector<std::string>{
                          "AskYesNoCancel: You have highlighted more than one file to process, "
                          "which means that you must create a list file.  Do you want to ceate "
                          "that list file now? default 1"});
}

TEST_F(Selection, OneByOneBatchText) {
    EntryList list("C:\\V", {"a.avi", "b.avi", "c d.avi", "e.avi"});
    list.Highlight({"a.avi", "b.avi", "c d.avi"});
    qv::SelectionRequest request = Request("a.qrv");
    // The text is a drive line, a CD line and one tool line per highlighted file, in highlight
    // order. Paths are full, a name with a blank is quoted, the output takes the request's
    // extension, and the switch block follows as given. The unhighlighted e.avi is left out.
    EXPECT_EQ(qv::OneByOneBatchText(list, request),
              "C:\r\n"
              "CD C:\\V\r\n"
              "QuarvC C:\\V\\a.avi C:\\V\\a.qrv /N240000/K20/V95/L0 \r\n"
              "QuarvC C:\\V\\b.avi C:\\V\\b.qrv /N240000/K20/V95/L0 \r\n"
              "QuarvC \"C:\\V\\c d.avi\" \"C:\\V\\c d.qrv\" /N240000/K20/V95/L0 \r\n");

    // A typed output directory is kept for every file; the last input is never consumed.
    request.outputText = "D:\\Out\\x.qrv";
    request.lastInput = "C:\\V\\x.avi";
    EntryList two("C:\\V", {"a.avi", "b.qrv"});
    two.Highlight({"a.avi", "b.qrv"});
    EXPECT_EQ(qv::OneByOneBatchText(two, request),
              "C:\r\nCD C:\\V\r\n"
              "QuarvC C:\\V\\a.avi D:\\Out\\a.qrv /N240000/K20/V95/L0 \r\n"
              "QuarvC C:\\V\\b.qrv D:\\Out\\b.qrv /N240000/K20/V95/L0 \r\n");
    // A clash takes the prefix; with no tab extension the input's own is used.
    request.outputText.clear();
    request.lastInput.clear();
    request.extension.clear();
    EXPECT_EQ(qv::OneByOneBatchText(two, request),
              "C:\r\nCD C:\\V\r\n"
              "QuarvC C:\\V\\a.avi C:\\V\\New_a.avi /N240000/K20/V95/L0 \r\n"
              "QuarvC C:\\V\\b.qrv C:\\V\\New_b.qrv /N240000/K20/V95/L0 \r\n");
}

TEST_F(Selection, OneByOneBatchRunLaterOrCancel) {
    c.mkdir("V");
    for (const char* name : {"a.avi", "b.avi"})
        c.write(std::string("V/") + name, "x");
    EntryList list("C:\\V", {"a.avi", "b.avi"});

    struct Case {
        int runAnswer;
        bool deleteAnswer;
        bool kept;
        std::string lastInfo;
    } cases[] = {
        {qv::drSecond, false, true,
         "OK, you can run this new Quarver batch file later by typing:\r\n\r\nC:\\V\\go.qbt "
         "<Enter>\r\n\r\nin the Quarver command tab.\r\n\r\nYou can edit this Quarver batch file "
         "by typing \r\n\r\nEdit C:\\V\\go.qbt <Enter>\r\n\r\nalso in the Quarver command tab."},
        {qv::drThird, false, true, ""},
        {qv::drThird, true, false, ""},
    };
    // The queued answers are the one-by-one choice, then the run question. For drThird the delete
    // question follows, and a yes to it brings the Delete command's own confirmation.
    for (const auto& cs : cases) {
        // The third case deletes the file, so it is rewritten each round.
        c.write("V/go.qbt", "rem\r\n");
        ui.infos.clear();
        list.SetDirectory("C:\\V");
        list.Highlight({"a.avi", "b.avi"});
        ui.Answer(qv::drSecond); // "&One by one"
        ui.savedTextName = "C:\\V\\go.qbt";
        ui.Answer(cs.runAnswer);
        if (cs.runAnswer == qv::drThird) cs.deleteAnswer ? ui.AnswerYes() : ui.AnswerNo();
        if (cs.deleteAnswer) ui.AnswerYes(); // the Delete command's own question
        EXPECT_EQ(Process(list, Request("a.qrv")), "");
        EXPECT_EQ(testsupport::exists(c.file("V/go.qbt")), cs.kept);
        // Cases without a later-run message only check that the last info equals the first.
        EXPECT_EQ(ui.infos.back(), cs.lastInfo.empty() ? ui.infos.front() : cs.lastInfo);
        if (cs.runAnswer == qv::drSecond)
            EXPECT_EQ(list.HighlightedNames(), std::vector<std::string>{"go.qbt"});
        else
            EXPECT_EQ(list.HighlightedNames(), (std::vector<std::string>{"a.avi", "b.avi"}));
    }
    // No case runs the batch at once.
    EXPECT_TRUE(ui.batchRuns.empty());
}

TEST_F(Selection, OneByOneBatchRunNowWithBlankInItsName) {
    c.mkdir("My V");
    c.write("My V/a.avi", "x");
    c.write("My V/b.avi", "x");
    c.write("My V/my job.qbt", "rem one by one\r\n");
    EntryList list("C:\\My V", {"a.avi", "b.avi"});
    list.Highlight({"a.avi", "b.avi"});
    ui.Answer(qv::drSecond);
    ui.savedTextName = "C:\\My V\\my job.qbt";
    ui.AnswerYes(); // run now
    ui.AnswerYes(); // delete afterwards
    ui.AnswerYes(); // the Delete command's own question
    EXPECT_EQ(Process(list, Request("a.qrv")), "");

    // Running now first records the generated text with its directory, then runs the saved file
    // and deletes it.
    ASSERT_EQ(ui.editedTexts.size(), 1u);
    EXPECT_EQ(ui.editedTexts[0].second, "C:\\My V");
    EXPECT_EQ(ui.editedTexts[0].first.substr(0, 13), "C:\r\nCD C:\\My ");
    ASSERT_EQ(ui.batchRuns.size(), 1u);
    EXPECT_EQ(plat::ToLower(ui.batchRuns[0].first), "c:\\my v\\my job.qbt");
    EXPECT_FALSE(testsupport::exists(c.file("My V/my job.qbt")));
    EXPECT_EQ(ui.infos.back(), "Note that you can view the results of the one by one processing "
                               "in the command history on the command tab.");
    // Four questions match the four queued answers.
    EXPECT_EQ(ui.questions.size(), 4u);
}

} // namespace

#include "engine/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qv::CommandHistory;

// Records what a view of the history would hear, and keeps its own copy of the lines by applying
// the changes the way a text box would, so that a lost or wrong notification shows as a mismatch.
class RecordingView : public qv::HistoryObserver {
public:
    explicit RecordingView(const CommandHistory& history) : history_(history) {}

    void HistoryLinesAppended(std::size_t first, std::size_t count) override {
        events.push_back("appended " + std::to_string(first) + " " + std::to_string(count));
        EXPECT_EQ(first, shown.size());
        for (std::size_t i = first; i < first + count; ++i)
            shown.push_back(history_.Lines()[i]);
    }
    void HistoryLineChanged(std::size_t index) override {
        events.push_back("last");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(index, shown.size() - 1) << "only the view's last line changes";
        shown.back() = history_.Lines()[index];
    }
    void HistoryLinesRemovedFromFront(std::size_t count) override {
        events.push_back("removed " + std::to_string(count));
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(count));
    }
    void HistoryCleared() override {
        events.push_back("cleared");
        shown.clear();
    }
    void HistoryReset() override {
        events.push_back("reset");
        shown = history_.Lines();
    }
    // Characters the view had to add or replace, not counting a reset.
    std::size_t Written() const {
        std::size_t n = 0;
        for (const auto& line : shown)
            n += line.size();
        return n;
    }
    void HistoryScrollToCaret() override { events.push_back("scroll"); }

    std::vector<std::string> events;
    std::vector<std::string> shown;

private:
    const CommandHistory& history_;
};

TEST(CommandHistoryTest, PromptAppendAndTextFormat) {
    CommandHistory history;
    history.AppendToLastLine("first"); // on an empty history the text becomes the only line
    history.ShowPrompt("C:\\Work");
    history.ShowPrompt("C:\\WORK"); // the same prompt apart from case: no second line
    history.AppendToLastLine("dir");
    history.AddLine("  No files found.");
    history.ShowPrompt("C:\\WORK");
    EXPECT_EQ(history.Lines(), (std::vector<std::string>{"first", "C:\\Work> dir",
                                                         "  No files found.", "C:\\WORK> "}));
    EXPECT_EQ(history.Text(), "first\r\nC:\\Work> dir\r\n  No files found.\r\nC:\\WORK> \r\n");
    EXPECT_EQ(history.TextLength(), history.Text().size());
    history.Clear();
    EXPECT_TRUE(history.Empty());
    EXPECT_EQ(history.TextLength(), 0u);
}

TEST(CommandHistoryTest, TrimsWholeLinesFromTheTopPastTheLimit) {
    CommandHistory history;
    RecordingView view(history);
    // 122 lines of 100 characters with their line breaks and one of 88: exactly 12288.
    for (int i = 0; i < 122; ++i)
        history.AddLine(std::string(98, static_cast<char>('a' + i % 26)));
    history.AddLine(std::string(86, 'z'));
    ASSERT_EQ(history.TextLength(), CommandHistory::kMaxTextLength);
    history.Attach(&view);

    history.TrimHistory();
    EXPECT_EQ(history.Count(), 123u); // at the limit nothing goes

    history.AppendToLastLine("!"); // 12289
    history.TrimHistory();
    // Ten lines are 980 characters of text, not yet more than 1000: eleven go.
    EXPECT_EQ(history.Count(), 112u);
    EXPECT_EQ(history.Lines().front(), std::string(98, 'l'));
    EXPECT_EQ(history.TextLength(), 12289u - 1100u);
    EXPECT_EQ(view.shown, history.Lines());
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"reset", "scroll", "last", "removed 11", "scroll"}));
}

TEST(CommandHistoryTest, TrimmingStopsWhenNoLineIsLeft) {
    CommandHistory history;
    history.AddLine(std::string(12287, 'x')); // one line alone past the limit
    history.TrimHistory();
    EXPECT_TRUE(history.Empty());
    EXPECT_EQ(history.TextLength(), 0u);
}

TEST(CommandHistoryTest, ViewFollowsChangesAndSuspendedUpdatesArriveAsLines) {
    CommandHistory history;
    history.AddLine("before the view");
    RecordingView view(history);
    history.Attach(&view);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"before the view"}));

    history.AddLines({"a", "b"});
    history.AppendToLastLine("+");
    {
        qv::HistoryUpdateLock outer(history);
        history.AddLine("c");
        {
            qv::HistoryUpdateLock inner(history);
            history.AddLine("d");
        }
        history.AppendToLastLine("!");
        history.TrimHistory(); // no scrolling while suspended
        EXPECT_EQ(view.shown.size(), 3u);
    }
    EXPECT_EQ(view.shown, history.Lines());
    history.Clear();
    EXPECT_TRUE(view.shown.empty());
    // The suspended run arrives as the lines it added, never as a reset of the whole view.
    EXPECT_EQ(view.events, (std::vector<std::string>{"reset", "appended 1 2", "last",
                                                     "appended 3 2", "cleared"}));

    // A closed tab hears nothing; the lines are all there when it opens again.
    history.Detach(&view);
    history.AddLine("while closed");
    RecordingView reopened(history);
    history.Attach(&reopened);
    EXPECT_EQ(reopened.shown, (std::vector<std::string>{"while closed"}));
    EXPECT_EQ(view.events.size(), 5u);
    history.Detach(&reopened);
}

// A long run of output (Type of a big file) while the box is shown: the history stays within its
// bound however much goes through it, and the box hears only of what is left at the end.
TEST(CommandHistoryTest, LongSuspendedRunStaysBoundedAndReachesTheViewAsWhatIsLeft) {
    CommandHistory history;
    RecordingView view(history);
    history.ShowPrompt("C:\\WORK");
    history.Attach(&view);
    history.AppendToLastLine("type big.txt");
    std::size_t largest = 0;
    {
        qv::HistoryUpdateLock lock(history);
        for (int i = 0; i < 4000; ++i) {
            history.AddLine(std::to_string(i) + std::string(1500, 'x'));
            if (i % 11 == 10) history.TrimHistory();
            largest = std::max(largest, history.TextLength());
        }
        history.TrimHistory();
    }
    EXPECT_LE(history.TextLength(), CommandHistory::kMaxTextLength);
    EXPECT_LT(largest, CommandHistory::kMaxTextLength + 11 * 1510) << "bounded between trims";
    EXPECT_EQ(history.Lines().back(), "3999" + std::string(1500, 'x'));
    EXPECT_EQ(view.shown, history.Lines());
    EXPECT_LE(view.Written(), CommandHistory::kMaxTextLength);
    EXPECT_EQ(view.events, (std::vector<std::string>{"reset", "last", "removed 1", "appended 0 8"}))
        << "one removal and one append, not a line at a time";
}

TEST(CommandHistoryTest, TrimmingGoesOnUntilBackWithinTheLimit) {
    CommandHistory history;
    for (int i = 0; i < 20; ++i)
        history.AddLine(std::string(1498, 'a' + i)); // 1500 with the line break each
    ASSERT_EQ(history.TextLength(), 30000u);
    history.TrimHistory();
    // Two lines would be more than 1000 characters, but the text must be within 12288 again.
    EXPECT_EQ(history.Count(), 8u);
    EXPECT_EQ(history.TextLength(), 12000u);
    EXPECT_EQ(history.Lines().front(), std::string(1498, 'm'));
}

} // namespace
